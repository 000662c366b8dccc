package org.meadow.game;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.content.SharedPreferences;
import android.net.Uri;
import android.os.Bundle;
import android.os.Handler;
import android.os.Looper;
import android.os.SystemClock;
import android.preference.PreferenceManager;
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
import com.google.ads.mediation.admob.AdMobAdapter;
import com.google.android.gms.ads.AdError;
import com.google.android.gms.ads.AdRequest;
import com.google.android.gms.ads.FullScreenContentCallback;
import com.google.android.gms.ads.LoadAdError;
import com.google.android.gms.ads.MobileAds;
import com.google.android.gms.ads.interstitial.InterstitialAd;
import com.google.android.gms.ads.interstitial.InterstitialAdLoadCallback;
import com.google.android.ump.ConsentInformation;
import com.google.android.ump.ConsentRequestParameters;
import com.google.android.ump.UserMessagingPlatform;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicBoolean;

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
 *
 * <p>Billing that fails to set up or loses its service is connected again after a growing
 * wait (Backoff), and once connected the prices and the open purchases are asked for again.
 * Adverts start only after the consent form where the law asks for one (Google's User
 * Messaging Platform), off the main thread; a player who refused personalised adverts gets
 * non-personalised ones. Where the form was needed the game offers it again (the map's
 * options), and a changed answer counts from the next advert on. A build without advert ids
 * shows none.
 */
final class PlayPlatform implements GameBridge.Platform, PurchasesUpdatedListener {
    private static final String TAG = GameBridge.LOG_TAG;
    // A pack chosen while billing was away is bought only if billing answers this soon: a
    // purchase sheet must not come up minutes later over whatever the player does then.
    private static final long PURCHASE_WAIT_MILLIS = 30_000;

    private final Activity activity;
    private final Handler main = new Handler(Looper.getMainLooper());
    private final BillingClient billing;
    private final Backoff reconnect = new Backoff();
    private final Backoff pricesAgain = new Backoff();
    private boolean connecting;
    private boolean reconnectWaiting;
    private boolean pricesWaiting;
    private boolean ended;
    private final AtomicBoolean advertsStarted = new AtomicBoolean();
    private volatile boolean advertsReady;
    private final Map<String, ProductDetails> products = new HashMap<>();
    // The pack the player chose before its product was known; bought once it is, if soon.
    private String waitingPurchase;
    private long waitingSince;
    private InterstitialAd advert;
    private boolean advertLoading;
    // False once the player's answer in the privacy options no longer lets adverts be asked for.
    private boolean advertsAllowed = true;
    // Counts the answers given in the privacy options: an advert asked for before the last one is not shown.
    private int consentRound;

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
        connectBilling();
        startAdvertsAfterConsent();
    }

    void end() {
        ended = true;
        main.removeCallbacksAndMessages(null);
        billing.endConnection();
    }

    // ---- the billing connection, on the main thread --------------------------------------

    private void connectBilling() {
        if (ended || connecting || billing.isReady()) return;
        connecting = true;
        billing.startConnection(new BillingClientStateListener() {
            @Override
            public void onBillingSetupFinished(BillingResult result) {
                onMain(() -> {
                    connecting = false;
                    if (result.getResponseCode() != BillingClient.BillingResponseCode.OK) {
                        Log.w(TAG, "billing is not available: " + result.getDebugMessage());
                        connectAgainLater();
                        return;
                    }
                    reconnect.reset();
                    queryProducts();
                    reportOwnedPurchases();
                });
            }

            @Override
            public void onBillingServiceDisconnected() {
                onMain(() -> {
                    connecting = false;
                    Log.i(TAG, "billing service disconnected");
                    connectAgainLater();
                });
            }
        });
    }

    // One attempt waits at a time; its delay grows with every failure in a row.
    private void connectAgainLater() {
        if (ended || reconnectWaiting) return;
        reconnectWaiting = true;
        long delay = reconnect.nextDelayMillis();
        Log.i(TAG, "billing: connecting again in " + (delay / 1000) + " s");
        main.postDelayed(() -> {
            reconnectWaiting = false;
            connectBilling();
        }, delay);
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
        if (!billing.isReady()) {
            // Reported once connected (a purchase approved while away, too).
            connectBilling();
            return;
        }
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
                        queryProductsLater();
                        return;
                    }
                    pricesAgain.reset();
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
                    if (waiting == null || !products.containsKey(waiting)) return;
                    if (SystemClock.uptimeMillis() - waitingSince <= PURCHASE_WAIT_MILLIS) {
                        launchPurchase(waiting);
                    } else {
                        Log.i(TAG, "billing answered too late for the pack chosen before; not bought");
                    }
                }));
    }

    // Prices are asked for when billing connects; a failed answer (no network yet) is asked
    // again after a growing wait, or the store would show its own texts until the next start.
    private void queryProductsLater() {
        if (ended || pricesWaiting) return;
        pricesWaiting = true;
        main.postDelayed(() -> {
            pricesWaiting = false;
            if (billing.isReady()) {
                queryProducts();
            } else {
                connectBilling();  // asks for the prices once connected
            }
        }, pricesAgain.nextDelayMillis());
    }

    private void launchPurchase(String productId) {
        ProductDetails product = products.get(productId);
        if (product == null) {
            // Billing has not answered yet (or was away): ask again and buy then.
            waitingPurchase = productId;
            waitingSince = SystemClock.uptimeMillis();
            if (billing.isReady()) {
                queryProducts();
            } else {
                connectBilling();
            }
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

    // ---- adverts ---------------------------------------------------------------------------

    // Google's consent form first where the player's law asks for one; the advert library only
    // once adverts may be requested. Without advert ids in the build there are no adverts.
    private void startAdvertsAfterConsent() {
        if (activity.getString(R.string.advert_unit).isEmpty()) {
            Log.i(TAG, "adverts: none in this build");
            return;
        }
        ConsentInformation consent = UserMessagingPlatform.getConsentInformation(activity);
        consent.requestConsentInfoUpdate(activity, new ConsentRequestParameters.Builder().build(),
                () -> UserMessagingPlatform.loadAndShowConsentFormIfRequired(activity, error -> {
                    if (error != null) Log.w(TAG, "consent form: " + error.getMessage());
                    reportPrivacyOptions(consent);
                    if (consent.canRequestAds()) startAdverts();
                }),
                error -> {
                    // Offline: an answer the player gave before still counts.
                    Log.w(TAG, "consent information: " + error.getMessage());
                    if (consent.canRequestAds()) startAdverts();
                });
        // An answer from an earlier run lets the adverts start while the form is asked about.
        if (consent.canRequestAds()) startAdverts();
    }

    // Where the form was asked for, the player must be able to change the answer later: the
    // map's options show a button for it while the consent information says so.
    private static void reportPrivacyOptions(ConsentInformation consent) {
        GameBridge.privacyOptionsReported(consent.getPrivacyOptionsRequirementStatus()
                == ConsentInformation.PrivacyOptionsRequirementStatus.REQUIRED);
    }

    @Override
    public void showPrivacyOptions() {
        main.post(() -> {
            if (ended) return;
            UserMessagingPlatform.showPrivacyOptionsForm(activity, error -> {
                if (error != null) Log.w(TAG, "privacy options: " + error.getMessage());
                if (ended) return;
                ConsentInformation consent = UserMessagingPlatform.getConsentInformation(activity);
                reportPrivacyOptions(consent);
                // The advert waiting to be shown (or on its way) was asked for under the old
                // answer: the next one is asked for under the new one.
                advert = null;
                advertLoading = false;
                ++consentRound;
                advertsAllowed = consent.canRequestAds();
                if (advertsAllowed) {
                    startAdverts();
                    loadAdvert();
                }
            });
        });
    }

    private void startAdverts() {
        if (!advertsStarted.compareAndSet(false, true)) return;
        // The library's start reads its files and may take long: never on the main thread.
        new Thread(() -> MobileAds.initialize(activity, status -> onMain(() -> {
            advertsReady = true;
            loadAdvert();
        })), "advert-start").start();
    }

    // The consent the form stored (IAB TCF): personalised adverts need purposes 3 and 4.
    private boolean personalisedAdvertsRefused() {
        SharedPreferences prefs = PreferenceManager.getDefaultSharedPreferences(activity);
        String purposes = prefs.getString("IABTCF_PurposeConsents", null);
        if (purposes == null) return false;  // no form was needed here
        return purposes.length() < 4 || purposes.charAt(2) != '1' || purposes.charAt(3) != '1';
    }

    private void loadAdvert() {
        if (!advertsReady || !advertsAllowed || advert != null || advertLoading) return;
        advertLoading = true;
        final int round = consentRound;
        AdRequest.Builder request = new AdRequest.Builder();
        if (personalisedAdvertsRefused()) {
            Bundle extras = new Bundle();
            extras.putString("npa", "1");
            request.addNetworkExtrasBundle(AdMobAdapter.class, extras);
        }
        InterstitialAd.load(activity, activity.getString(R.string.advert_unit), request.build(),
                new InterstitialAdLoadCallback() {
                    @Override
                    public void onAdLoaded(InterstitialAd ad) {
                        if (round != consentRound) return;
                        advertLoading = false;
                        advert = ad;
                    }

                    @Override
                    public void onAdFailedToLoad(LoadAdError error) {
                        if (round != consentRound) return;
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
