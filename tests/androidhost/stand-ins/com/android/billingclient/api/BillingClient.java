package com.android.billingclient.api;

import android.app.Activity;
import android.content.Context;

// com.android.billingclient:billing 8.3.0.
public abstract class BillingClient {
    public @interface BillingResponseCode {
        int OK = 0;
        int USER_CANCELED = 1;
        int ITEM_ALREADY_OWNED = 7;
    }

    public @interface ProductType {
        String INAPP = "inapp";
    }

    public static final class Builder {
        public Builder setListener(PurchasesUpdatedListener listener) { return this; }

        public Builder enablePendingPurchases(PendingPurchasesParams params) { return this; }

        public Builder enableAutoServiceReconnection() { return this; }

        public BillingClient build() { return null; }
    }

    public static Builder newBuilder(Context context) { return new Builder(); }

    public abstract void startConnection(BillingClientStateListener listener);

    public abstract boolean isReady();

    public abstract void endConnection();

    public abstract BillingResult launchBillingFlow(Activity activity, BillingFlowParams params);

    public abstract void queryProductDetailsAsync(QueryProductDetailsParams params, ProductDetailsResponseListener listener);

    public abstract void queryPurchasesAsync(QueryPurchasesParams params, PurchasesResponseListener listener);

    public abstract void consumeAsync(ConsumeParams consumeParams, ConsumeResponseListener listener);
}
