package com.google.android.gms.ads;

// com.google.android.gms:play-services-ads 24.9.0.
public final class LoadAdError extends AdError {}
