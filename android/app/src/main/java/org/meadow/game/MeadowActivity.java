package org.meadow.game;

import android.content.Intent;
import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's one activity: SDL2's Android port, which loads libmain.so and runs the game's
 * SDL_main on a thread of its own, with Google Play's billing and adverts behind the
 * bridge the game calls (GameBridge).
 */
public class MeadowActivity extends SDLActivity {
    private PlayPlatform platform;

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
        // Started to show a replay file another app opened with the game.
        ReplayFiles.open(this, getIntent());
    }

    @Override
    protected void onNewIntent(Intent intent) {
        super.onNewIntent(intent);
        setIntent(intent);
        ReplayFiles.open(this, intent);
    }

    @Override
    protected void onResume() {
        super.onResume();
        // A pending purchase may have been paid, or a pack bought elsewhere, while away.
        if (platform != null) platform.reportOwnedPurchases();
    }

    @Override
    protected void onDestroy() {
        if (platform != null) {
            GameBridge.install(null, null);
            platform.end();
            platform = null;
        }
        super.onDestroy();
    }
}
