/*
 * Draws the bar across the top of the screen that shows hearts, coins and diamonds from their
 * saved counts, with a countdown beside the hearts while fewer than five are left.
 * initMyLifeCornDiamond has to run first: it builds the bar and its labels, fills in missing saved
 * values and stops or restarts the heart timer. The display methods then change what that bar
 * shows, finding its parts by tag. Taps on the icons and plus buttons meet in one handler that
 * picks the store page, and buyLevelBarUseDiamond spends from the saved diamonds or opens the
 * store when they fall short.
 */
#include "MyLifeCornDiamond.h"

#include <algorithm>
#include <cstdio>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using MenuHelpers::frameItem;
using MenuHelpers::number;

namespace {
// Minutes, tens of seconds and units come as separate numbers: 29, 5, 9 gives "29:59". With units
// at -1, as in 12, 3, -1, the clamp gives "12:30" where the bare number would print "12:3-1".
std::string countDownText(int minutes, int tens, int units) {
    char text[32] = {};
    // Between ticks the stored units may rest at -1, borrowed by the next tick: that is still :x0.
    std::snprintf(text, sizeof text, "%d:%d%d", minutes, tens, std::clamp(units, 0, 9));
    return text;
}

// The countdown, coins and diamonds stand on their slots from the left end, so
// that a long number grows toward its plus button instead of over its icon,
// and shrinks to keep clear of that button.
constexpr float kCountScale = 1.2f;
// Measured in the bar's own units, before the bar is scaled to the screen.
constexpr float kPlusGap = 6.f;

// Where a pair's plus button begins, in the bar's space.
float plusLeftEdge(Menu* pair) {
    if (!pair || pair->getChildren().size() < 2) return 0;
    // The plus is the last child because the menus are created with the icon first; swapping the
    // two would measure from the icon instead.
    Node* plus = pair->getChildren().back();
    // Adding the two positions is enough because the menu is a direct child of the bar; half the
    // width leads from the button's centre to its left edge.
    return pair->getPositionX() + plus->getPositionX() - plus->getContentSize().width * 0.5f;
}

// Anchors the label at its left middle and fits it to the room between x and the plus button. With
// the button's edge at 200 and x at 120, the gap of 6 leaves 74 units for the digits.
void standOnSlot(LabelAtlas* label, float x, float y, Menu* pair, float scale) {
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->setPosition(x, y);
    MenuHelpers::fitNumber(label, plusLeftEdge(pair) - kPlusGap - x, scale);
}
}  // namespace

// The layer is created and initialised once, on the first call. Its bar comes later, from
// initMyLifeCornDiamond, so methods that touch the bar test for it first.
MyLifeCornDiamond* MyLifeCornDiamond::sharedMyLifeCornDiamond() {
    static MyLifeCornDiamond* layer = [] {
        auto* l = new MyLifeCornDiamond();
        l->init();
        return l;
    }();
    return layer;
}

bool MyLifeCornDiamond::isKeyExist(char* key) { return PlayerState::intKeyExists(key); }

void MyLifeCornDiamond::change_SaveKey(char* key, int value) { PlayerState::writeInt(key, value); }

// Needs the bar in place, since both the padding and the parent come from it. Keep the icon before
// the plus: plusLeftEdge relies on that order.
Menu* MyLifeCornDiamond::pairMenu(MenuItem* icon, MenuItem* plus, float x, float y, int tag) {
    Menu* menu = Menu::create({icon, plus});
    menu->alignItemsHorizontallyWithPadding(bar->getContentSize().width * 0.12f);
    menu->setPosition(x, y);
    bar->addChild(menu, 3, tag);
    return menu;
}

void MyLifeCornDiamond::initMyLifeCornDiamond() {
    visibleSize = Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width, h = visibleSize.height;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("MyStore.plist");

    // The bar of an earlier map visit goes: the new one covers it completely, and
    // keeping every old one would grow with each visit. So does a store left on it.
    MyStoreLayer* store = MyStoreLayer::sharedMyStoreLayer();
    if (store->getParent() == this) store->removeStore();
    // The labels are children of the old bar, so the pointers are cleared before it goes. Should a
    // label then fail to be made, its pointer stays null and later code skips it.
    heartLable = cornLable = diamondLable = nullptr;
    if (bar) bar->removeFromParentAndCleanup(true);
    bar = MenuHelpers::frameOrBlank("BuyMenuBg.png", Size(w, w * 0.15f));
    // Stretches the bar to the screen's width: a 640 wide image on a 960 wide screen gets a scale
    // of 1.5.
    const float s = w / bar->getContentSize().width;
    bar->setScale(s);
    bar->setPosition(w * 0.5f, h - bar->getContentSize().height * 0.5f * s);
    addChild(bar.get(), 16);
    // Unscaled size on purpose: children inherit the bar's scale, so their positions are fractions
    // of its own width and height.
    const float bw = bar->getContentSize().width, bh = bar->getContentSize().height;

    // All six items share this handler, so the tag given to each one is what tells them apart.
    auto buy = [this](Ref* item) { buyLifeCornDiamond(item); };
    auto tagged = [](MenuItem* item, int tag) {
        item->setTag(tag);
        return item;
    };

    Menu* hearts = Menu::create({tagged(frameItem("heart00.png", "heart01.png", buy), kHeartItemTag),
                                 tagged(frameItem("add00.png", "add01.png", buy), kHeartAddTag)});
    hearts->alignItemsHorizontallyWithPadding(bw * 0.12f);
    hearts->setPosition(bw * 0.16f, bh * 0.6f);
    bar->addChild(hearts, 3);

    PlayerState::KeyName<32> heartKey("heartNumName");
    int heartCount = 5;
    if (!isKeyExist(heartKey)) {
        change_SaveKey(heartKey, 5);
    } else {
        heartCount = PlayerState::readInt(heartKey);
    }
    heartLable = MenuHelpers::numberLabel("0", "HerCorDiaNum.png", 16, 25);
    if (heartLable) {
        heartLable->setPosition(bw * 0.07f, bh * 0.415f);
        heartLable->setString(number(heartCount));
        heartLable->setScale(1.2f);
        bar->addChild(heartLable, 6, kHeartLabelTag);
    }

    // With full hearts the timer stops and the saved countdown goes back to 29:59, so that the
    // next lost heart starts from a whole interval rather than from what was left of the last one.
    if (heartCount == 5) {
        addFullIcon();
        removeCountDownIcon();
        MyGoalSchedule::stop();
        PlayerState::writeInt("minitStrKey", 29);
        PlayerState::writeInt("second1StrKey", 5);
        PlayerState::writeInt("second2StrKey", 9);
    }
    if (PlayerState::readInt(heartKey) < 5) {
        // A countdown never saved yet starts where the heart timer starts it: 29:59.
        const int minutes = PlayerState::readInt("minitStrKey", 29);
        const int tens = PlayerState::readInt("second1StrKey", 5);
        const int units = PlayerState::readInt("second2StrKey", 9);
        if (LabelAtlas* countDown = MenuHelpers::numberLabel(countDownText(minutes, tens, units), "countDown.png", 16, 25)) {
            // Beside the heart and its count, not over them.
            standOnSlot(countDown, bw * 0.12f, bh * 0.41f, hearts, 1.f);
            bar->addChild(countDown, 3, kCountDownTag);
        }
        removeFullIcon();
        // Stopped before it is started, so that a timer still running from an earlier visit does
        // not carry on under the new one.
        MyGoalSchedule::stop();
        MyGoalSchedule::start(1.0f, 0.0f);
    }

    Menu* corn = pairMenu(tagged(frameItem("corn.png", "corn.png", buy), kCornItemTag),
                          tagged(frameItem("add00.png", "add01.png", buy), kCornAddTag), bw * 0.44f, bh * 0.6f,
                          kCornMenuTag);
    PlayerState::KeyName<32> cornKey("cornNumName");
    // A player with no saved count starts with 500 coins; an existing count, even 0, is kept.
    if (!isKeyExist(cornKey)) change_SaveKey(cornKey, 500);
    cornLable = MenuHelpers::numberLabel("0", "HerCorDiaNum.png", 16, 25);
    if (cornLable) {
        // The text is set before the label is placed, because the fitting depends on how wide the
        // digits are.
        cornLable->setString(number(PlayerState::readInt(cornKey)));
        standOnSlot(cornLable, bw * 0.39f, bh * 0.41f, corn, kCountScale);
        bar->addChild(cornLable, 3, kCornLabelTag);
    }

    Menu* diamonds = pairMenu(tagged(frameItem("diamond.png", "diamond.png", buy), kDiamondItemTag),
                              tagged(frameItem("add00.png", "add01.png", buy), kDiamondAddTag), bw * 0.74f,
                              bh * 0.6f, kDiamondMenuTag);
    PlayerState::KeyName<32> diamondKey("diamondNumName");
    if (!isKeyExist(diamondKey)) change_SaveKey(diamondKey, 30);
    diamondLable = MenuHelpers::numberLabel("0", "HerCorDiaNum.png", 16, 25);
    if (diamondLable) {
        diamondLable->setString(number(PlayerState::readInt(diamondKey)));
        standOnSlot(diamondLable, bw * 0.71f, bh * 0.41f, diamonds, kCountScale);
        bar->addChild(diamondLable, 3, kDiamondLabelTag);
    }

    // The store, the panels and the dialogs set these labels directly: a count
    // that grows a digit is fitted to its slot again at the next frame.
    schedule(
        [this, hearts, corn, diamonds](float) {
            const float bw = bar ? bar->getContentSize().width : 0, bh = bar ? bar->getContentSize().height : 0;
            // Looked up by tag at each frame rather than captured, since removeCountDownIcon may
            // have taken the label away in the meantime.
            if (auto* countDown = bar ? dynamic_cast<LabelAtlas*>(bar->getChildByTag(kCountDownTag)) : nullptr)
                standOnSlot(countDown, bw * 0.12f, bh * 0.41f, hearts, 1.f);
            if (cornLable) standOnSlot(cornLable, bw * 0.39f, bh * 0.41f, corn, kCountScale);
            if (diamondLable) standOnSlot(diamondLable, bw * 0.71f, bh * 0.41f, diamonds, kCountScale);
        },
        0.f, "fitCounts");
}

void MyLifeCornDiamond::addFullIcon() {
    // An icon already on the bar is kept, so repeated calls do not stack copies.
    if (!bar || bar->getChildByTag(kFullIconTag)) return;
    const float bw = bar->getContentSize().width, bh = bar->getContentSize().height;
    Sprite* full = MenuHelpers::frameOrBlank("full.png", Size(bh * 0.5f, bh * 0.5f));
    full->setPosition(bw * 0.17f, bh * 0.55f);
    bar->addChild(full, 3, kFullIconTag);
}

void MyLifeCornDiamond::removeFullIcon() {
    if (bar && bar->getChildByTag(kFullIconTag)) bar->removeChildByTag(kFullIconTag);
}

// Takes away the label only; the timer is stopped separately, and countDownHeartNum does nothing
// once the label is gone.
void MyLifeCornDiamond::removeCountDownIcon() {
    if (bar && bar->getChildByTag(kCountDownTag)) bar->removeChildByTag(kCountDownTag);
}

void MyLifeCornDiamond::displayHeartNum(int hearts) {
    // A count above five is ignored and the label keeps its last number. The saved count is not
    // touched here.
    if (!bar || hearts > 5) return;
    if (auto* label = dynamic_cast<LabelAtlas*>(bar->getChildByTag(kHeartLabelTag))) label->setString(number(hearts));
}

void MyLifeCornDiamond::countDownHeartNum(int minutes, int tens, int units) {
    if (!bar) return;
    if (auto* label = dynamic_cast<LabelAtlas*>(bar->getChildByTag(kCountDownTag)))
        label->setString(countDownText(minutes, tens, units));
}

void MyLifeCornDiamond::buyLifeCornDiamond(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    // The store goes up before the tag is looked at; each case then either turns it to a page or
    // takes it down again.
    MyStoreLayer* store = MyStoreLayer::showStoreOn(this, kStoreZ);
    switch (item->getTag()) {
        case kHeartItemTag:
        case kHeartAddTag:
            if (PlayerState::readInt("heartNumName") <= 4) {
                store->buyHeart(1);
            } else {
                store->removeStore();  // full hearts: there is nothing to buy
            }
            break;
        case kCornItemTag:
        case kCornAddTag:
            store->buyCorn();
            break;
        case kDiamondItemTag:
        case kDiamondAddTag:
            store->buyDiamond();
            break;
        default:
            store->removeStore();
            break;
    }
}

// Returns true only when the price was paid. With 30 diamonds, a price of 12 saves 18 and a price
// of 30 saves 0, both true; a price of 40 saves nothing, opens the store for the missing 10 and
// returns false.
bool MyLifeCornDiamond::buyLevelBarUseDiamond(int price) {
    PlayerState::KeyName<32> key("diamondNumName");
    // Without a saved count the purchase is refused and the store stays closed;
    // initMyLifeCornDiamond is what writes the first 30.
    if (!isKeyExist(key)) {
        debug("buyLevelBarUseDiamond: no diamonds stored");
        return false;
    }
    const int left = PlayerState::readInt(key) - price;
    if (left >= 0) {
        debug("buyLevelBarUseDiamond: paid");
        if (diamondLable) diamondLable->setString(number(left));
        change_SaveKey(key, left);
        return true;
    }
    debug("buyLevelBarUseDiamond: too few diamonds");
    // left is below zero here, so its negation is the number of diamonds missing.
    MyStoreLayer::showStoreOn(this, kStoreZ)->buyDiamond(PlayerTexts::shortOfDiamonds(-left, PlayerTexts::ShortFor::Gate));
    return false;
}

// Decides by the saved heart count, not by the label: one heart or more replaces the running scene
// with MainGame's, none with MyLevel's.
void MyLifeCornDiamond::reLoadingMainGameLayerWhenBuyHeartDone() {
    if (PlayerState::readInt("heartNumName") > 0) {
        Director::getInstance()->replaceScene(MainGame::createScene());
    } else {
        Director::getInstance()->replaceScene(MyLevel::createScene());
    }
}
