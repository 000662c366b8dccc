package org.meadow.game;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;

import androidx.core.content.FileProvider;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;

/**
 * Replay files between the game and other apps: a replay the player shares goes out
 * through the app's file provider (content://, read permission granted to the one app
 * chosen), and a replay file another app opens with the game is read, bounded, off the
 * main thread and handed to the game (GameBridge.replayReceived), which reads it
 * strictly and shows it or says why not.
 */
final class ReplayFiles {
    static final String MIME_TYPE = "application/x-meadow-replay";
    private static final String TAG = "meadow";

    private ReplayFiles() {}

    /** The authority of the file provider the manifest declares. */
    static String authority(Activity activity) {
        return activity.getPackageName() + ".replays";
    }

    /** Offers the replay at `path` (under the app's files) to another app of the player's choice. */
    static void share(final Activity activity, final String path) {
        activity.runOnUiThread(() -> {
            try {
                Uri uri = FileProvider.getUriForFile(activity, authority(activity), new File(path));
                Intent send = new Intent(Intent.ACTION_SEND);
                send.setType(MIME_TYPE);
                send.putExtra(Intent.EXTRA_STREAM, uri);
                send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
                activity.startActivity(Intent.createChooser(send, null));
            } catch (IllegalArgumentException | ActivityNotFoundException e) {
                Log.w(TAG, "replay: cannot share " + path + ": " + e);
            }
        });
    }

    /** An intent that carries a replay file (opened or sent to the game): read and handed over. */
    static void open(final Activity activity, Intent intent) {
        if (intent == null) return;
        Uri uri = null;
        if (Intent.ACTION_VIEW.equals(intent.getAction())) {
            uri = intent.getData();
        } else if (Intent.ACTION_SEND.equals(intent.getAction())) {
            uri = intent.getParcelableExtra(Intent.EXTRA_STREAM);
        }
        if (uri == null) return;
        final Uri from = uri;
        new Thread(() -> {
            try (InputStream in = activity.getContentResolver().openInputStream(from)) {
                if (in == null) throw new IOException("no stream");
                GameBridge.replayReceived(readBounded(in, GameBridge.MAX_REPLAY_BYTES + 1));
            } catch (IOException | SecurityException e) {
                Log.w(TAG, "replay: cannot read " + from + ": " + e);
                GameBridge.replayReceived("");
            }
        }, "meadow-replay-file").start();
    }

    /** At most `limit` bytes of the stream as text; one byte past a replay's bound is enough to refuse it. */
    static String readBounded(InputStream in, int limit) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        int n;
        while (out.size() < limit && (n = in.read(buffer, 0, Math.min(buffer.length, limit - out.size()))) > 0)
            out.write(buffer, 0, n);
        return new String(out.toByteArray(), StandardCharsets.ISO_8859_1);
    }
}
