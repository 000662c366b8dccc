package com.google.android.ump;

// com.google.android.ump:user-messaging-platform 3.2.0.
public interface ConsentForm {
    interface OnConsentFormDismissedListener {
        void onConsentFormDismissed(FormError formError);
    }
}
