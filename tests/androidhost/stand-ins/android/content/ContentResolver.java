package android.content;

import android.net.Uri;
import java.io.FileNotFoundException;
import java.io.InputStream;

// android.content.ContentResolver (API 1): openInputStream may answer null.
public abstract class ContentResolver {
    public final InputStream openInputStream(Uri uri) throws FileNotFoundException { return null; }
}
