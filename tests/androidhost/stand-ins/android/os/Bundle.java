package android.os;

// android.os.Bundle (API 1; putString comes from BaseBundle).
public final class Bundle {
    public Bundle() {}

    public void putString(String key, String value) {}
}
