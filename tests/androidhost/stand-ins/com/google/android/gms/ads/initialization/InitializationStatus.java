package com.google.android.gms.ads.initialization;

// com.google.android.gms:play-services-ads 24.9.0.
public interface InitializationStatus {}
