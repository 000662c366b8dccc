package com.google.android.gms.ads;

import android.content.Context;
import com.google.android.gms.ads.initialization.OnInitializationCompleteListener;

// com.google.android.gms:play-services-ads 24.9.0.
public class MobileAds {
    public static void initialize(Context context, OnInitializationCompleteListener listener) {}
}
