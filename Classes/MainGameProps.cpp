// The play scene's prop bar: five booster buttons with their counts, the
// recharge that gives an empty prop back after half an hour of play, and the
// popup that offers a prop before the board uses it.
#include <cstdio>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyBuyPropLayer.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// What sets one booster apart from the others. countName and rechargeName are the literal store
// keys; countKey and rechargeKey point at the global buffers that propMenu() copies them into, so
// the code that goes through those buffers relies on propMenu() having run first.
struct PropEntry {
    const char* normal;
    const char* selected;
    const char* countName;
    const char* rechargeName;
    char* countKey;
    char* rechargeKey;
    float x;  // across the bottom background
};

const PropEntry kProps[5] = {
    {"prop10.png", "prop11.png", "prop1KeyName", "prop1ProgressKey", prop1Key, prop1Progress, 0.16f},
    {"prop20.png", "prop21.png", "prop2KeyName", "prop2ProgressKey", prop2Key, prop2Progress, 0.33f},
    {"prop30.png", "prop31.png", "prop3KeyName", "prop3ProgressKey", prop3Key, prop3Progress, 0.5f},
    {"prop40.png", "prop41.png", "prop4KeyName", "prop4ProgressKey", prop4Key, prop4Progress, 0.67f},
    {"prop50.png", "prop51.png", "prop5KeyName", "prop5ProgressKey", prop5Key, prop5Progress, 0.84f},
};

// The one size used to fill all ten key buffers, so none of them may be smaller than prop1Key.
constexpr size_t kKeySize = sizeof prop1Key;
constexpr float kSecondsPerPercent = 18.f;  // a full recharge takes 30 minutes
// A use button's tag is propMenuTag(k) + 1: 100 + 6 * 2 + 1 = 113 for prop 3 and 100 + 6 * 4 + 1 =
// 125 for prop 5. The literal tags in the switches below follow the same rule and must change with
// it.
constexpr int kProp3UseTag = 113;
constexpr int kProp5UseTag = 125;

// k counts from 1, as in propMenuTag(), so entry(1) is kProps[0]. It must lie in 1..5; nothing
// checks it here.
const PropEntry& entry(int k) { return kProps[k - 1]; }

using MenuHelpers::frameOrBlank;

// Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator.
std::string countText(int count) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", count);
    return text;
}

// The picture the use popup shows for a use button's tag.
const char* popupPicture(int useTag) {
    switch (useTag) {
        case 101: return "prop10.png";
        case 107: return "prop20.png";
        case 113: return "prop30.png";
        case 119: return "prop40.png";
        // Tag 125 ends here too: propPopUpMenu() uses prop 5 before it builds a popup, so no
        // picture is needed.
        default: return nullptr;
    }
}

struct PropNodes {
    Menu* menu = nullptr;
    MenuItem* use = nullptr;
    MenuItem* buy = nullptr;
    MenuItem* badge = nullptr;
};

// Looks the nodes up by tag on each call instead of keeping pointers. For prop 2, b is 106 and the
// items are 107, 108 and 109. A missing menu, or a child of another class, leaves its member null,
// which the callers test for.
PropNodes findProp(Node* bottom, int b) {
    PropNodes n;
    n.menu = bottom ? dynamic_cast<Menu*>(bottom->getChildByTag(b)) : nullptr;
    if (!n.menu) return n;
    n.use = dynamic_cast<MenuItem*>(n.menu->getChildByTag(b + 1));
    n.buy = dynamic_cast<MenuItem*>(n.menu->getChildByTag(b + 2));
    n.badge = dynamic_cast<MenuItem*>(n.menu->getChildByTag(b + 3));
    return n;
}

// Owned: the use button is live. Empty: the buy button and the buy badge are.
void showOwned(const PropNodes& n, bool owned) {
    if (n.use) n.use->setEnabled(owned);
    if (n.buy) n.buy->setEnabled(!owned);
    if (n.badge) n.badge->setEnabled(!owned);
}

// Once the player has answered, the popup takes no second answer while it slides away.
void closePopupButtons(Node* popup) {
    // propQuestionOpen() reads the same enabled state: a popup whose menus are all disabled counts
    // as answered, even while it is still on screen.
    if (!popup) return;
    for (Node* child : popup->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child)) menu->setEnabled(false);
}

}  // namespace

// For k = 2, b is 106, so the buy button 108 and the badge 109 both give 108. The use button 107
// matches nothing and gives 0, which buyProp() ignores.
int MainGame::propBuyPanelTag(int senderTag) {
    for (int k = 1; k <= 5; ++k) {
        const int b = propMenuTag(k);
        if (senderTag == b + 2 || senderTag == b + 3) return b + 2;
    }
    return 0;
}

void MainGame::propMenu() {
    if (!board || !bottomBackground) return;
    const Size bg = bottomBackground->getContentSize();
    for (int k = 1; k <= 5; ++k) {
        const PropEntry& p = entry(k);
        const int b = propMenuTag(k);
        // The key buffers are filled before anything else, because the store calls here and the
        // later displays, reductions and saves all take their keys from them.
        std::snprintf(p.countKey, kKeySize, "%s", p.countName);
        // Only an absent key gets the free prop; a stored 0 stays an empty prop.
        if (!PlayerState::intKeyExists(p.countKey)) PlayerState::writeInt(p.countKey, 1);
        std::snprintf(p.rechargeKey, kKeySize, "%s", p.rechargeName);
        if (!PlayerState::floatKeyExists(p.rechargeKey)) PlayerState::writeFloat(p.rechargeKey, 100.f);

        Sprite* useImage = frameOrBlank(p.normal, Size(100, 100));
        const Size u = useImage->getContentSize();
        MenuItemSprite* use = MenuItemSprite::create(useImage, Sprite::createWithSpriteFrameName(p.selected),
                                                     [this](Ref* s) { propPopUpMenu(s); });
        use->setTag(b + 1);
        MenuItemSprite* buy = MenuItemSprite::create(frameOrBlank(p.normal, u),
                                                     Sprite::createWithSpriteFrameName(p.selected),
                                                     [this](Ref* s) { buyProp(s); });
        buy->setTag(b + 2);
        Menu* menu = Menu::create({use, buy});
        menu->setPosition(bg.width * p.x, bg.height * 0.45f);
        bottomBackground->addChild(menu, 3, b);

        Sprite* badgeImage = frameOrBlank("buyPropMenu.png", Size(40, 40));
        const Size n = badgeImage->getContentSize();
        MenuItemSprite* badge =
            MenuItemSprite::create(badgeImage, Sprite::createWithSpriteFrameName("buyPropMenu1.png"),
                                   Sprite::createWithSpriteFrameName("propNum_Bg.png"), [this](Ref* s) { buyProp(s); });
        const int count = PlayerState::readInt(p.countKey);
        // The badge is not in the menu yet, so the nodes are passed directly instead of being
        // looked up with findProp().
        showOwned({menu, use, buy, badge}, count != 0);
        // displayPropProgress() finds the buy button through the tree, so this has to come after
        // the menu was added to the background; before that it would return without starting a
        // recharge.
        if (count == 0) displayPropProgress(p.countKey, p.rechargeKey, b, b + 1, b + 2, b + 3, b + 4, b + 5);
        // In the button's bottom-right corner, right and bottom edges aligned.
        badge->setPosition(u.width * 0.5f - n.width * 0.5f, -u.height * 0.5f + n.height * 0.5f);
        menu->addChild(badge, 3, b + 3);

        // The label is made for a count of 0 as well, only hidden, because displayPropNum()
        // updates an existing label and never creates one.
        if (LabelAtlas* label = LabelAtlas::create(countText(count), "propNumLable.png", 18, 26, '0')) {
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setPosition(n.width * 0.5f, n.height * 0.5f);
            label->setVisible(count >= 1);
            badge->addChild(label, 3, b + 4);
        }
    }
}

// Brings the bar in step with the stored count and changes no count itself. An empty prop gets its
// recharge overlay and a hidden label; a prop with a count gets the number and loses the overlay.
void MainGame::displayPropNum(int k) {
    const PropEntry& p = entry(k);
    const int b = propMenuTag(k);
    const PropNodes n = findProp(bottomBackground, b);
    if (!n.use || !n.buy || !n.badge) return;
    const int count = PlayerState::readInt(p.countKey);
    showOwned(n, count != 0);
    if (count == 0) displayPropProgress(p.countKey, p.rechargeKey, b, b + 1, b + 2, b + 3, b + 4, b + 5);
    auto* label = dynamic_cast<LabelAtlas*>(n.badge->getChildByTag(b + 4));
    if (count < 1) {
        if (label) label->setVisible(false);
        return;
    }
    if (label) {
        label->setString(countText(count));
        label->setVisible(true);
    }
    // A prop can come in while its recharge still runs, for example by a purchase. The overlay is
    // stopped so that its action does not end in propProgressOver(). The stored per cent is not
    // touched, so the next empty spell goes on from the last value saved.
    if (Node* overlay = n.buy->getChildByTag(b + 5)) {
        overlay->stopAllActions();
        overlay->removeFromParentAndCleanup(true);
    }
}

void MainGame::displayProp1Num() { displayPropNum(1); }
void MainGame::displayProp2Num() { displayPropNum(2); }
void MainGame::displayProp3Num() { displayPropNum(3); }
void MainGame::displayProp4Num() { displayPropNum(4); }
void MainGame::displayProp5Num() { displayPropNum(5); }

// The count never goes below 0 here. Taking the last prop writes 0, and the display call that
// follows then starts the recharge. That call is made even when nothing was taken.
void MainGame::reducePropNum(int k) {
    char* key = entry(k).countKey;
    if (PlayerState::intKeyExists(key)) {
        const int count = PlayerState::readInt(key);
        if (count > 0) PlayerState::writeInt(key, count - 1);
    }
    displayPropNum(k);
}

void MainGame::reduceProp1Num() { reducePropNum(1); }
void MainGame::reduceProp2Num() { reducePropNum(2); }
void MainGame::reduceProp3Num() { reducePropNum(3); }
void MainGame::reduceProp4Num() { reducePropNum(4); }
void MainGame::reduceProp5Num() { reducePropNum(5); }

// The overlay hangs under the buy button and has its own tag there, which is how a running one is
// found again. b1, b3 and b4 are only carried along for propProgressOver().
void MainGame::displayPropProgress(char* countKey, char* rechargeKey, int b, int b1, int b2, int b3, int b4,
                                   int b5) {
    (void)b1;
    if (!bottomBackground || !countKey || !rechargeKey) return;
    Node* menu = bottomBackground->getChildByTag(b);
    Node* buy = menu ? menu->getChildByTag(b2) : nullptr;
    if (!buy) return;
    // One overlay per prop: one already running goes on.
    if (buy->getChildByTag(b5)) return;
    ProgressTimer* overlay = ProgressTimer::create(Sprite::createWithSpriteFrameName("disable.png"));
    overlay->setType(ProgressTimer::Type::Radial);
    overlay->setMidpoint(Vec2(0, 1));
    overlay->setPosition(buy->getContentSize().width * 0.5f, buy->getContentSize().height * 0.5f);
    buy->addChild(overlay, 9, b5);

    // The range test below is written as a negation so that a NaN, which fails both comparisons,
    // also becomes 100.
    float p = PlayerState::floatKeyExists(rechargeKey) ? PlayerState::readFloat(rechargeKey) : 100.f;
    // Almost run out (below 1 %) starts again from full; so does a value no recharge can have.
    if (!(p >= 1.f && p <= 100.f)) p = 100.f;
    overlay->setPercentage(p);
    // The callback runs up to 100 * 18 = 1800 seconds later, so it captures these objects by value
    // and not the caller's pointers. The lambda is mutable so that it can pass them on as char*.
    PlayerState::KeyName<32> recharge(rechargeKey), count(countKey);
    // The duration shrinks with the start value, which keeps the speed the same: from 40 per cent
    // the overlay runs 40 * 18 = 720 seconds down to 0.
    overlay->runAction(Sequence::create({
        ProgressFromTo::create(static_cast<double>(p) * kSecondsPerPercent, p, 0),
        CallFunc::create([this, recharge, count, b, b1, b2, b3, b4]() mutable {
            propProgressOver(recharge, count, b, b1, b2, b3, b4);
        }),
    }));
}

void MainGame::propProgressOver(char* rechargeKey, char* countKey, int b, int b1, int b2, int b3, int b4) {
    if (!rechargeKey || !countKey) return;
    // The store is written before the nodes are looked up, so the free prop is granted even when
    // the bar cannot be found. Only a count of exactly 0 becomes 1; one that has risen in the
    // meantime is kept.
    PlayerState::writeFloat(rechargeKey, 100.f);
    if (PlayerState::readInt(countKey) == 0) PlayerState::writeInt(countKey, 1);
    Node* menu = bottomBackground ? bottomBackground->getChildByTag(b) : nullptr;
    if (!menu) return;
    auto* use = dynamic_cast<MenuItem*>(menu->getChildByTag(b1));
    auto* buy = dynamic_cast<MenuItem*>(menu->getChildByTag(b2));
    auto* badge = dynamic_cast<MenuItem*>(menu->getChildByTag(b3));
    // The spent overlay goes, so that the prop's next empty spell starts a fresh one.
    if (buy) {
        // The overlay's tag is rebuilt from b, as b5 is not among the parameters. Left in place,
        // the overlay would stop displayPropProgress() at its test for a running one.
        if (Node* overlay = buy->getChildByTag(b + 5)) {
            RefPtr<Node> keep(overlay);  // this runs inside the overlay's own action
            overlay->removeFromParentAndCleanup(true);
        }
    }
    // Read again, since the write above may just have turned 0 into 1.
    const int count = PlayerState::readInt(countKey);
    if (count <= 0) return;
    if (badge) {
        if (auto* label = dynamic_cast<LabelAtlas*>(badge->getChildByTag(b4))) {
            label->setString(countText(count));
            label->setVisible(true);
        }
        badge->setEnabled(false);
    }
    if (use) use->setEnabled(true);
    if (buy) buy->setEnabled(false);
}

// Commits whether or not a recharge changed, unlike the periodic save, and starts that save's
// count of unflushed seconds again.
void MainGame::savePropInf() {
    storePropRecharges();
    PlayerState::commitTogether();
    propRechargeUnflushedFor = 0;
}

// With one-second ticks the caller comes here about every 4 seconds, so the sum runs 4, 8, 12, 16,
// 20 and the fifth save is the one that flushes. A pass that wrote nothing adds no time.
void MainGame::savePropInfEveryFewSeconds(float secondsSinceLastSave) {
    if (!storePropRecharges()) return;
    propRechargeUnflushedFor += secondsSinceLastSave;
    if (propRechargeUnflushedFor < kSecondsPerPercent) return;
    PlayerState::commitTogether();
    propRechargeUnflushedFor = 0;
}

// While a recharge runs, its current value lives in the overlay and the store only follows it. A
// prop without an overlay is not recharging and is skipped, so its stored value stays.
bool MainGame::storePropRecharges() {
    if (!bottomBackground) return false;
    bool wrote = false;
    for (int k = 1; k <= 5; ++k) {
        const int b = propMenuTag(k);
        Node* menu = bottomBackground->getChildByTag(b);
        Node* buy = menu ? menu->getChildByTag(b + 2) : nullptr;
        auto* overlay = buy ? dynamic_cast<ProgressTimer*>(buy->getChildByTag(b + 5)) : nullptr;
        char* key = entry(k).rechargeKey;
        if (!overlay || !PlayerState::floatKeyExists(key)) continue;
        float v = overlay->getPercentage();
        // Keeps the store in line with displayPropProgress(), which starts anything below 1 from
        // full: 0.6 is stored as 100, while 1.4 stays 1.4.
        if (static_cast<int>(v) == 0) v = 100.f;
        // Equal values are not written, so the result tells the periodic save whether there is
        // anything new to flush.
        if (v == PlayerState::readFloat(key)) continue;
        PlayerState::writeFloatUncommitted(key, v);
        wrote = true;
    }
    return wrote;
}

// ---- offering and using a prop ---------------------------------------------------

namespace {
// A booster's animation is decoded on the loader thread while the player
// decides, not in the frame it starts in (its sheets are a few megabytes).
void preloadBoosterArt(int useTag) {
    std::vector<const char*> textures;
    switch (useTag) {
        case 101: textures = {"shovel.pvr.ccz"}; break;
        case 107: textures = {"clearOneRowAni.pvr.ccz", "clearOneRowAni2.pvr.ccz"}; break;
        case kProp3UseTag: textures = {"prop3RandomEffect.pvr.ccz"}; break;
        case 119: textures = {"halo.pvr.ccz"}; break;
        default: break;
    }
    TextureCache* cache = TextureCache::getInstance();
    for (const char* t : textures)
        if (!cache->getTextureForKey(t)) cache->addImageAsync(t, nullptr);
}
}  // namespace

void MainGame::propPopUpMenu(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (isUsingProp || !item || !bottomBackground) return;
    // Set before the branches below: from here until use_PropsTurnFalse() no second prop can be
    // offered, and touches on the board do not move pieces.
    isUsingProp = true;
    usePropTag = item->getTag();
    // Prop 5 is used without a popup, so the sender passed on is the bar's own button and
    // usePropPopup is not set here.
    if (usePropTag == kProp5UseTag) {
        usePropFrame(sender);
        return;
    }
    const Size bg = bottomBackground->getContentSize();
    Sprite* popup = frameOrBlank("usePropBg.png", Size(bg.width * 0.6f, bg.height * 0.8f));
    popup->setPosition(bg.width * 0.5f, -bg.height * 0.2f);
    bottomBackground->addChild(popup, 12);
    popup->runAction(MoveTo::create(0.5, Vec2(bg.width * 0.5f, bg.height * 0.5f)));
    usePropPopup = popup;

    const Size ps = popup->getContentSize();
    // Each button sits in a Menu of its own, which is why closePopupButtons() and
    // propQuestionOpen() go through all children of the popup. The item is returned so that the No
    // button can be given its back role.
    auto button = [&](const char* normal, const char* selected, float x, MenuItem::Callback cb) {
        MenuItemSprite* b = MenuItemSprite::create(frameOrBlank(normal, Size(ps.width * 0.3f, ps.height * 0.3f)),
                                                   Sprite::createWithSpriteFrameName(selected), std::move(cb));
        Menu* menu = Menu::create({b});
        menu->setPosition(ps.width * x, ps.height * 0.31f);
        popup->addChild(menu, 6);
        return b;
    };
    button("UseProp00.png", "UseProp01.png", 0.73f, [this](Ref* s) { usePropFrame(s); });
    button("noUseProp00.png", "noUseProp01.png", 0.27f, [this](Ref* s) { notUsePropFrame(s); })
        ->setBackRole(Node::BackRole::ClosesDialog);
    if (const char* picture = popupPicture(usePropTag)) {
        Sprite* s = frameOrBlank(picture, Size(100, 100));
        s->setPosition(ps.width * 0.5f, ps.height * 0.32f);
        popup->addChild(s, 3);
    }
    // Which booster, and what it does, over the question's buttons.
    const int prop = (usePropTag - 101) / 6 + 1;  // use tags 101, 107, 113, 119, 125
    // The prop number comes from the tag: 107 gives (107 - 101) / 6 + 1 = 2.
    Label* title = MenuHelpers::inkText(PlayerTexts::useBooster(prop), 24);
    // The title is only ever shrunk, never enlarged. In a popup 300 wide the limit is 270, so a
    // title 360 wide is scaled to 0.75.
    if (title->getContentSize().width > ps.width * 0.9f) title->setScale(ps.width * 0.9f / title->getContentSize().width);
    title->setPosition(ps.width * 0.5f, ps.height * 0.79f);
    popup->addChild(title, 6);
    // Prop 3 is offered without the arrow. For the others, both answers take it down again with
    // removeDirectArrow().
    if (usePropTag != kProp3UseTag && board) board->popDirectArrow(sender);
    preloadBoosterArt(usePropTag);
}

void MainGame::usePropFrame(Ref* sender) {
    // For prop 5 this is the button on the bar itself; showOwned() sets its state afresh the next
    // time that prop is displayed.
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    // Without a popup to slide away the offer ends at once. Otherwise isUsingProp stays set for
    // the 0.3 seconds of the slide, so no other prop can be offered and usePropTag still names
    // this one when the callback tests it.
    if (usePropTag == kProp5UseTag || !usePropPopup) {
        use_PropsTurnFalse();
    } else {
        closePopupButtons(usePropPopup);
        usePropPopup->runAction(Sequence::create({
            MoveTo::create(0.3, Vec2(visibleSize.width * 0.5f, -visibleSize.height * 0.2f)),
            CallFunc::create([this] { use_PropsTurnFalse(); }),
        }));
    }
    if (!board) return;
    // A booster is the player's first act as much as a touch on the board: what it
    // clears counts toward the goals.
    board->beforeFirstTouch = 0;
    bool used = true;
    switch (usePropTag) {
        case 101: board->prop1_RemoveOneOnTile(); break;
        case 107: board->prop2_RemoveRowOnTile(); break;
        case kProp3UseTag:
            // Prop 3's count is taken here, right after the board call; the other cases make only
            // their board call.
            board->prop3_resetMySpOnTile();
            reduceProp3Num();
            break;
        case 119: board->prop4_RemoveSameOnTile(); break;
        case kProp5UseTag: board->prop5_AddMovesOnTile(); break;
        default: used = false; break;
    }
    if (used) {
        // The tick's wait of more than six seconds before a hint starts over, and a hint already
        // showing is stopped. A tag that is no use button's leaves both alone.
        idleTime = 0;
        board->stopMySpReminderAnimation();
    }
    board->removeDirectArrow();
}

// Declining leaves the count, the idle time and beforeFirstTouch as they were. As after a use, the
// offer stays in force until the popup has slid away, here for half a second.
void MainGame::notUsePropFrame(Ref*) {
    if (usePropPopup) {
        closePopupButtons(usePropPopup);
        usePropPopup->runAction(Sequence::create({
            MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, -visibleSize.height * 0.2f)),
            CallFunc::create([this] { use_PropsTurnFalse(); }),
        }));
    } else {
        use_PropsTurnFalse();
    }
    if (board) board->removeDirectArrow();
}

// isUsingProp alone is not enough, because it stays set while an answered popup slides away; an
// enabled menu in the popup shows that the question is still open.
bool MainGame::propQuestionOpen() const {
    if (!isUsingProp || !usePropPopup) return false;
    for (Node* child : usePropPopup->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child); menu && menu->isEnabled()) return true;
    return false;
}

void MainGame::buyProp(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    // A missing sender and a tag that is neither a buy button nor a badge both give 0, and no
    // panel is opened.
    const int panelTag = item ? propBuyPanelTag(item->getTag()) : 0;
    if (!panelTag) return;
    MyBuyPropLayer* panel = MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("buyPropBg.png");
    if (!panel) return;
    panel->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    // The order 36 puts the panel above the options button, which init() adds at 21.
    addChild(panel, 36);
    panel->initMyBuyPropMenuWithTag(panelTag);
}
