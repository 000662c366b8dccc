package android.view;

// android.view.WindowInsets (API 20; getDisplayCutout API 28, may be null).
public final class WindowInsets {
    private WindowInsets() {}

    public DisplayCutout getDisplayCutout() { return null; }
}
