#include "AdmobHelper.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "MyStoreLayer.h"
#include "ReplayPlayer.h"
#include "engine/Jni.h"
#include "engine/Log.h"

using engine::Jni;
using engine::log;

void AdmobHelper::showAds() {
    if (StorePlatform* platform = StorePlatform::installed()) return platform->showAdvert();
    Jni::callStaticVoidMethod(NativeActivityClassName, "showAdPopup");
}

void AdmobHelper::clickBuyPropsOkButton(int pack) {
    if (StorePlatform* platform = StorePlatform::installed()) return platform->startPurchase(pack);
    Jni::callStaticVoidMethod(NativeActivityClassName, "clickOkButtonForBuyProps", pack);
}

void AdmobHelper::clickBuyPropsStoreButton() {
    if (StorePlatform* platform = StorePlatform::installed()) return platform->openBillingStore();
    Jni::callStaticVoidMethod(NativeActivityClassName, "clickStoreButton");
}

namespace {
bool g_privacyOptionsRequired = false;
}  // namespace

void AdmobHelper::showPrivacyOptions() { Jni::callStaticVoidMethod(NativeActivityClassName, "showPrivacyOptions"); }

void AdmobHelper::setPrivacyOptionsRequired(bool required) { g_privacyOptionsRequired = required; }

bool AdmobHelper::privacyOptionsRequired() { return g_privacyOptionsRequired; }

bool AdmobHelper::buyPropSuccessedChangePropsNum(int pack) {
    // A pack bought while a replay plays is the player's, not the replay's.
    ReplayPlayer::PlayersOwnStore own;
    engine::debug("=======changePropsNum=%d\n", pack);
    return buyDiamondsSuccess(pack);
}

PurchaseCredit AdmobHelper::creditPurchase(int pack, const std::string& purchaseToken) {
    ReplayPlayer::PlayersOwnStore own;
    engine::debug("=======changePropsNum=%d\n", pack);
    return buyDiamondsSuccess(pack, purchaseToken);
}

namespace {

// The texts of a usable price list, or false (with the reason logged) for
// anything else. Every entry must be a text: one entry that is not would move
// the prices after it onto the wrong packs.
bool readPriceTexts(const char* json, size_t length, std::vector<std::string>& out) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json, length);
    if (doc.HasParseError()) {
        log("====== GetParseError%s\n", rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    if (!doc.IsArray()) {
        log("price list: not an array; the prices stay as they were");
        return false;
    }
    for (rapidjson::SizeType i = 0; i < doc.Size() && i < AdmobHelper::kMaxPriceTexts; ++i) {
        const rapidjson::Value& v = doc[i];
        if (!v.IsString()) {
            log("price list: entry %u is not a text; the prices stay as they were", static_cast<unsigned>(i));
            return false;
        }
        const size_t bytes = v.GetStringLength();
        if (bytes > AdmobHelper::kMaxPriceTextBytes || std::memchr(v.GetString(), '\0', bytes)) {
            log("price list: entry %u is not a short price text; the prices stay as they were",
                static_cast<unsigned>(i));
            return false;
        }
        out.emplace_back(v.GetString(), bytes);
    }
    return true;
}

}  // namespace

void AdmobHelper::displayPriceString(const char* json, size_t length) {
    if (!theArr) theArr = new std::vector<std::string>();
    if (!json) {
        log("price list: none delivered");
        return;
    }
    if (length > kMaxPriceListBytes) {
        log("price list: %zu bytes, more than %zu; the prices stay as they were", length, kMaxPriceListBytes);
        return;
    }
    engine::debug("price list: %.*s", static_cast<int>(length), json);
    std::vector<std::string> texts;
    if (!readPriceTexts(json, length, texts)) return;
    // The newest list replaces the old one: appending would leave the first
    // delivery's texts on the packs for good, and a short list would shift
    // later prices onto the wrong packs.
    *theArr = std::move(texts);
    MyStoreLayer::sharedMyStoreLayer()->showDeliveredPrices();
}
