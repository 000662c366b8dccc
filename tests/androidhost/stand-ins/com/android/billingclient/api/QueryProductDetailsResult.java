package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0.
public final class QueryProductDetailsResult {
    public List<ProductDetails> getProductDetailsList() { return null; }
}
