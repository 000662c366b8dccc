package org.meadow.game;

import java.util.HashSet;
import java.util.Set;
import java.util.concurrent.Executor;

/**
 * The game's side of the Android activity: the static methods the native game calls
 * (an advert, the billing store, buying a diamond pack), the two native methods the
 * host calls back, and the bookkeeping that credits every diamond purchase exactly once.
 *
 * <p>The activity installs three things at start-up: its {@link Platform} (billing and
 * adverts), a {@link CreditedTokens} store that survives restarts, and the executor of the
 * game's thread. The native methods change the game's wallet and screens without any
 * locking, so every call into them goes through that executor; the methods of the
 * platform may be called on the game's thread and should hand their work on themselves.
 *
 * <p>A purchase, as the billing service may report it more than once (again after a
 * restart while it is not consumed yet): its token is credited once, and the purchase is
 * consumed only after the game has stored its diamonds. A report whose diamonds could not
 * be stored durably is not consumed, so the billing service reports it again at the next
 * start; it is not credited twice within one run.
 *
 * <p>This class uses no Android API, so that it runs (and is tested) in any Java VM.
 */
public final class GameBridge {
    /** What the host does for the game. */
    public interface Platform {
        void showAdvert();

        /** The platform's own store screen. */
        void openBillingStore();

        /** Starts the billing flow for a product; the outcome comes back through purchaseReported. */
        void startPurchase(String productId);

        /** Consumes a purchase so that the product can be bought again. */
        void consumePurchase(String purchaseToken);
    }

    /** The purchase tokens whose diamonds the game has stored. */
    public interface CreditedTokens {
        boolean contains(String purchaseToken);

        /** Records the token durably before returning. */
        void add(String purchaseToken);
    }

    /** Billing product of each diamond pack, in the store's order: 10, 52, 105, 556, 1257 diamonds. */
    static final String[] PRODUCTS = {
        "diamonds_10", "diamonds_52", "diamonds_105", "diamonds_556", "diamonds_1257",
    };

    private static Platform platform;
    private static CreditedTokens creditedTokens;
    private static Executor gameThread;
    // Credited this run although the game could not store them durably: not again, not consumed.
    private static final Set<String> creditedThisRun = new HashSet<>();

    private GameBridge() {}

    /** Called by the activity when it starts (null arguments take the bridge down again). */
    public static synchronized void install(Platform p, CreditedTokens tokens, Executor gameThreadExecutor) {
        platform = p;
        creditedTokens = tokens;
        gameThread = gameThreadExecutor;
        creditedThisRun.clear();
    }

    // ---- called by the game, on its thread ------------------------------------------------

    public static void showAdPopup() {
        Platform p = platform();
        if (p != null) p.showAdvert();
    }

    public static void clickStoreButton() {
        Platform p = platform();
        if (p != null) p.openBillingStore();
    }

    /** The player chose diamond pack 0..4 in the game's store. */
    public static void clickOkButtonForBuyProps(int pack) {
        if (pack < 0 || pack >= PRODUCTS.length) {
            warn("no diamond pack " + pack);
            return;
        }
        Platform p = platform();
        if (p != null) p.startPurchase(PRODUCTS[pack]);
    }

    // ---- called by the host ---------------------------------------------------------------

    /** The billing service reports a finished purchase, possibly not for the first time. */
    public static void purchaseReported(final String productId, final String purchaseToken) {
        onGameThread(() -> creditPurchase(productId, purchaseToken));
    }

    /** The localized price texts of the five packs, in pack order. */
    public static void pricesReported(String[] prices) {
        if (prices == null) {
            warn("no prices");
            return;
        }
        final String json = priceListJson(prices);
        onGameThread(() -> displayPriceString(json));
    }

    // ---- the bookkeeping ------------------------------------------------------------------

    static synchronized void creditPurchase(String productId, String purchaseToken) {
        int pack = packOf(productId);
        if (pack < 0 || purchaseToken == null || purchaseToken.isEmpty()) {
            // Not one of ours: neither credited nor consumed.
            warn("purchase of " + productId + " is not a diamond pack");
            return;
        }
        if (platform == null || creditedTokens == null) {
            warn("purchase reported before the bridge was installed");
            return;
        }
        if (creditedTokens.contains(purchaseToken)) {
            // Credited before (maybe in an earlier run): only the consumption may be missing.
            platform.consumePurchase(purchaseToken);
            return;
        }
        if (creditedThisRun.contains(purchaseToken)) return;
        if (buyPropSuccessedChangePropsNum(pack)) {
            creditedTokens.add(purchaseToken);
            platform.consumePurchase(purchaseToken);
        } else {
            warn("diamonds of " + purchaseToken + " are not stored yet; the purchase stays open");
            creditedThisRun.add(purchaseToken);
        }
    }

    static int packOf(String productId) {
        for (int i = 0; i < PRODUCTS.length; ++i)
            if (PRODUCTS[i].equals(productId)) return i;
        return -1;
    }

    /**
     * A JSON array of the texts. Everything outside printable ASCII is written as a
     * \\u escape, so the text survives the VM's modified UTF-8 unchanged (characters
     * beyond the first plane as their surrogate pairs).
     */
    static String priceListJson(String[] prices) {
        StringBuilder json = new StringBuilder("[");
        for (int i = 0; i < prices.length; ++i) {
            if (i > 0) json.append(',');
            String text = prices[i];
            if (text == null) {
                json.append("null");
                continue;
            }
            json.append('"');
            for (int k = 0; k < text.length(); ++k) {
                char c = text.charAt(k);
                if (c == '"' || c == '\\') {
                    json.append('\\').append(c);
                } else if (c < 0x20 || c > 0x7e) {
                    json.append(String.format("\\u%04x", (int) c));
                } else {
                    json.append(c);
                }
            }
            json.append('"');
        }
        return json.append(']').toString();
    }

    private static synchronized Platform platform() {
        if (platform == null) warn("no platform installed");
        return platform;
    }

    private static void onGameThread(Runnable work) {
        Executor executor;
        synchronized (GameBridge.class) {
            executor = gameThread;
        }
        if (executor == null) {
            warn("no game thread installed; dropped");
            return;
        }
        executor.execute(work);
    }

    private static void warn(String message) {
        System.err.println("GameBridge: " + message);
    }

    // ---- the native side (android/jni) -----------------------------------------------------

    /** Credits pack 0..4; true only when its diamonds are in the game's store file. */
    static native boolean buyPropSuccessedChangePropsNum(int pack);

    /** A JSON array of price texts, in pack order. */
    static native void displayPriceString(String json);
}
