package com.google.android.gms.ads;

// com.google.android.gms:play-services-ads 24.9.0.
public class AdError {
    public String getMessage() { return null; }
}
