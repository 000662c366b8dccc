package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public final class BillingResult {
    public int getResponseCode() { return 0; }

    public String getDebugMessage() { return null; }
}
