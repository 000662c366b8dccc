package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

// org.libsdl.app.SDLActivity of SDL2 2.32.10 (android-project/app/src/main/java): the
// members the host overrides or calls, with their modifiers.
public class SDLActivity extends Activity {
    public static boolean mBrokenLibraries = true;

    protected String[] getLibraries() { return new String[] {"SDL2", "main"}; }

    @Override
    protected void onCreate(Bundle savedInstanceState) {}

    @Override
    protected void onResume() {}

    @Override
    protected void onDestroy() {}

    public static native void onNativeKeyDown(int keycode);

    public static native void onNativeKeyUp(int keycode);
}
