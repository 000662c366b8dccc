package android.window;

// android.window.OnBackInvokedCallback (API 33).
public interface OnBackInvokedCallback {
    void onBackInvoked();
}
