#pragma once
// Advertising through the Android host.
//
// So far a no-op: the platform bridge (and its JNI call) comes with its own work.
class AdmobHelper {
public:
    static void showAds();
};
