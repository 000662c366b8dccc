package android.os;

// android.os.Parcelable (API 1): only that a Uri is one.
public interface Parcelable {}
