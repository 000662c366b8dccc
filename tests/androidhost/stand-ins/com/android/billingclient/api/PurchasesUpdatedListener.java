package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0 (purchases may be null).
public interface PurchasesUpdatedListener {
    void onPurchasesUpdated(BillingResult billingResult, List<Purchase> purchases);
}
