package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0: the second argument is a QueryProductDetailsResult
// since 8.0 (a List<ProductDetails> before).
public interface ProductDetailsResponseListener {
    void onProductDetailsResponse(BillingResult billingResult, QueryProductDetailsResult productDetailsResult);
}
