package com.google.android.ump;

// com.google.android.ump:user-messaging-platform 3.2.0.
public class FormError {
    public String getMessage() { return null; }
}
