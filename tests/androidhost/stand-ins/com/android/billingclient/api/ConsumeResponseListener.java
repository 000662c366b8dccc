package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public interface ConsumeResponseListener {
    void onConsumeResponse(BillingResult billingResult, String purchaseToken);
}
