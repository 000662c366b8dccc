/*
 * Builds the popup shown before a level, with its number, goals, stars, boosters and buttons. The
 * one process-wide layer is rebuilt each time it enters a scene: onEnter takes hold of the
 * touches, and initMyPopUp discards old content and reads the level's globals and the stored
 * counts. Play asks for a heart, sending the player to the store without one, then takes the popup
 * off and replaces the scene; close slides the background away first. Later steps find that
 * background through backgroundTag.
 */
#include "MyPopUp.h"

#include <cstdio>

#include "GameGlobals.h"
#include "GameTexts.h"
#include "HardLevels.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyBuyPropLayer.h"
#include "MyStoreLayer.h"
#include "MyReplayWatch.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "ReplayShelf.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
// One row per booster. The tag is also set on the menu item, which is how a tap finds its way back
// to the stored count named by key.
struct Booster {
    float x, y;  // fractions of the background
    const char* image;
    int tag;
    const char* key;
};
// Left to right on the popup, in the order they are built.
const Booster kBoosters[] = {
    {0.3f, 0.36f, "prop5.png", MyPopUp::kProp5Tag, "prop5KeyName"},
    {0.5f, 0.36f, "prop1.png", MyPopUp::kProp1Tag, "prop1KeyName"},
    {0.7f, 0.36f, "prop2.png", MyPopUp::kProp2Tag, "prop2KeyName"},
};

const char* countKeyOf(int tag) {
    for (const Booster& b : kBoosters)
        if (b.tag == tag) return b.key;
    // Null marks a tag that is no booster; buyMyProp stops on it.
    return nullptr;
}
}  // namespace

MyPopUp* MyPopUp::shareMyPopUp() {
    static MyPopUp* popup = [] {
        auto* p = new MyPopUp();
        const Size s = Director::getInstance()->getVisibleSize();
        // Fully transparent for now; initMyPopUp gives the layer its dim colour at each showing.
        p->initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
        return p;
    }();
    return popup;
}

// Claiming every touch, together with the swallowing set in onEnter, keeps taps from reaching the
// map below.
bool MyPopUp::onTouchBegan(Touch*) { return true; }

void MyPopUp::onTouchEnded(Touch*) {}

void MyPopUp::onEnter() {
    LayerColor::onEnter();
    // Leaves at most one listener, even if an earlier one was never taken off.
    removeTouchListener();
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    touchListener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    initMyPopUp();
}

void MyPopUp::onExit() {
    // Gone with its map (the scene was replaced): nothing may reach it any more.
    removeTouchListener();
    LayerColor::onExit();
}

void MyPopUp::removeTouchListener() {
    if (touchListener) Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
    // The reset makes a repeated call harmless: closing calls this directly and then once more
    // through onExit.
    touchListener.reset();
}

void MyPopUp::initMyPopUp() {
    // The boosters it offers are stored at first in one commit.
    PlayerState::OneCommit oneCommit;
    // Content left from a showing that ended with its scene, not through close or play.
    removeAllChildrenWithCleanup(true);

    // Dimmed enough that the map recedes behind the popup.
    setColor(MenuHelpers::kDimColor);
    setOpacity(MenuHelpers::kDimOpacity);
    visibleSize = Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);
    const float w = visibleSize.width, h = visibleSize.height;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("MyStore.plist");
    frames->addSpriteFramesWithFile("halo.plist", "halo.pvr.ccz");
    // Must be set before selectBoosterForBuyProp runs, which looks the background up by this tag.
    backgroundTag = kBackgroundTag;

    Sprite* bg = MenuHelpers::frameOrBlank("readyPlayBg.png", Size(w * 0.7f, w * 0.9f));
    // Starts wholly off the left side. On a screen 640 wide the background is scaled to 448 and
    // centred at -320, so its right edge lies at -96.
    bg->setPosition(-w * 0.5f, h * 0.5f);
    bg->setScale(0.7f * w / bg->getContentSize().width);
    addChild(bg, 0, backgroundTag);
    bg->runAction(MoveTo::create(1.0, Vec2(w * 0.5f, h * 0.5f)));
    // Unscaled measures, because everything placed on the background is scaled with it.
    const float bw = bg->getContentSize().width, bh = bg->getContentSize().height;

    if (LabelAtlas* level = MenuHelpers::numberLabel(MenuHelpers::number(MyLevelNum), "levelNum.png", 27, 48)) {
        level->setPosition(bw * 0.56f, bh * 0.85f);
        bg->addChild(level, 3, kLevelNumberTag);
    }

    MenuHelpers::menuOf(MenuHelpers::frameItem("play00.png", "play01.png", [this](Ref*) { Loading_MainGameLayer(); },
                                               Size(200, 80)),
                        bg, Vec2(bw * 0.5f, bh * 0.15f), 0);

    if (ReplayShelf::hasBestWin(MyLevelNum)) {
        // The best win kept for this level, to watch before playing it again.
        MenuHelpers::menuOf(MenuHelpers::frameItem("watch00.png", "watch01.png",
                                                   [this](Ref*) {
                                                       // The popup goes only when watching really began; on
                                                       // false it stays open.
                                                       if (MyReplayWatch::watchBestWin(MyLevelNum, MyReplayWatch::From::Popup))
                                                           removePopUpLayerFromParent();
                                                   },
                                                   Size(80, 80)),
                            bg, Vec2(bw * 0.85f, bh * 0.15f), 0);
    }

    MenuItemSprite* close =
        MenuHelpers::frameItem("close00.png", "close01.png", [this](Ref* item) { backToRight(item); }, Size(60, 60));
    // Taken before the touch area is widened, so the place in the corner follows the size of the
    // picture.
    const Size closeImage = close->getContentSize();
    close->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::widenTouchArea(close);
    MenuHelpers::menuOf(close, bg, Vec2(bw - closeImage.width, bh - closeImage.height), 0);

    const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
    int shown = 0;
    for (int g : goals)
        if (g > 0) ++shown;
    const float step = bw * 0.15f;
    // Centres the row of goals. With bw 600 the step is 90, so three goals stand at 210, 300 and
    // 390, and a single one at 300.
    const float firstX = bw * 0.5f - (shown - 1) * step / 2;
    int placed = 0;
    for (int k = 0; k < 5; ++k) {
        // Skipped goals do not advance placed, so the row has no gaps, while k still selects the
        // picture and the tag that belong to the goal.
        if (goals[k] <= 0) continue;
        PlayerState::KeyName<32> frame("smallMySp%d.png", k);
        Sprite* icon = MenuHelpers::frameOrBlank(frame, Size(48, 48));
        icon->setPosition(firstX + placed * step, bh * 0.55f);
        bg->addChild(icon, 3);
        // How many to collect, under the icon: the player plans the level here.
        // The wider cells of the booster counts: a four-digit goal is not squeezed.
        if (LabelAtlas* count = MenuHelpers::numberLabel(MenuHelpers::number(goals[k]), "propNumLable.png", 18, 26)) {
            // Anchored at its top middle, so the number hangs from the lower edge of the icon.
            count->setAnchorPoint(Vec2(0.5f, 1.0f));
            count->setPosition(icon->getPositionX(), bh * 0.55f - icon->getContentSize().height * 0.5f);
            // With bw 600 the limit is 81. Five digits of 18 make 90 and are scaled by 0.9; four
            // make 72 and keep their size.
            const float widest = step * 0.9f, width = count->getContentSize().width;
            if (width > widest) count->setScale(widest / width);
            bg->addChild(count, 3, kGoalCountTag + k);
        }
        ++placed;
    }

    selectBoosterForBuyProp();

    if (HardLevels::isHard(MyLevelNum)) {
        // Between the stars and the goals: this one is hard.
        Sprite* hard = MenuHelpers::frameOrBlank("hardLevel.png", Size(bw * 0.45f, 32));
        hard->setPosition(bw * 0.5f, bh * 0.675f);
        bg->addChild(hard, 3);
    }

    Sprite* strip = MenuHelpers::frameOrBlank("star_0.png", Size(bw * 0.6f, 40));
    strip->setPosition(bw * 0.5f, bh * 0.75f);
    bg->addChild(strip, 3);
    ProgressTimer* stars = ProgressTimer::create(Sprite::createWithSpriteFrameName("star_1.png"));
    stars->setType(ProgressTimer::Type::Bar);
    // Midpoint at the left and change along x only: the bar uncovers the filled stars from left to
    // right. It is drawn above the strip of empty ones.
    stars->setMidpoint(Vec2(0, 0.5f));
    stars->setBarChangeRate(Vec2(1, 0));
    stars->setPercentage(0);
    stars->setPosition(bw * 0.5f, bh * 0.75f);
    bg->addChild(stars, 6);
    PlayerState::KeyName<32> starKey("MyLevel%dStar", MyLevelNum);
    // -1 means no result is stored for this level, and the bar stays at 0.
    const float star = PlayerState::readFloat(starKey, -1.0f);
    if (star != -1.0f) stars->setPercentage(star);
}

void MyPopUp::selectBoosterForBuyProp() {
    Node* bg = getChildByTag(backgroundTag);
    if (!bg) return;
    const float bw = bg->getContentSize().width, bh = bg->getContentSize().height;
    for (const Booster& b : kBoosters) {
        MenuItemSprite* item = MenuItemSprite::create(MenuHelpers::frameOrBlank(b.image, Size(90, 90)),
                                                      Sprite::createWithSpriteFrameName(b.image),
                                                      [this](Ref* sender) { buyMyProp(sender); });
        item->setTag(b.tag);
        // Every booster answers a tap: one to buy opens its panel, one in hand says what it does.
        MenuHelpers::menuOf(item, bg, Vec2(bw * b.x, bh * b.y), 3);

        PlayerState::KeyName<32> key(b.key);
        // A booster never stored before starts with one piece. A count used up to 0 exists as a
        // key, so it is not filled up again.
        if (!PlayerState::intKeyExists(key)) PlayerState::writeInt(key, 1);
        const int count = PlayerState::readInt(key);
        const float iw = item->getContentSize().width;
        if (count != 0) {
            Sprite* badge = MenuHelpers::frameOrBlank("PropNum.png", Size(36, 36));
            const Size bs = badge->getContentSize();
            badge->setScale(0.9f);
            // Sits in the lower right corner, its foot level with the item's and a tenth of its
            // width hanging over the side. For an item 90 wide and a badge of 36, the centre is at
            // 77.04 and 16.2.
            badge->setPosition(iw - bs.width * 0.4f * 0.9f, bs.height * 0.5f * 0.9f);
            item->addChild(badge, 6);
            if (LabelAtlas* n = MenuHelpers::numberLabel(MenuHelpers::number(count), "propNumLable.png", 18, 26)) {
                n->setAnchorPoint(Vec2(0.5f, 0.5f));
                n->setPosition(bs.width * 0.5f, bs.height * 0.5f);
                badge->addChild(n, 3);
            }
        } else {
            Sprite* buy = MenuHelpers::frameOrBlank("buyPropMenu1.png", Size(36, 36));
            const Size bs = buy->getContentSize();
            buy->setScale(0.7f);
            buy->setPosition(iw - bs.width * 0.4f * 0.7f, bs.height * 0.5f * 0.7f);
            item->addChild(buy, 6);
        }
    }
}

void MyPopUp::buyMyProp(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    const char* key = item ? countKeyOf(item->getTag()) : nullptr;
    if (!key) return;
    // The count is read afresh at the tap, so the choice between tip and purchase does not depend
    // on the badge drawn earlier.
    if (PlayerState::readInt(key) != 0) {
        showBoosterTip(item->getTag(), PlayerState::readInt(key));
        return;
    }
    MyBuyPropLayer* panel = MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("buyPropBg.png");
    if (!panel) return;
    panel->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    addChild(panel, 36);
    panel->initMyBuyPropWithTagInPopUpLayerAtBeganPlay(item->getTag());
}

void MyPopUp::showBoosterTip(int boosterTag, int count) {
    Node* bg = getChildByTag(backgroundTag);
    if (!bg) return;
    // A new tap replaces the tip still showing, and the time on screen starts over.
    if (Node* old = bg->getChildByTag(kTipTag)) old->removeFromParentAndCleanup(true);
    // The last case needs no test, because buyMyProp lets only the three booster tags through.
    const int prop = boosterTag == kProp5Tag ? 5 : boosterTag == kProp1Tag ? 1 : 2;
    MenuHelpers::needFrame("notePlate.png", "MyStore.plist");
    Sprite* plate = MenuHelpers::frameOrBlank("notePlate.png", Size(580, 100));
    const float bw = bg->getContentSize().width, bh = bg->getContentSize().height;
    const Size ps = plate->getContentSize();
    plate->setScale(bw * 0.92f / ps.width);
    plate->setPosition(bw * 0.5f, bh * 0.315f);  // over the boosters and their counts, for a moment
    bg->addChild(plate, 8, kTipTag);
    Label* label = Label::createWithSystemFont(PlayerTexts::boosterInHand(prop, count), GameTexts::font(), 24);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setHorizontalAlignment(Label::HAlign::Center);
    // Height 0 leaves the height open, so a long text wraps within the width.
    label->setDimensions(ps.width * 0.9f, 0);
    label->setPosition(ps.width * 0.5f, ps.height * 0.5f);
    plate->addChild(label);
    plate->runAction(Sequence::create({DelayTime::create(2.5), RemoveSelf::create()}));
}

void MyPopUp::Loading_MainGameLayer() {
    // The heart is only checked here, not taken. The store's callback enters this method again, so
    // the count is tested once more before the level starts.
    if (PlayerState::readInt("heartNumName") < 1) {
        // Once a heart is bought the player goes on into the level they asked for.
        MyStoreLayer::showStoreOn(this, 21)->buyHeartThen(1, [this] { Loading_MainGameLayer(); });
        return;
    }
    // The shared popup comes off its map before that map's scene is replaced.
    removePopUpLayerFromParent();
    Director::getInstance()->replaceScene(MainGame::createScene());
}

void MyPopUp::backToRight(Ref*) {
    Node* bg = getChildByTag(backgroundTag);
    if (!bg) return;
    // Slides out to the left, the side it came from. The listener stays until the sequence ends,
    // so the map takes no touches during that second.
    bg->runAction(Sequence::create({
        MoveTo::create(1.0, Vec2(-visibleSize.width * 0.5f, visibleSize.height * 0.5f)),
        CallFunc::create([this] { removePopUpLayerFromParent(); }),
    }));
}

void MyPopUp::removePopUpLayerFromParent() {
    // Holds a reference to the end of the method, so that leaving the parent cannot end the object
    // midway.
    RefPtr<MyPopUp> keep(this);
    removeTouchListener();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}
