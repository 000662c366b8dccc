package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;

// androidx.core:core 1.13.1 (a ContentProvider, left out here): a file outside the provider's
// paths is an IllegalArgumentException.
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) { return null; }
}
