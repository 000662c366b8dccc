package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0.
public final class QueryProductDetailsParams {
    public static class Product {
        public static class Builder {
            public Builder setProductId(String productId) { return this; }

            public Builder setProductType(String productType) { return this; }

            public Product build() { return null; }
        }

        public static Builder newBuilder() { return new Builder(); }
    }

    public static class Builder {
        public Builder setProductList(List<Product> productList) { return this; }

        public QueryProductDetailsParams build() { return null; }
    }

    public static Builder newBuilder() { return new Builder(); }
}
