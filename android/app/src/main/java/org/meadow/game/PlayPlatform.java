package org.meadow.game;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.os.Handler;
import android.os.Looper;
import android.util.Log;

import com.android.billingclient.api.BillingClient;
import com.android.billingclient.api.BillingClientStateListener;
import com.android.billingclient.api.BillingFlowParams;
import com.android.billingclient.api.BillingResult;
import com.android.billingclient.api.ConsumeParams;
import com.android.billingclient.api.PendingPurchasesParams;
import com.android.billingclient.api.ProductDetails;
import com.android.billingclient.api.Purchase;
import com.android.billingclient.api.PurchasesUpdatedListener;
import com.android.billingclient.api.QueryProductDetailsParams;
import com.android.billingclient.api.QueryPurchasesParams;
import com.google.android.gms.ads.AdError;
import com.google.android.gms.ads.AdRequest;
import com.google.android.gms.ads.FullScreenContentCallback;
import com.google.android.gms.ads.LoadAdError;
import com.google.android.gms.ads.MobileAds;
import com.google.android.gms.ads.interstitial.InterstitialAd;
import com.google.android.gms.ads.interstitial.InterstitialAdLoadCallback;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * What Google Play does for the game: the five diamond packs through the billing library,
 * interstitial adverts through the advert library, and the Play Store's own page.
 *
 * <p>The bridge calls it on the game's thread; both libraries want the main thread, so every
 * call is handed there, and all state here is touched on the main thread only. Purchases go
 * back to the game through GameBridge.purchaseReported, which consumes them (consumePurchase)
 * only once the game has stored their diamonds. Every purchase the billing service reports
 * is passed on, also the ones found unconsumed at start and when the game comes back: the
 * game credits each token once.
 */
final class PlayPlatform implements GameBridge.Platform, PurchasesUpdatedListener {
    private static final String TAG = "Meadow";

    private final Activity activity;
    private final Handler main = new Handler(Looper.getMainLooper());
    private final BillingClient billing;
    private final Map<String, ProductDetails> products = new HashMap<>();
    // The pack the player chose before its product was known; bought once it is.
    private String waitingPurchase;
    private InterstitialAd advert;
    private boolean advertLoading;

    PlayPlatform(Activity activity) {
        this.activity = activity;
        billing = BillingClient.newBuilder(activity)
                .setListener(this)
                .enablePendingPurchases(PendingPurchasesParams.newBuilder().enableOneTimeProducts().build())
                .enableAutoServiceReconnection()
                .build();
    }

    /** Connects to billing (then delivers the prices and the open purchases) and to adverts. */
    void start() {
        billing.startConnection(new BillingClientStateListener() {
            @Override
            public void onBillingSetupFinished(BillingResult result) {
                onMain(() -> {
                    if (result.getResponseCode() != BillingClient.BillingResponseCode.OK) {
                        Log.w(TAG, "billing is not available: " + result.getDebugMessage());
                        return;
                    }
                    queryProducts();
                    reportOwnedPurchases();
                });
            }

            @Override
            public void onBillingServiceDisconnected() {
                // The client connects again by itself on its next call.
                Log.i(TAG, "billing service disconnected");
            }
        });
        MobileAds.initialize(activity, status -> onMain(this::loadAdvert));
    }

    void end() {
        billing.endConnection();
    }

    // ---- GameBridge.Platform, called on the game's thread ---------------------------------

    @Override
    public void shareReplay(String path) {
        ReplayFiles.share(activity, path);
    }

    @Override
    public void showAdvert() {
        main.post(this::showAdvertNow);
    }

    @Override
    public void openBillingStore() {
        main.post(() -> {
            String app = activity.getPackageName();
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse("market://details?id=" + app)));
            } catch (ActivityNotFoundException e) {
                activity.startActivity(new Intent(Intent.ACTION_VIEW,
                        Uri.parse("https://play.google.com/store/apps/details?id=" + app)));
            }
        });
    }

    @Override
    public void startPurchase(String productId) {
        main.post(() -> launchPurchase(productId));
    }

    @Override
    public void consumePurchase(String purchaseToken) {
        main.post(() -> billing.consumeAsync(
                ConsumeParams.newBuilder().setPurchaseToken(purchaseToken).build(),
                (result, token) -> {
                    // Not consumed: the billing service reports it again, and the game, which
                    // has it recorded, answers that it may be consumed.
                    if (result.getResponseCode() != BillingClient.BillingResponseCode.OK)
                        Log.w(TAG, "a purchase was not consumed: " + result.getDebugMessage());
                }));
    }

    // ---- billing, on the main thread --------------------------------------------------------

    @Override
    public void onPurchasesUpdated(BillingResult result, List<Purchase> purchases) {
        onMain(() -> {
            int code = result.getResponseCode();
            if (code == BillingClient.BillingResponseCode.OK && purchases != null) {
                report(purchases);
            } else if (code == BillingClient.BillingResponseCode.ITEM_ALREADY_OWNED) {
                // An earlier purchase of the pack is still open: finish that one.
                reportOwnedPurchases();
            } else if (code != BillingClient.BillingResponseCode.USER_CANCELED) {
                Log.w(TAG, "purchase failed: " + result.getDebugMessage());
            }
        });
    }

    /** Every purchase the billing service holds and nobody consumed yet, to the game. */
    void reportOwnedPurchases() {
        if (!billing.isReady()) return;  // start() reports them once connected
        billing.queryPurchasesAsync(
                QueryPurchasesParams.newBuilder().setProductType(BillingClient.ProductType.INAPP).build(),
                (result, purchases) -> onMain(() -> {
                    if (result.getResponseCode() == BillingClient.BillingResponseCode.OK) {
                        report(purchases);
                    } else {
                        Log.w(TAG, "cannot list the purchases: " + result.getDebugMessage());
                    }
                }));
    }

    private static void report(List<Purchase> purchases) {
        for (Purchase purchase : purchases) {
            // A pending purchase (paid later, in a shop) is reported again once it is paid.
            if (purchase.getPurchaseState() != Purchase.PurchaseState.PURCHASED) continue;
            for (String product : purchase.getProducts())
                GameBridge.purchaseReported(product, purchase.getPurchaseToken());
        }
    }

    private void queryProducts() {
        List<QueryProductDetailsParams.Product> list = new ArrayList<>();
        for (String id : GameBridge.PRODUCTS) {
            list.add(QueryProductDetailsParams.Product.newBuilder()
                    .setProductId(id)
                    .setProductType(BillingClient.ProductType.INAPP)
                    .build());
        }
        billing.queryProductDetailsAsync(
                QueryProductDetailsParams.newBuilder().setProductList(list).build(),
                (result, details) -> onMain(() -> {
                    if (result.getResponseCode() != BillingClient.BillingResponseCode.OK) {
                        Log.w(TAG, "no diamond packs from billing: " + result.getDebugMessage());
                        return;
                    }
                    Map<String, String> prices = new HashMap<>();
                    for (ProductDetails product : details.getProductDetailsList()) {
                        products.put(product.getProductId(), product);
                        ProductDetails.OneTimePurchaseOfferDetails offer = product.getOneTimePurchaseOfferDetails();
                        if (offer != null) prices.put(product.getProductId(), offer.getFormattedPrice());
                    }
                    String[] inPackOrder = GameBridge.pricesInPackOrder(prices);
                    if (inPackOrder != null) {
                        GameBridge.pricesReported(inPackOrder);
                    } else {
                        Log.w(TAG, "not every diamond pack has a price; the store shows its own");
                    }
                    String waiting = waitingPurchase;
                    waitingPurchase = null;
                    if (waiting != null && products.containsKey(waiting)) launchPurchase(waiting);
                }));
    }

    private void launchPurchase(String productId) {
        ProductDetails product = products.get(productId);
        if (product == null) {
            // Billing has not answered yet (or was away): ask again and buy then.
            waitingPurchase = productId;
            if (billing.isReady()) queryProducts();
            return;
        }
        BillingFlowParams flow = BillingFlowParams.newBuilder()
                .setProductDetailsParamsList(Collections.singletonList(
                        BillingFlowParams.ProductDetailsParams.newBuilder().setProductDetails(product).build()))
                .build();
        BillingResult result = billing.launchBillingFlow(activity, flow);
        if (result.getResponseCode() == BillingClient.BillingResponseCode.ITEM_ALREADY_OWNED) {
            reportOwnedPurchases();
        } else if (result.getResponseCode() != BillingClient.BillingResponseCode.OK) {
            Log.w(TAG, "cannot start the purchase: " + result.getDebugMessage());
        }
    }

    // ---- adverts, on the main thread ---------------------------------------------------------

    private void loadAdvert() {
        if (advert != null || advertLoading) return;
        advertLoading = true;
        InterstitialAd.load(activity, activity.getString(R.string.advert_unit), new AdRequest.Builder().build(),
                new InterstitialAdLoadCallback() {
                    @Override
                    public void onAdLoaded(InterstitialAd ad) {
                        advertLoading = false;
                        advert = ad;
                    }

                    @Override
                    public void onAdFailedToLoad(LoadAdError error) {
                        advertLoading = false;
                        Log.i(TAG, "no advert: " + error.getMessage());
                    }
                });
    }

    private void showAdvertNow() {
        InterstitialAd ad = advert;
        if (ad == null) {
            // None ready: the game goes on without one, and the next is loaded.
            loadAdvert();
            return;
        }
        advert = null;
        ad.setFullScreenContentCallback(new FullScreenContentCallback() {
            @Override
            public void onAdDismissedFullScreenContent() {
                loadAdvert();
            }

            @Override
            public void onAdFailedToShowFullScreenContent(AdError error) {
                Log.i(TAG, "advert not shown: " + error.getMessage());
                loadAdvert();
            }
        });
        ad.show(activity);
    }

    private void onMain(Runnable work) {
        if (Looper.myLooper() == Looper.getMainLooper()) {
            work.run();
        } else {
            main.post(work);
        }
    }
}
