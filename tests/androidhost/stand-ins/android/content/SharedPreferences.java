package android.content;

// android.content.SharedPreferences (API 1).
public interface SharedPreferences {
    String getString(String key, String defValue);
}
