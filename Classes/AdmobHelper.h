#pragma once
// The boundary with the Android host's Java side: adverts, the billing store
// and diamond purchases going out, bought packs and price lists coming back.
//
// Calls out look up a static method on NativeActivityClassName through the
// engine's JNI helper; without a Java VM (the desktop game) or without the
// method, the helper logs one line and nothing is called.
//
// Calls in arrive through the native methods of the Java class (android/),
// which must call them on the game's thread: they touch the stored wallet, the
// labels and the price list without any locking.
#include <cstddef>

class AdmobHelper {
public:
    // "showAdPopup" ()V: an advert, when a level result shows or a level is left.
    static void showAds();
    // "clickOkButtonForBuyProps" (I)V: the billing flow for diamond pack 0..4.
    // Nothing is credited here; a bought pack comes back through
    // buyPropSuccessedChangePropsNum.
    static void clickBuyPropsOkButton(int pack);
    // "clickStoreButton" ()V: the platform's own store (no game screen uses it).
    static void clickBuyPropsStoreButton();

    // A diamond pack was bought: credits its diamonds (an unknown pack number is
    // logged and credits nothing). True only when the diamonds reached the
    // store's file, so that the host consumes the purchase only then.
    static bool buyPropSuccessedChangePropsNum(int pack);

    // The platform's price list: a JSON array of the packs' price texts in pack
    // order (UTF-8, `length` bytes, no terminator needed). A usable list
    // replaces the texts kept in theArr (its first 15 entries); a list that is
    // not JSON, not an array, holds anything but short texts, or is too large
    // is logged and changes nothing. theArr exists after the first delivery,
    // usable or not. A diamond page waiting for prices shows them at once.
    static void displayPriceString(const char* json, size_t length);

    // Bounds on what the platform may send.
    static constexpr size_t kMaxPriceListBytes = 4096;
    static constexpr size_t kMaxPriceTextBytes = 48;
    static constexpr size_t kMaxPriceTexts = 15;
};
