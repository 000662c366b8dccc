package android.app;

import android.content.ContentResolver;
import android.content.Context;
import android.content.Intent;
import android.os.Bundle;
import android.view.Window;
import android.window.OnBackInvokedDispatcher;

// android.app.Activity (API 1; getOnBackInvokedDispatcher API 33).
public class Activity extends Context {
    @Override
    public String getPackageName() { return null; }

    @Override
    public ContentResolver getContentResolver() { return null; }

    @Override
    public void startActivity(Intent intent) {}

    public Intent getIntent() { return null; }

    public void setIntent(Intent newIntent) {}

    public final void runOnUiThread(Runnable action) {}

    public Window getWindow() { return null; }

    public OnBackInvokedDispatcher getOnBackInvokedDispatcher() { return null; }

    protected void onCreate(Bundle savedInstanceState) {}

    protected void onResume() {}

    protected void onDestroy() {}

    protected void onNewIntent(Intent intent) {}
}
