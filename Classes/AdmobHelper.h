#pragma once
// The boundary with the Android host's Java side: adverts, the billing store
// and diamond purchases going out, bought packs and price lists coming back.
//
// Calls out go to the installed StorePlatform (the desktop's sandbox store);
// without one they look up a static method on NativeActivityClassName through
// the engine's JNI helper, and without a Java VM or without the method the
// helper logs one line and nothing is called.
//
// Calls in arrive through the native methods of the Java class (android/) or
// from the sandbox, on the game's thread: they touch the stored wallet, the
// labels and the price list without any locking.
#include <cstddef>
#include <string>

#include "StorePlatform.h"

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
    // "showPrivacyOptions" ()V: the advert consent's privacy options, where the
    // player can change the answer given to the consent form. Always through the
    // Java side: the desktop has no consent to change.
    static void showPrivacyOptions();

    // Whether the host says the player must be able to reach those privacy
    // options (where the law asks for it); the map's options show a "Privacy"
    // button only while it holds. Off until the host says so, and so always off
    // on the desktop.
    static void setPrivacyOptionsRequired(bool required);
    static bool privacyOptionsRequired();

    // A diamond pack was bought: credits its diamonds (an unknown pack number is
    // logged and credits nothing). True only when the diamonds reached the
    // store's file, so that the host consumes the purchase only then. For a
    // caller without a purchase token: a report delivered twice credits twice.
    static bool buyPropSuccessedChangePropsNum(int pack);

    // A purchase as the billing service reports it, maybe not for the first
    // time: pack 0..4 and the purchase's token. Its diamonds are credited once
    // per token, in the same commit of the player store as the record of the
    // token; the answer says whether the platform may consume it now.
    static PurchaseCredit creditPurchase(int pack, const std::string& purchaseToken);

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
    // Billing tokens are a few hundred bytes; anything far longer is not one.
    static constexpr size_t kMaxPurchaseTokenBytes = 4096;
};
