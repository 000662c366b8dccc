package android.os;

// android.os.SystemClock (API 1).
public final class SystemClock {
    private SystemClock() {}

    public static native long uptimeMillis();
}
