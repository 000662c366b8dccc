package android.content;

import android.net.Uri;

// android.content.Intent (API 1).
public class Intent {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";

    public Intent(String action, Uri uri) {}
}
