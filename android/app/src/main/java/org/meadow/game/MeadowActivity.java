package org.meadow.game;

import android.content.Intent;
import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.KeyEvent;
import android.view.View;
import android.view.WindowInsets;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import org.libsdl.app.SDLActivity;

/**
 * The game's one activity: SDL2's Android port, which loads libmain.so and runs the game's
 * SDL_main on a thread of its own, with Google Play's billing and adverts behind the
 * bridge the game calls (GameBridge).
 */
public class MeadowActivity extends SDLActivity {
    private PlayPlatform platform;
    private OnBackInvokedCallback back;
    private int[] reportedEdges;

    @Override
    protected String[] getLibraries() {
        // In this order: each needs the ones before it. The last one holds SDL_main.
        return new String[] {"SDL2", "SDL2_ttf", "SDL2_mixer", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        // SDL has shown its own message when the libraries could not be loaded.
        if (mBrokenLibraries) return;
        platform = new PlayPlatform(this);
        GameBridge.install(platform, new GameThread());
        // Connects to billing, then reports the prices and every purchase not consumed yet.
        platform.start();
        takeBackForTheGame();
        reportScreenEdges();
        // Started to show a replay file another app opened with the game.
        ReplayFiles.open(this, getIntent());
    }

    @Override
    protected void onNewIntent(Intent intent) {
        super.onNewIntent(intent);
        setIntent(intent);
        ReplayFiles.open(this, intent);
    }

    // From Android 13 on the system hands Back (button and gesture) to a registered callback
    // only (the manifest asks for that on every level, as target level 36 does on Android 16):
    // no KEYCODE_BACK reaches SDL's key handling. The callback gives SDL the key it would have
    // had, which it turns into the game's Back (it closes the top dialog, or leaves the game).
    private void takeBackForTheGame() {
        if (Build.VERSION.SDK_INT < 33) return;  // KEYCODE_BACK still reaches SDL's key events
        back = () -> {
            SDLActivity.onNativeKeyDown(KeyEvent.KEYCODE_BACK);
            SDLActivity.onNativeKeyUp(KeyEvent.KEYCODE_BACK);
        };
        getOnBackInvokedDispatcher().registerOnBackInvokedCallback(OnBackInvokedDispatcher.PRIORITY_DEFAULT, back);
    }

    // The game draws to the screen's edges; a display cutout's part of them is kept clear of
    // the picture (its strip becomes a bar), so that the top panel never sits under a notch.
    private void reportScreenEdges() {
        if (Build.VERSION.SDK_INT < 28) return;  // no cutouts before Android 9
        getWindow().getDecorView().setOnApplyWindowInsetsListener((View view, WindowInsets insets) -> {
            DisplayCutout cutout = insets.getDisplayCutout();
            int[] edges = cutout == null ? new int[] {0, 0, 0, 0}
                    : new int[] {cutout.getSafeInsetLeft(), cutout.getSafeInsetTop(), cutout.getSafeInsetRight(),
                                 cutout.getSafeInsetBottom()};
            if (reportedEdges == null || !java.util.Arrays.equals(edges, reportedEdges)) {
                reportedEdges = edges;
                GameBridge.screenEdgesReported(edges[0], edges[1], edges[2], edges[3]);
            }
            return view.onApplyWindowInsets(insets);
        });
    }

    @Override
    protected void onResume() {
        super.onResume();
        // A pending purchase may have been paid, or a pack bought elsewhere, while away.
        if (platform != null) platform.reportOwnedPurchases();
    }

    @Override
    protected void onDestroy() {
        if (back != null && Build.VERSION.SDK_INT >= 33) {
            getOnBackInvokedDispatcher().unregisterOnBackInvokedCallback(back);
            back = null;
        }
        if (platform != null) {
            GameBridge.install(null, null);
            platform.end();
            platform = null;
        }
        super.onDestroy();
    }
}
