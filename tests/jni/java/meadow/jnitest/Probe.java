package meadow.jnitest;

import java.util.ArrayList;
import java.util.List;

/** Stands in for the Android activity: records every static call it receives. */
public final class Probe {
    private static final List<String> calls = new ArrayList<>();

    private Probe() {}

    public static synchronized void ping() {
        calls.add("ping");
    }

    public static synchronized void takeInt(int value) {
        calls.add("takeInt " + value);
    }

    public static synchronized void takeText(String text) {
        calls.add("takeText " + text + " (" + text.length() + " chars)");
    }

    public static void fail() {
        throw new IllegalStateException("probe refused");
    }

    /** The calls so far, one per line, and forgets them. */
    public static synchronized String takeCalls() {
        String joined = String.join("\n", calls);
        calls.clear();
        return joined;
    }
}
