package com.android.billingclient.api;

import java.util.List;

// com.android.billingclient:billing 8.3.0.
public class Purchase {
    public @interface PurchaseState {
        int PURCHASED = 1;
    }

    public int getPurchaseState() { return 0; }

    public List<String> getProducts() { return null; }

    public String getPurchaseToken() { return null; }
}
