package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0.
public interface PurchasesResponseListener {
    void onQueryPurchasesResponse(BillingResult billingResult, List<Purchase> purchases);
}
