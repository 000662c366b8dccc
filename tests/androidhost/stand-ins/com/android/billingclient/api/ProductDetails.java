package com.android.billingclient.api;

// com.android.billingclient:billing 8.3.0.
public final class ProductDetails {
    public static final class OneTimePurchaseOfferDetails {
        public String getFormattedPrice() { return null; }
    }

    public String getProductId() { return null; }

    public OneTimePurchaseOfferDetails getOneTimePurchaseOfferDetails() { return null; }
}
