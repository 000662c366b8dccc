package com.google.android.gms.ads.mediation;

// com.google.android.gms:play-services-ads 24.9.0: what an adapter class given extras is.
public interface MediationExtrasReceiver {}
