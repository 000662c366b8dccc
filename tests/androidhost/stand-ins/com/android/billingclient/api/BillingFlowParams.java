package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0.
public final class BillingFlowParams {
    public static final class ProductDetailsParams {
        public static class Builder {
            public Builder setProductDetails(ProductDetails productDetails) { return this; }

            public ProductDetailsParams build() { return null; }
        }

        public static Builder newBuilder() { return new Builder(); }
    }

    public static class Builder {
        public Builder setProductDetailsParamsList(List<ProductDetailsParams> productDetailsParamsList) { return this; }

        public BillingFlowParams build() { return null; }
    }

    public static Builder newBuilder() { return new Builder(); }
}
