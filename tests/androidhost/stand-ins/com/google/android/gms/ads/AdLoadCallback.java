package com.google.android.gms.ads;

// com.google.android.gms:play-services-ads 24.9.0.
public abstract class AdLoadCallback<AdT> {
    public void onAdLoaded(AdT ad) {}

    public void onAdFailedToLoad(LoadAdError adError) {}
}
