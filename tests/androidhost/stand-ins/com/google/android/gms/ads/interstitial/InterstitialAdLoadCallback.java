package com.google.android.gms.ads.interstitial;

import com.google.android.gms.ads.AdLoadCallback;

// com.google.android.gms:play-services-ads 24.9.0.
public abstract class InterstitialAdLoadCallback extends AdLoadCallback<InterstitialAd> {}
