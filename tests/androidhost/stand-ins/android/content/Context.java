package android.content;

// android.content.Context (API 1): only what the host calls. Activity reaches it through
// ContextThemeWrapper and ContextWrapper, left out here.
public abstract class Context {
    public abstract String getPackageName();

    public abstract ContentResolver getContentResolver();

    public final String getString(int resId) { return null; }

    public abstract void startActivity(Intent intent);
}
