#include "AdmobHelper.h"

void AdmobHelper::showAds() {
    // Not yet: asks the Java host to show an advertisement.
}
