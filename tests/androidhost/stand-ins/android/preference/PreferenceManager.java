package android.preference;

import android.content.Context;
import android.content.SharedPreferences;

// android.preference.PreferenceManager (API 1, deprecated in 29; the IAB TCF keys live in
// these default preferences).
@Deprecated
public class PreferenceManager {
    @Deprecated
    public static SharedPreferences getDefaultSharedPreferences(Context context) { return null; }
}
