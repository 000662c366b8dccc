package android.view;

// android.view.KeyEvent (API 1).
public class KeyEvent {
    public static final int KEYCODE_BACK = 4;
}
