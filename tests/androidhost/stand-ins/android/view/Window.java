package android.view;

// android.view.Window (API 1).
public abstract class Window {
    public abstract View getDecorView();
}
