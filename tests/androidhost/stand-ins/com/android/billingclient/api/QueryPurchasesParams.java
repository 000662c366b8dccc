package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public final class QueryPurchasesParams {
    public static class Builder {
        public Builder setProductType(String productType) { return this; }

        public QueryPurchasesParams build() { return null; }
    }

    public static Builder newBuilder() { return new Builder(); }
}
