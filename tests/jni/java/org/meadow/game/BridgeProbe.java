package org.meadow.game;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * Stands in for the activity in the JVM test: a platform and a token store that
 * record what the bridge asks of them, and entry points the test drives as the
 * billing service and the host would.
 */
public final class BridgeProbe implements GameBridge.Platform, GameBridge.CreditedTokens {
    static {
        // The test program itself: it declares the library as built in.
        System.loadLibrary("meadowjnitest");
    }

    private static final List<String> calls = new ArrayList<>();
    // Durable across "restarts" (installs), like the host's own token store.
    private static final Set<String> tokens = new HashSet<>();

    private BridgeProbe() {}

    /** A new run of the host: the bridge installed afresh, the credited tokens kept. */
    public static synchronized void install() {
        BridgeProbe probe = new BridgeProbe();
        GameBridge.install(probe, probe, Runnable::run);
    }

    public static synchronized void uninstall() {
        GameBridge.install(null, null, null);
        tokens.clear();
        calls.clear();
    }

    private static synchronized void record(String call) { calls.add(call); }

    @Override public void showAdvert() { record("showAdvert"); }
    @Override public void openBillingStore() { record("openBillingStore"); }
    @Override public void startPurchase(String productId) { record("startPurchase " + productId); }
    @Override public void consumePurchase(String token) { record("consume " + token); }

    @Override
    public boolean contains(String token) {
        synchronized (BridgeProbe.class) {
            return tokens.contains(token);
        }
    }

    @Override
    public void add(String token) {
        synchronized (BridgeProbe.class) {
            tokens.add(token);
        }
        record("credited " + token);
    }

    public static void reportPurchase(String productId, String token) { GameBridge.purchaseReported(productId, token); }

    /** Price texts separated by newlines. */
    public static void reportPrices(String texts) { GameBridge.pricesReported(texts.split("\n", -1)); }

    public static void deliverRawPriceList(String json) { GameBridge.displayPriceString(json); }

    public static boolean creditPack(int pack) { return GameBridge.buyPropSuccessedChangePropsNum(pack); }

    /** The calls so far, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }
}
