package com.google.android.ump;

import android.app.Activity;

// com.google.android.ump:user-messaging-platform 3.2.0.
public interface ConsentInformation {
    interface OnConsentInfoUpdateSuccessListener {
        void onConsentInfoUpdateSuccess();
    }

    interface OnConsentInfoUpdateFailureListener {
        void onConsentInfoUpdateFailure(FormError error);
    }

    enum PrivacyOptionsRequirementStatus {
        NOT_REQUIRED,
        REQUIRED,
        UNKNOWN,
    }

    void requestConsentInfoUpdate(Activity activity, ConsentRequestParameters params,
                                  OnConsentInfoUpdateSuccessListener onConsentInfoUpdateSuccessListener,
                                  OnConsentInfoUpdateFailureListener onConsentInfoUpdateFailureListener);

    boolean canRequestAds();

    PrivacyOptionsRequirementStatus getPrivacyOptionsRequirementStatus();
}
