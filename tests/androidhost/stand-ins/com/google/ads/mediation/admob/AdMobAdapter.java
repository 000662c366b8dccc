package com.google.ads.mediation.admob;

import com.google.android.gms.ads.mediation.MediationExtrasReceiver;

// com.google.android.gms:play-services-ads 24.9.0 (it reaches MediationExtrasReceiver through
// its adapter interfaces, left out here).
public final class AdMobAdapter implements MediationExtrasReceiver {}
