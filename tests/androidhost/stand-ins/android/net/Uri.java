package android.net;

// android.net.Uri (API 1).
public abstract class Uri implements android.os.Parcelable {
    public static Uri parse(String uriString) { return null; }
}
