package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public final class ConsumeParams {
    public static final class Builder {
        public Builder setPurchaseToken(String purchaseToken) { return this; }

        public ConsumeParams build() { return null; }
    }

    public static Builder newBuilder() { return new Builder(); }
}
