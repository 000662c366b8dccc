package android.view;

// android.view.View (API 1; window insets API 20).
public class View {
    public interface OnApplyWindowInsetsListener {
        WindowInsets onApplyWindowInsets(View v, WindowInsets insets);
    }

    public void setOnApplyWindowInsetsListener(OnApplyWindowInsetsListener listener) {}

    public WindowInsets onApplyWindowInsets(WindowInsets insets) { return insets; }
}
