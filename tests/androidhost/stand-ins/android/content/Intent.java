package android.content;

import android.net.Uri;
import android.os.Parcelable;

// android.content.Intent (API 1; the untyped getParcelableExtra is deprecated in 33).
public class Intent {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;

    public Intent(String action) {}

    public Intent(String action, Uri uri) {}

    public static Intent createChooser(Intent target, CharSequence title) { return null; }

    public String getAction() { return null; }

    public Uri getData() { return null; }

    @Deprecated
    public <T extends Parcelable> T getParcelableExtra(String name) { return null; }

    public Intent setType(String type) { return this; }

    public Intent putExtra(String name, Parcelable value) { return this; }

    public Intent addFlags(int flags) { return this; }
}
