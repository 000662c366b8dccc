package com.google.android.ump;

import android.app.Activity;
import android.content.Context;

// com.google.android.ump:user-messaging-platform 3.2.0.
public final class UserMessagingPlatform {
    private UserMessagingPlatform() {}

    public static ConsentInformation getConsentInformation(Context context) { return null; }

    public static void loadAndShowConsentFormIfRequired(Activity activity,
                                                        ConsentForm.OnConsentFormDismissedListener listener) {}

    public static void showPrivacyOptionsForm(Activity activity,
                                              ConsentForm.OnConsentFormDismissedListener listener) {}
}
