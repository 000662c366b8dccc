package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public interface BillingClientStateListener {
    void onBillingServiceDisconnected();

    void onBillingSetupFinished(BillingResult billingResult);
}
