#include "SandboxStore.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "AdmobHelper.h"
#include "GameGlobals.h"
#include "GameTexts.h"
#include "MenuHelpers.h"
#include "MyStoreLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

const std::string kOpenPrefix = "open:";
const std::string kConsumedPrefix = "consumed:";
const std::string kRefusedPrefix = "refused:";
const char* const kLastToken = "lastToken";
const char* const kLastConsumed = "lastConsumed";

// compare cuts its count to the length of s, so a key shorter than the prefix simply fails to
// match.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The price the diamond page shows for the pack, as the player saw it.
std::string shownPrice(int pack) {
    // Packs count from 0 and the labels from 1, so pack 0 shows pricelabel1. The array is filled
    // on each call because the label pointers can change between calls; a label that is not there
    // gives "?".
    Label* const labels[] = {pricelabel1, pricelabel2, pricelabel3, pricelabel4, pricelabel5};
    if (pack < 0 || pack >= 5 || !labels[pack]) return "?";
    return labels[pack]->getString();
}

Label* text(const std::string& s, float size, const Color4B& colour, Vec2 at, Node* parent) {
    Label* label = Label::createWithSystemFont(s, GameTexts::font(), size);
    label->setTextColor(colour);
    label->setPosition(at);
    parent->addChild(label, 2);
    return label;
}

}  // namespace

// The file has to be open before the open purchases can be read from it.
SandboxStore::SandboxStore(const std::string& dir) {
    m_billing.open(FileUtils::join(dir, kFileName));
    StorePlatform::install(this);
    reportOpenPurchases();
}

SandboxStore::~SandboxStore() {
    closeSheet();
    // Another store may have been installed since; only this one's own entry is cleared.
    if (StorePlatform::installed() == this) StorePlatform::install(nullptr);
}

void SandboxStore::showAdvert() { debug("sandbox: an advert would show here"); }

void SandboxStore::openBillingStore() { debug("sandbox: the platform's own store would open here"); }

void SandboxStore::purchase(const std::string& token, int pack) {
    if (token.empty()) {
        log("sandbox: a purchase needs a token");
        return;
    }
    // Kept before the game hears of it: the money is taken at this point on a
    // phone. One that cannot be kept does not go through at all: a purchase the
    // game credited in memory and the service forgot would be money for nothing.
    const std::string open = kOpenPrefix + token;
    if (token.size() > AdmobHelper::kMaxPurchaseTokenBytes) {
        // No token the game takes is that long: it is refused, and only its digest is kept.
        report(token, pack);
        return;
    }
    m_billing.setIntegerForKey(open, pack);
    if (!m_billing.flush() || m_billing.isInMemory()) {
        m_billing.removeKey(open);
        m_billing.flush();
        log("sandbox: purchase %s cannot be kept; refused, nothing charged", purchaseTokenDigest(token).c_str());
        return;
    }
    report(token, pack);
}

// Copies the open purchases into a list before reporting them, since a report can consume a
// purchase and so remove and add entries in the store being walked.
void SandboxStore::reportOpenPurchases() {
    std::vector<std::pair<std::string, int>> open;
    for (const KeyValueStore::Entry& e : m_billing.entries())
        if (startsWith(e.key, kOpenPrefix))
            open.emplace_back(e.key.substr(kOpenPrefix.size()), static_cast<int>(e.value));
    for (const auto& p : open) report(p.first, p.second);
}

// Gives the tokens in the order they were consumed. They are sorted by stored number, not by name,
// so the 2nd comes before the 10th.
std::vector<std::string> SandboxStore::consumedTokens() {
    std::vector<std::pair<double, std::string>> consumed;
    for (const KeyValueStore::Entry& e : m_billing.entries())
        if (startsWith(e.key, kConsumedPrefix)) consumed.emplace_back(e.value, e.key.substr(kConsumedPrefix.size()));
    std::sort(consumed.begin(), consumed.end());
    std::vector<std::string> tokens;
    for (auto& c : consumed) tokens.push_back(std::move(c.second));
    return tokens;
}

void SandboxStore::report(const std::string& token, int pack) {
    const PurchaseCredit credit = AdmobHelper::creditPurchase(pack, token);
    if (credit == PurchaseCredit::Credited || credit == PurchaseCredit::CreditedBefore) {
        consume(token);
    } else if (credit == PurchaseCredit::Refused) {
        refuse(token, pack);
    } else {
        log("sandbox: purchase %s stays open", purchaseTokenDigest(token).c_str());
    }
}

void SandboxStore::refuse(const std::string& token, int pack) {
    // The game will refuse it at every start as well: it is settled as refused
    // (by its digest, so that a huge token is not kept either) and not reported again.
    const std::string digest = purchaseTokenDigest(token);
    m_billing.removeKey(kOpenPrefix + token);
    m_billing.setIntegerForKey(kRefusedPrefix + digest, pack);
    if (m_billing.flush()) {
        log("sandbox: purchase %s was refused by the game; recorded as refused", digest.c_str());
    } else {
        log("sandbox: purchase %s was refused by the game; it stays open until that can be recorded", digest.c_str());
    }
}

std::vector<std::string> SandboxStore::refusedTokens() {
    std::vector<std::string> refused;
    for (const KeyValueStore::Entry& e : m_billing.entries())
        if (startsWith(e.key, kRefusedPrefix)) refused.push_back(e.key.substr(kRefusedPrefix.size()));
    return refused;
}

void SandboxStore::consume(const std::string& token) {
    PurchaseSteps::reach(PurchaseStep::BeforeConsume);
    const std::string open = kOpenPrefix + token, consumed = kConsumedPrefix + token;
    m_billing.removeKey(open);
    // A token that was consumed before keeps its first number. Otherwise, with lastConsumed at 4,
    // it gets 5. The removal of the open entry and the new number wait for the one flush below.
    if (!m_billing.hasKey(consumed)) {
        const int n = m_billing.getIntegerForKey(kLastConsumed) + 1;
        m_billing.setIntegerForKey(kLastConsumed, n);
        m_billing.setIntegerForKey(consumed, n);
    }
    m_billing.flush();
}

std::string SandboxStore::freshToken() {
    const int n = m_billing.getIntegerForKey(kLastToken) + 1;
    m_billing.setIntegerForKey(kLastToken, n);
    // A number that is not kept would come round again after a restart, and a
    // new purchase under an old, credited token would credit nothing.
    if (!m_billing.flush() || m_billing.isInMemory()) return "";
    char token[32] = {};
    std::snprintf(token, sizeof token, "sandbox-%d", n);
    return token;
}

std::string SandboxStore::notice() const { return GameTexts::get("sandbox.notice"); }

// ---- the purchase sheet --------------------------------------------------------------

void SandboxStore::startPurchase(int pack) {
    const int diamonds = diamondsInPack(pack);
    if (diamonds == 0) {
        log("sandbox: no diamond pack %d", pack);
        return;
    }
    MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
    Node* parent = store->getParent() ? static_cast<Node*>(store) : Director::getInstance()->getRunningScene();
    if (!parent || parent->getChildByTag(kSheetTag)) return;

    const Size v = Director::getInstance()->getVisibleSize();
    // Grey over everything, taking every touch the sheet does not.
    LayerColor* sheet = LayerColor::create(Color4B(0, 0, 0, 150), v.width, v.height);
    parent->addChild(sheet, kSheetZ, kSheetTag);
    MenuHelpers::holdTouches(sheet);

    // The game's own question dialog: parchment, the pack and its price, Buy or Cancel (Back cancels).
    MenuHelpers::needFrame("askBg.png", "MyStore.plist");
    Sprite* panel = MenuHelpers::frameOrBlank("askBg.png", Size(520, 320));
    const float pw = panel->getContentSize().width, ph = panel->getContentSize().height;
    panel->setScale(v.width * 0.84f / pw);
    panel->setPosition(v.width * 0.5f, v.height * 0.5f);
    sheet->addChild(panel, 1);
    text(GameTexts::get("sandbox.title"), 30, Color4B(190, 20, 20, 255), Vec2(pw * 0.5f, ph * 0.8f), panel);
    const std::string what = GameTexts::format(
        "sandbox.what", {{"diamonds", GameTexts::count("count.diamonds", diamonds)}, {"price", shownPrice(pack)}});
    text(what, 28, Color4B(90, 52, 24, 255), Vec2(pw * 0.5f, ph * 0.62f), panel);
    text(GameTexts::get("sandbox.free"), 24, Color4B(90, 52, 24, 255), Vec2(pw * 0.5f, ph * 0.46f), panel);

    MenuHelpers::needFrame("askBuy00.png", "MyStore.plist");
    MenuItemSprite* buy = MenuHelpers::frameItem(
        "askBuy00.png", "askBuy01.png",
        [this, pack](Ref*) {
            closeSheet();
            const std::string token = freshToken();
            if (token.empty()) {
                log("sandbox: the purchase cannot be kept now; refused, nothing charged");
                return;
            }
            purchase(token, pack);
        },
        Size(210, 66));
    MenuItemSprite* cancel = MenuHelpers::frameItem(
        "askCancel00.png", "askCancel01.png",
        [this](Ref*) {
            log("sandbox: purchase cancelled");
            closeSheet();
        },
        Size(210, 66));
    cancel->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::menuOf(buy, panel, Vec2(pw * 0.28f, ph * 0.2f), 2);
    MenuHelpers::menuOf(cancel, panel, Vec2(pw * 0.72f, ph * 0.2f), 2);
}

// Looks under both nodes that startPurchase may have chosen, as the store layer can have come or
// gone since. Without a sheet it does nothing, so the destructor can call it at any time.
void SandboxStore::closeSheet() {
    for (Node* parent : {static_cast<Node*>(MyStoreLayer::sharedMyStoreLayer()),
                         static_cast<Node*>(Director::getInstance()->getRunningScene())}) {
        Node* sheet = parent ? parent->getChildByTag(kSheetTag) : nullptr;
        if (!sheet) continue;
        RefPtr<Node> keep(sheet);  // its own buttons close it
        Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(sheet);
        sheet->removeFromParentAndCleanup(true);
    }
}
