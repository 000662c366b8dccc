package android.os;

// android.os.Build.VERSION (API 1): SDK_INT is read from the system at run time, not a
// constant the compiler folds.
public class Build {
    public static class VERSION {
        public static final int SDK_INT = Integer.getInteger("sdk", 0);
    }
}
