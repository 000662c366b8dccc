package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0 (enablePendingPurchases needs it since 8.0).
public final class PendingPurchasesParams {
    public static final class Builder {
        public Builder enableOneTimeProducts() { return this; }

        public PendingPurchasesParams build() { return null; }
    }

    public static Builder newBuilder() { return new Builder(); }
}
