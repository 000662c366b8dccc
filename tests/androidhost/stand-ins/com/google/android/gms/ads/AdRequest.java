package com.google.android.gms.ads;

import android.os.Bundle;
import com.google.android.gms.ads.mediation.MediationExtrasReceiver;

// com.google.android.gms:play-services-ads 24.9.0 (the builder's methods come from
// AbstractAdRequestBuilder<Builder>).
public class AdRequest {
    public static class Builder {
        public Builder() {}

        public Builder addNetworkExtrasBundle(Class<? extends MediationExtrasReceiver> adapterClass, Bundle networkExtras) {
            return this;
        }

        public AdRequest build() { return null; }
    }
}
