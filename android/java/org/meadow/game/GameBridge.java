package org.meadow.game;

import java.util.Map;
import java.util.concurrent.Executor;

/**
 * The game's side of the Android activity: the static methods the native game calls
 * (an advert, the billing store, buying a diamond pack, the advert consent's privacy
 * options), and the way in for what the host reports (purchases, prices, whether those
 * privacy options must be offered).
 *
 * <p>The activity installs its {@link Platform} (billing and adverts) and the executor of
 * the game's thread at start-up. The native methods change the game's wallet and screens
 * without any locking, so every call into them goes through that executor; the methods of
 * the platform are called on the game's thread and hand their work on themselves.
 *
 * <p>A purchase, as the billing service may report it more than once (and again after a
 * restart while it is not consumed): the game credits its token once, writing the
 * diamonds and the record of the token in one commit of its own store, and answers
 * whether that credit is on disk. The purchase is consumed only after such an answer. One
 * the game could not store stays open, so the billing service reports it again at the
 * next start; one that is not a diamond pack is neither credited nor consumed.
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

        /** Offers the replay file at this path (in the game's files) to another app. */
        default void shareReplay(String path) {
            warn("this host shares no files; the replay stays in " + path);
        }

        /** Opens the advert consent's privacy options again, so that the player can change the answer. */
        default void showPrivacyOptions() {
            warn("this host has no privacy options to show");
        }
    }

    /** The most a replay file holds (the game refuses anything larger anyway). */
    public static final int MAX_REPLAY_BYTES = 1024 * 1024;

    /** Billing product of each diamond pack, in the store's order: 10, 52, 105, 556, 1257 diamonds. */
    static final String[] PRODUCTS = {
        "diamonds_10", "diamonds_52", "diamonds_105", "diamonds_556", "diamonds_1257",
    };

    // The game's answers to creditPurchase (the native side uses the same numbers).
    static final int REFUSED = 0;
    static final int CREDITED = 1;
    static final int CREDITED_BEFORE = 2;
    static final int NOT_STORED = 3;

    /** The tag of every line the game writes to Android's log, native or Java. */
    public static final String LOG_TAG = "meadow";

    private static Platform platform;
    private static Executor gameThread;

    private GameBridge() {}

    /** Called by the activity when it starts (null arguments take the bridge down again). */
    public static synchronized void install(Platform p, Executor gameThreadExecutor) {
        platform = p;
        gameThread = gameThreadExecutor;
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

    /** The player wants to hand this replay file to another app. */
    public static void shareReplay(String path) {
        Platform p = platform();
        if (p != null && path != null) p.shareReplay(path);
    }

    /** The player tapped "Privacy" in the map's options. */
    public static void showPrivacyOptions() {
        Platform p = platform();
        if (p != null) p.showPrivacyOptions();
    }

    // ---- called by the host, on any thread -------------------------------------------------

    /**
     * A replay file the host was handed (another app opened one with the game): the game shows
     * it, or says why it cannot. Its text is outside input: the game reads it strictly, and it
     * never reaches the player's store.
     */
    public static void replayReceived(final String text) {
        if (text == null) {
            warn("no replay in what the host was handed");
            return;
        }
        onGameThread(() -> openReplay(text));
    }

    /** The billing service reports a finished purchase, possibly not for the first time. */
    public static void purchaseReported(String productId, final String purchaseToken) {
        final int pack = packOf(productId);
        if (pack < 0 || purchaseToken == null || purchaseToken.isEmpty()) {
            warn("purchase of " + productId + " is not a diamond pack; left alone");
            return;
        }
        onGameThread(() -> settlePurchase(pack, purchaseToken));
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

    /**
     * The edges of the game's surface that its picture keeps clear of (a display cutout), in
     * the surface's pixels; reported again whenever they change.
     */
    public static void screenEdgesReported(final int left, final int top, final int right, final int bottom) {
        onGameThread(() -> keepClearOfEdges(left, top, right, bottom));
    }

    /**
     * Whether the player must be able to open the advert consent's privacy options again (where
     * the law asks for it); reported once the consent is settled and again after the options
     * were shown. The map's options offer them only while this holds.
     */
    public static void privacyOptionsReported(final boolean required) {
        onGameThread(() -> privacyOptionsRequired(required));
    }

    /**
     * The price texts in pack order, from the billing service's price of each product;
     * null while any pack has none (a shorter list would put prices on the wrong packs).
     */
    public static String[] pricesInPackOrder(Map<String, String> priceByProduct) {
        String[] prices = new String[PRODUCTS.length];
        for (int i = 0; i < PRODUCTS.length; ++i) {
            prices[i] = priceByProduct.get(PRODUCTS[i]);
            if (prices[i] == null || prices[i].isEmpty()) return null;
        }
        return prices;
    }

    // ---- the bookkeeping, on the game's thread ------------------------------------------

    static void settlePurchase(int pack, String purchaseToken) {
        int answer = creditPurchase(pack, purchaseToken);
        if (answer == CREDITED || answer == CREDITED_BEFORE) {
            Platform p = platform();
            // Without a platform the purchase stays open and comes back at the next start.
            if (p != null) p.consumePurchase(purchaseToken);
        } else if (answer == NOT_STORED) {
            warn("the game could not store a purchase of pack " + pack + "; it stays open");
        } else {
            warn("the game refused a purchase of pack " + pack + "; it stays open");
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

    /** One line in the log: Android's, under the game's own tag, or standard error in a plain VM. */
    static void warn(String message) {
        if (!androidLog("bridge: " + message)) System.err.println("GameBridge: " + message);
    }

    // android.util.Log.w(String, String), looked up once; null in a plain VM.
    private static java.lang.reflect.Method androidWarn;
    private static boolean androidWarnLookedUp;

    private static boolean androidLog(String line) {
        java.lang.reflect.Method w;
        synchronized (GameBridge.class) {
            if (!androidWarnLookedUp) {
                androidWarnLookedUp = true;
                try {
                    androidWarn = Class.forName("android.util.Log").getMethod("w", String.class, String.class);
                } catch (ReflectiveOperationException | LinkageError e) {
                    androidWarn = null;
                }
            }
            w = androidWarn;
        }
        if (w == null) return false;
        try {
            w.invoke(null, LOG_TAG, line);
            return true;
        } catch (ReflectiveOperationException | RuntimeException e) {
            return false;
        }
    }

    // ---- the native side (android/jni) -----------------------------------------------------

    /** Credits pack 0..4 without a token; true only when its diamonds are in the game's store file. */
    static native boolean buyPropSuccessedChangePropsNum(int pack);

    /**
     * Credits pack 0..4 once for the purchase token. REFUSED, CREDITED, CREDITED_BEFORE or
     * NOT_STORED; the purchase may be consumed after CREDITED and CREDITED_BEFORE only.
     */
    static native int creditPurchase(int pack, String purchaseToken);

    /** A JSON array of price texts, in pack order. */
    static native void displayPriceString(String json);

    /** Edges the picture keeps clear of, in pixels; numbers that do not fit the screen change nothing. */
    static native void keepClearOfEdges(int left, int top, int right, int bottom);

    /** A replay file's text: watched, or a note on the screen says why not. */
    static native void openReplay(String text);

    /** Whether the map's options show the button that opens the privacy options. */
    static native void privacyOptionsRequired(boolean required);
}
