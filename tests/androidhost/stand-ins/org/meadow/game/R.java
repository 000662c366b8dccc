package org.meadow.game;

// What the plugin generates from res/ (and the resValue in app/build.gradle) for the
// resources the Java code names.
public final class R {
    public static final class string {
        public static final int advert_unit = 0x7f010001;
    }
}
