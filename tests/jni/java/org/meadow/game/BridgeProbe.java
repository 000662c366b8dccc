package org.meadow.game;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Stands in for the activity in the JVM test: a platform that records what the bridge
 * asks of it, and entry points the test drives as the billing service and the host would.
 */
public final class BridgeProbe implements GameBridge.Platform {
    static {
        // The test program itself: it declares the library as built in.
        System.loadLibrary("meadowjnitest");
    }

    private static final List<String> calls = new ArrayList<>();
    private static boolean dieBeforeConsuming;

    private BridgeProbe() {}

    /** A new run of the host whose reports reach the game at once (the test is the game's thread). */
    public static synchronized void install() {
        dieBeforeConsuming = false;
        GameBridge.install(new BridgeProbe(), Runnable::run);
    }

    /** A new run of the host that hands reports to the game's thread, as the activity does. */
    public static synchronized void installWithGameThread() {
        dieBeforeConsuming = false;
        GameBridge.install(new BridgeProbe(), new GameThread());
    }

    /** A run of the host that is killed as it is about to consume a purchase. */
    public static synchronized void installDyingBeforeConsuming() {
        install();
        dieBeforeConsuming = true;
    }

    public static synchronized void uninstall() {
        GameBridge.install(null, null);
        calls.clear();
    }

    private static synchronized void record(String call) { calls.add(call); }

    @Override public void showAdvert() { record("showAdvert"); }
    @Override public void openBillingStore() { record("openBillingStore"); }
    @Override public void startPurchase(String productId) { record("startPurchase " + productId); }
    @Override public void shareReplay(String path) { record("shareReplay " + path); }
    @Override public void showPrivacyOptions() { record("showPrivacyOptions"); }

    /** The consent information's answer, from a thread of the host's own as the consent library gives it. */
    public static void reportPrivacyOptionsFromAnotherThread(final boolean required) throws InterruptedException {
        Thread consent = new Thread(() -> GameBridge.privacyOptionsReported(required));
        consent.start();
        consent.join();
    }

    /** Another app opened a replay file with the game. */
    public static void handReplay(String text) { GameBridge.replayReceived(text); }

    @Override
    public void consumePurchase(String token) {
        boolean die;
        synchronized (BridgeProbe.class) {
            die = dieBeforeConsuming;
        }
        if (die) killHost();
        record("consume " + token);
    }

    public static void reportPurchase(String productId, String token) { GameBridge.purchaseReported(productId, token); }

    /** Reported from a thread of the host's own, as the billing library does. */
    public static void reportPurchaseFromAnotherThread(final String productId, final String token)
            throws InterruptedException {
        Thread billing = new Thread(() -> GameBridge.purchaseReported(productId, token));
        billing.start();
        billing.join();
    }

    /** Price texts separated by newlines. */
    public static void reportPrices(String texts) { GameBridge.pricesReported(texts.split("\n", -1)); }

    public static void deliverRawPriceList(String json) { GameBridge.displayPriceString(json); }

    public static boolean creditPack(int pack) { return GameBridge.buyPropSuccessedChangePropsNum(pack); }

    public static int creditWithToken(int pack, String token) { return GameBridge.creditPurchase(pack, token); }

    /**
     * The waits of a reconnecting service: "n" failures, then a connection, then two more
     * failures, as space-separated milliseconds.
     */
    public static String backoffDelays(String failures) {
        Backoff backoff = new Backoff();
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < Integer.parseInt(failures); ++i) out.append(backoff.nextDelayMillis()).append(' ');
        backoff.reset();
        out.append("| ").append(backoff.nextDelayMillis()).append(' ').append(backoff.nextDelayMillis());
        return out.toString();
    }

    /** The activity's report of the screen's edges to keep clear of. */
    public static void reportScreenEdges(int left, int top, int right, int bottom) {
        GameBridge.screenEdgesReported(left, top, right, bottom);
    }

    /** "product=price" lines in, the prices in pack order out (one per line), or "none". */
    public static String pricesInPackOrder(String lines) {
        Map<String, String> prices = new HashMap<>();
        for (String line : lines.split("\n")) {
            int eq = line.indexOf('=');
            if (eq > 0) prices.put(line.substring(0, eq), line.substring(eq + 1));
        }
        String[] inOrder = GameBridge.pricesInPackOrder(prices);
        return inOrder == null ? "none" : String.join("\n", inOrder);
    }

    /** The calls so far, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }

    /** Ends the host's process at once, as the system's task killer would. */
    private static native void killHost();
}
