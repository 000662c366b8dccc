package com.google.android.gms.ads;

// com.google.android.gms:play-services-ads 24.9.0: every method does nothing unless overridden.
public abstract class FullScreenContentCallback {
    public void onAdDismissedFullScreenContent() {}

    public void onAdFailedToShowFullScreenContent(AdError adError) {}
}
