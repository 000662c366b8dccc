package com.google.android.ump;

// com.google.android.ump:user-messaging-platform 3.2.0.
public class ConsentRequestParameters {
    public static class Builder {
        public Builder() {}

        public ConsentRequestParameters build() { return null; }
    }
}
