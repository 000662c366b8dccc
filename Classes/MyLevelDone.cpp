/*
 * Shows the dialogs that end a level, on one shared layer: the win, the offer of more moves, and
 * the retry after a loss. Each dialog is a child found again by its tag, and its buttons start a
 * slide whose last steps change the scene or the next dialog. Out of moves leads to buyMovesNum,
 * which hands play back to the board, or through a question to giveUpLevel, which takes a heart
 * and opens the retry dialog. Level number, goals and moves left are globals shared with the play
 * scene, while coins and hearts are read from PlayerState when needed.
 */
#include "MyLevelDone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "GameGlobals.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyLifeCornDiamond.h"
#include "MyOptions.h"
#include "MyStoreLayer.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "MyReplayWatch.h"
#include "ReplayPlayer.h"
#include "PlayerTexts.h"
#include "ReplayRecorder.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
// f must take exactly one int. Text beyond 31 characters is cut off, which the short numbers and
// frame names used here do not reach.
std::string format(const char* f, int v) {
    char text[32] = {};
    std::snprintf(text, sizeof text, f, v);
    return text;
}

// Without its picture file the label becomes an empty node of the size the digits would have had.
// Code that sets text later must therefore test for LabelAtlas, as displayPercent does.
Node* atlas(const std::string& text, const char* file, int w, int h, int first) {
    if (LabelAtlas* l = LabelAtlas::create(text, file, w, h, first)) return l;
    Node* n = Node::create();  // the layout stays, without its digits
    n->setContentSize(Size(static_cast<float>(w * text.size()), static_cast<float>(h)));
    return n;
}

// Reads the globals afresh at each call; k must be 0..4.
int goalOf(int k) {
    const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
    return goals[k];
}

const Vec2 kOffScreen(0.5f, 1.5f);  // as fractions of the visible size
}  // namespace

// Created at first use and not autoreleased, so the reference from new keeps the layer alive while
// it has no parent. That is what lets it be taken off one scene and put on another.
MyLevelDone* MyLevelDone::sharedMyLevelDone() {
    static MyLevelDone* layer = [] {
        auto* l = new MyLevelDone();
        l->initWithColor(Color4B(0, 0, 0, 0), Director::getInstance()->getVisibleSize().width,
                         Director::getInstance()->getVisibleSize().height);
        return l;
    }();
    return layer;
}

// Runs each time the layer is put on a scene, so size, dimming and touch hold are set up anew.
// onExit gives the touch hold back.
void MyLevelDone::onEnter() {
    LayerColor::onEnter();
    visibleSize = Director::getInstance()->getVisibleSize();
    setContentSize(visibleSize);
    // The level behind a result recedes.
    setColor(MenuHelpers::kDimColor);
    setOpacity(MenuHelpers::kDimOpacity);
    dialogListener = MenuHelpers::holdTouches(this);
}

void MyLevelDone::onExit() {
    if (dialogListener) Director::getInstance()->getEventDispatcher()->removeEventListener(dialogListener.get());
    // Cleared so that the layer keeps no listener of a scene it has left.
    dialogListener.reset();
    LayerColor::onExit();
}

// Returns at once while the dialog is still sliding from start to the middle of the screen.
// Callers place children in the dialog's own unscaled size, and the scale carries them along.
Sprite* MyLevelDone::makeDialog(const char* frame, Vec2 start, int z, int tag) {
    Sprite* dialog = Sprite::createWithSpriteFrameName(frame);
    if (!dialog) {
        // A blank of 600 by 800 stands in for a missing picture, so the division below has a real
        // width and the buttons still have room.
        dialog = Sprite::create();
        dialog->setContentSize(Size(600, 800));
    }
    // The art is drawn this size (see assetgen), so the dialog and everything on it
    // stand at their own size.
    dialog->setScale(visibleSize.width * 0.8f / dialog->getContentSize().width);
    dialog->setPosition(start);
    addChild(dialog, z, tag);
    dialog->runAction(MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)));
    return dialog;
}

// Returns the item, not the menu around it, so that callers can hang a price on it or give it a
// Back role.
Node* MyLevelDone::addButton(Node* parent, const char* normal, const char* selected, Vec2 centre, int z, bool wide,
                             std::function<void()> onPress) {
    Sprite* n = Sprite::createWithSpriteFrameName(normal);
    if (!n) {
        // Without its picture the button still has a size and can be pressed.
        n = Sprite::create();
        n->setContentSize(Size(120, 60));
    }
    Sprite* s = Sprite::createWithSpriteFrameName(selected);
    auto* item = MenuItemSprite::create(n, s, [onPress](Ref*) { onPress(); });
    const Size image = n->getContentSize();
    if (wide) {
        // Three times the picture, with the picture in the middle of its wider touch area.
        item->setContentSize(Size(image.width * 3, image.height * 3));
        n->setPosition(image.width, image.height);
        if (s) s->setPosition(image.width, image.height);
        // A third of the tripled size is one picture. A 60 by 60 picture makes an item of 180 by
        // 180, and the centre (600, 800) becomes (540, 740), which brings a button given the
        // dialog's corner back inside it.
        centre = Vec2(centre.x - item->getContentSize().width / 3, centre.y - item->getContentSize().height / 3);
    }
    Menu* menu = Menu::create({item});
    menu->setPosition(centre);
    parent->addChild(menu, z);
    return item;
}

// ---- win ----------------------------------------------------------------------

void MyLevelDone::initMyLevelDone(int score, int reward, float progress) {
    // Builds the win dialog, pays the reward and starts the count of the percent. The reward is
    // added on each call, so call it once for a win. The size is read here as well as in onEnter,
    // so it holds even if the layer has not been shown yet.
    visibleSize = Director::getInstance()->getVisibleSize();
    Sprite* dialog = makeDialog("LevelPassBg.png", Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f), 3, kWinTag);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;

    // Again and Next side by side about the dialog's middle; with the watch
    // button beside them the three stand together about it, none over another.
    const bool offerWatch = !ReplayPlayer::active();
    addButton(dialog, "reset00.png", "reset01.png", Vec2(w * (offerWatch ? 0.26f : 0.31f), h * 0.165f), 3, false,
              [this] { moveBack_reset(); });
    addButton(dialog, "next00.png", "next01.png", Vec2(w * (offerWatch ? 0.57f : 0.69f), h * 0.165f), 3, false,
              [this] { moveBack_intoNext(); });
    addButton(dialog, "close00.png", "close01.png", Vec2(w, h), 3, true, [this] { closePopLevelBg(); })
        ->setBackRole(Node::BackRole::ClosesDialog);
    // Watch the best win of the level again: this one, once it is kept, if none beats it.
    // (Not in a replay's own win: nothing in it is pressed but by its recording.)
    if (offerWatch)
        addButton(dialog, "watch00.png", "watch01.png", Vec2(w * 0.81f, h * 0.165f), 3, false, [] {
            ReplayRecorder::playLeft(nullptr);
            MyReplayWatch::watchBestWin(MyLevelNum, MyReplayWatch::From::WinDialog);
        });

    Node* level = atlas(format("%d", MyLevelNum), "levelNum.png", 27, 48, '0');
    level->setPosition(w * 0.56f, h * 0.85f);
    dialog->addChild(level, 3);

    debug("score=%d,reward=%d,percentStar=%f\n", score, reward, progress);
    ReplayRecorder::playEnded(Replay::Outcome::Won, progress);
    ReplayPlayer::playEnded();

    Node* rewardLabel = atlas(format("%d", reward), "MyScore.png", 18, 31, '0');
    rewardLabel->setPosition(w * 0.5f, h * 0.38f);
    dialog->addChild(rewardLabel, 3);
    // The new total is stored and shown now, not when the dialog closes, so it does not matter
    // which button the player leaves by.
    const int coins = PlayerState::addClamped(PlayerState::readInt("cornNumName"), reward);
    PlayerState::writeInt("cornNumName", coins);
    if (cornLable) cornLable->setString(format("%d", coins));

    // displayPercentStar counts from the second value up to the first, so both are set before it
    // is scheduled.
    targetProgress = progress;
    shownProgress = 0;

    // Digits and percent sign come from two pictures, one starting at '0' and one at '%'. Both
    // labels get the same text at the same spot and together form the line, so a new text must go
    // to both.
    Node* digits = atlas(GameTexts::percent(0), "percent.png", 41, 73, '0');
    digits->setPosition(w * 0.3f, h * 0.5f);
    dialog->addChild(digits, 3, kPercentTag);
    Node* sign = atlas(GameTexts::percent(0), "percent1.png", 41, 73, '%');
    sign->setPosition(w * 0.3f, h * 0.5f);
    dialog->addChild(sign, 3, kPercentSignTag);

    Node* scoreLabel = atlas(format("%d", score), "MyScore.png", 18, 31, '0');
    scoreLabel->setPosition(w * 0.5f, h * 0.27f);
    dialog->addChild(scoreLabel, 3);

    if (Sprite* back = Sprite::createWithSpriteFrameName("LevelPassPer01.png")) {
        back->setPosition(w * 0.5f, h * 0.75f);
        dialog->addChild(back, 3);
    }
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("LevelPassPer00.png"));
    bar->setType(ProgressTimer::Type::Bar);
    // The midpoint at the left edge and a change rate in x alone make the bar grow from left to
    // right at full height.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    bar->setPosition(w * 0.5f, h * 0.75f);
    dialog->addChild(bar, 3, kBarTag);

    // The interval is far shorter than a frame, so the count climbs as fast as the scheduler calls
    // it.
    schedule([this](float dt) { displayPercentStar(dt); }, 0.001f, "displayPercentStar");
    celebrate(dialog, progress);
}

// Clears the layer whatever it shows. Cleanup also drops the running slides, so none of their
// callbacks fires later. The reference is held because the layer goes on working after it has left
// its parent.
void MyLevelDone::forgetDialogs() {
    RefPtr<MyLevelDone> keep(this);
    if (getParent()) removeFromParentAndCleanup(true);
    removeAllChildrenWithCleanup(true);
}

int MyLevelDone::starsForProgress(float p) {
    const int stars = static_cast<int>(std::floor(static_cast<double>(p) * 3.3 / 100.0 + 1e-4));
    return std::clamp(stars, 1, 3);
}

// Puts out three empty places, then lets the earned stars pop in one after another, each with its
// sound.
void MyLevelDone::celebrate(Sprite* dialog, float progress) {
    MyOptions::playMusic(kLevelWinSound);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;
    const int stars = starsForProgress(progress);
    for (int k = 0; k < 3; ++k) {
        // The places stand at 0.3, 0.5 and 0.7 of the dialog's width.
        const Vec2 at(w * (0.5f + 0.2f * (k - 1)), h * 0.625f);
        if (Sprite* place = Sprite::createWithSpriteFrameName("winStarPlace.png")) {
            place->setPosition(at);
            dialog->addChild(place, 3, kStarPlaceTag + k);
        }
        if (k >= stars) continue;
        Sprite* star = Sprite::createWithSpriteFrameName("winStar.png");
        if (!star) continue;
        star->setPosition(at);
        // Starts invisible; the steps below grow it to 1.3 and settle it at 1 after its delay.
        star->setScale(0.f);
        dialog->addChild(star, 4, kWonStarTag + k);
        // Only the last earned star sets off the burst: with 2 stars that is k = 1.
        const bool last = k == stars - 1;
        star->runAction(Sequence::create({
            DelayTime::create(kFirstStarDelay + kStarInterval * k),
            CallFunc::create([] { MyOptions::playMusic(kStarPopSound); }),
            ScaleTo::create(0.18, 1.3f),
            ScaleTo::create(0.12, 1.0f),
            CallFunc::create([dialog, last, w, h] {
                if (!last) return;
                // The burst over the stars once the last one is in.
                ParticleSystem* burst = ParticleSystem::create("winBurst.plist");
                if (!burst) return;
                burst->setBlendMode(BlendMode::Additive);
                burst->setPosition(w * 0.5f, h * 0.625f);
                burst->setAutoRemoveOnFinish(true);
                dialog->addChild(burst, 5);
            }),
        }));
    }
}

// Moves the bar and the number on by one per call. The timer belongs to the layer, not to the
// dialog, so the dialog is looked up each time and a call after it has gone does nothing.
void MyLevelDone::displayPercentStar(float dt) {
    if (shownProgress >= targetProgress) return;
    Node* dialog = getChildByTag(kWinTag);
    auto* bar = dialog ? dynamic_cast<ProgressTimer*>(dialog->getChildByTag(kBarTag)) : nullptr;
    if (!bar) return;
    bar->setPercentage(shownProgress);
    shownProgress += 1;
    displayPercent(dt);
}

void MyLevelDone::displayPercent(float) {
    Node* dialog = getChildByTag(kWinTag);
    if (!dialog) return;
    // The number runs to about 330 while the bar runs to 100: 31 shows as 102 and 91 as 300, which
    // is the value where starsForProgress gives the third star.
    const int percent = static_cast<int>(std::trunc(static_cast<double>(shownProgress) * 3.3));
    const std::string text = GameTexts::percent(percent);
    for (int tag : {kPercentTag, kPercentSignTag})
        if (auto* l = dynamic_cast<LabelAtlas*>(dialog->getChildByTag(tag))) l->setString(text);
}

// The dialog dips a little, leaves upwards and then starts the level again. Its removal has to
// stay the last step, because it ends the sequence that is running on the dialog.
void MyLevelDone::moveBack_reset() {
    Node* dialog = getChildByTag(kWinTag);
    if (!dialog) return;
    dialog->runAction(Sequence::create({
        MoveTo::create(0.3, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.4f)),
        MoveTo::create(0.5, Vec2(visibleSize.width * kOffScreen.x, visibleSize.height * kOffScreen.y)),
        CallFunc::create([this] { resetPlayThisLevel(); }),
        CallFunc::create([this] { removeLevelDoneBg(); }),
    }));
}

// Same course as moveBack_reset with a slower dip, ending in intoNextLevel.
void MyLevelDone::moveBack_intoNext() {
    Node* dialog = getChildByTag(kWinTag);
    if (!dialog) return;
    dialog->runAction(Sequence::create({
        MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.4f)),
        MoveTo::create(0.5, Vec2(visibleSize.width * kOffScreen.x, visibleSize.height * kOffScreen.y)),
        CallFunc::create([this] { intoNextLevel(); }),
        CallFunc::create([this] { removeLevelDoneBg(); }),
    }));
}

void MyLevelDone::showMap() { Director::getInstance()->replaceScene(MyLevel::createScene()); }

// Serves the close button of both the win and the retry dialog, so it removes either one; a tag
// that is not there is skipped.
void MyLevelDone::closePopLevelBg() {
    showMap();
    removeLevelFail();
    removeLevelDoneBg();
}

// Needs at least one heart but takes none: a heart is lost in lifeNumReduceOne. With none left the
// store opens on this layer, where it stays when the caller then removes its own dialog.
void MyLevelDone::resetPlayThisLevel() {
    if (PlayerState::readInt("heartNumName") >= 1) {
        Director::getInstance()->replaceScene(MainGame::createScene());
    } else {
        openStoreHeartPage(12);
    }
}

// After a level with a bar the map is shown, because the way on has to be bought there. From 18
// MyLevelNum becomes 19 and is played at once; from 19 the map comes and MyLevelNum stays.
void MyLevelDone::intoNextLevel() {
    const int n = MyLevelNum;
    if (n == 19 || n == 39 || n == 59 || n == 79 || n == 99 || n == 119) {
        showMap();
        return;
    }
    MyLevelNum = n + 1;
    // 114 is the last level, so its successor 115 leads to the map.
    if (MyLevelNum > 114) {
        showMap();
    } else {
        Director::getInstance()->replaceScene(MainGame::createScene());
    }
}

// Does nothing when no dialog has this tag. The children go first, while the dialog is still held
// by the layer.
void MyLevelDone::removeDialog(int tag) {
    if (Node* dialog = getChildByTag(tag)) {
        dialog->removeAllChildrenWithCleanup(true);
        dialog->removeFromParentAndCleanup(true);
    }
}

void MyLevelDone::removeLevelDoneBg() { removeDialog(kWinTag); }

void MyLevelDone::removeLevelFail() { removeDialog(kRetryTag); }

// ---- out of moves -----------------------------------------------------------------

void MyLevelDone::levelFailedSinceNoMoreMoves(int c0, int c1, int c2, int c3, int c4, MyTileMap* forBoard) {
    // Offers more moves once the player has run out. c0 to c4 are the pieces collected so far, in
    // the order of MySpGoal0 to MySpGoal4; they are only passed along, from here through the
    // question to the retry dialog.
    visibleSize = Director::getInstance()->getVisibleSize();
    MyOptions::playMusic(kLevelLoseSound);
    Sprite* dialog =
        makeDialog("buyMovesBg.png", Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f), 12, kBuyMovesTag);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;

    // Kept apart from dialogListener, as it belongs to this dialog: both ways out of it, buying
    // and giving up, remove it by hand.
    buyMovesListener = MenuHelpers::holdTouches(dialog);

    initMyLevelFailed(dialog, 0.7f, c0, c1, c2, c3, c4);
    // The offer to play on comes first, under its question; giving up, below it,
    // asks before it costs a heart (and so does Back).
    addButton(dialog, "giveup00.png", "giveup01.png", Vec2(w * 0.5f, h * kGiveUpRow), 3, false,
              [this, c0, c1, c2, c3, c4] { askToGiveUpLevel(c0, c1, c2, c3, c4); })
        ->setBackRole(Node::BackRole::ClosesDialog);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Loaded before the button is made, which would otherwise fall back to a blank.
    if (!frames->hasSpriteFrame("propUseCornBuy0.png") || !frames->hasSpriteFrame("propUseCornBuy1.png"))
        frames->addSpriteFramesWithFile("MyStore.plist");
    Node* buy = addButton(dialog, "propUseCornBuy0.png", "propUseCornBuy1.png", Vec2(w * 0.5f, h * kBuyMovesRow), 3,
                          false, [this] { buyMovesNum(); });

    MyTileMap::checkSpriteFrameIsExistOrNot("prop50.png", "MainGame.plist", "MainGame.pvr.ccz");
    if (Sprite* icon = Sprite::createWithSpriteFrameName("prop50.png")) {
        icon->setScale(0.8f);  // its "+5" stays readable
        icon->setPosition(w * 0.5f - buy->getContentSize().width * 0.66f, h * kBuyMovesRow);
        dialog->addChild(icon, 6);
    }
    if (LabelAtlas* price = MenuHelpers::priceTag(kMovesPrice)) {
        price->setPosition(buy->getContentSize().width * 0.25f, buy->getContentSize().height * 0.2f);
        buy->addChild(price, 6);
    }

    // Kept for buyMovesNum, which wakes the board after the purchase. It is a plain pointer, so
    // the board has to outlive this dialog.
    board = forBoard;
}

// Draws one column per goal that is asked for, at rowHeight of the dialog's height. The offer and
// the retry dialog share it with different rows.
void MyLevelDone::initMyLevelFailed(Sprite* dialog, float rowHeight, int c0, int c1, int c2, int c3, int c4) {
    const int collected[5] = {c0, c1, c2, c3, c4};
    int g = 0;
    for (int k = 0; k < 5; ++k) g += goalOf(k) > 0;
    // The first column's place by number of goals, so that the row stays about centred at steps of
    // 0.15. Three goals stand at 0.36, 0.51 and 0.66, five run from 0.22 to 0.82. Entry 0 is never
    // drawn from, as without goals the loop below skips every column.
    const float firsts[6] = {0.f, 0.5f, 0.43f, 0.36f, 0.29f, 0.22f};
    float x = firsts[g];
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;
    for (int k = 0; k < 5; ++k) {
        if (goalOf(k) <= 0) continue;
        displayMySp_Num(format("MySprite%d_0.png", k).c_str(), dialog, Vec2(w * x, h * rowHeight), collected[k],
                        goalOf(k));
        x += 0.15f;
    }
}

// One column from top to bottom: the piece, the count 8 % of the dialog's height below it, and the
// box with its mark 14 % below. A goal of 20 with 13 collected reads "20/13" in red under a fail
// mark.
void MyLevelDone::displayMySp_Num(const char* frame, Sprite* dialog, Vec2 position, int collected, int goal) {
    const float h = dialog->getContentSize().height;
    if (Sprite* piece = Sprite::createWithSpriteFrameName(frame)) {
        piece->setPosition(position);
        dialog->addChild(piece, 6);
    }
    Sprite* box = Sprite::createWithSpriteFrameName("Goal.png");
    // An empty sprite keeps the mark's parent in place when the picture is missing.
    if (!box) box = Sprite::create();
    box->setPosition(position - Vec2(0, h * 0.14f));
    dialog->addChild(box, 3);
    const bool done = collected >= goal;
    if (Sprite* mark = Sprite::createWithSpriteFrameName(done ? "GoalDone.png" : "GoalFail.png")) {
        mark->setPosition(box->getContentSize().width * 0.5f, box->getContentSize().height * 0.5f);
        box->addChild(mark);
    }
    char text[32] = {};
    // Goal first, as the play screen's goal slots read.
    std::snprintf(text, sizeof text, "%d/%d", goal, collected);
    Label* label = Label::createWithSystemFont(text, GameTexts::font(), 24);
    label->setHorizontalAlignment(Label::HAlign::Center);
    // Dark enough to read on the parchment.
    label->setTextColor(done ? Color4B(20, 130, 20, 255) : Color4B(200, 20, 10, 255));
    label->setPosition(position - Vec2(0, h * 0.08f));
    dialog->addChild(label, 6);
}

// With enough coins the moves are granted and play goes on; one coin short opens the store's coin
// page instead, and the dialog stays beneath it for another try.
void MyLevelDone::buyMovesNum() {
    Node* dialog = getChildByTag(kBuyMovesTag);
    if (!dialog) return;
    // Moves cost what the button shows: 600 coins (no hidden diamond charge).
    const int coins = PlayerState::readInt("cornNumName");
    if (coins >= kMovesPrice) {
        // The callback holds its own reference, so the dialog is still there when it is taken down
        // after the slide.
        RefPtr<Sprite> keep(static_cast<Sprite*>(dialog));
        dialog->runAction(Sequence::create({
            MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
            CallFunc::create([this, keep] { removeBuyMovesNumAndThisLayer(keep.get()); }),
        }));
        // Coins, moves and board change now, while the dialog is still sliding out.
        PlayerState::writeInt("cornNumName", coins - kMovesPrice);
        if (cornLable) cornLable->setString(format("%d", coins - kMovesPrice));
        MovesNum = PlayerState::addClamped(MovesNum, 6);
        if (board) {
            // The board shows the moves from the global, so MovesNum is raised before this block.
            board->levelActive = true;
            board->displayMyMovesNum();
        }
    } else {
        openStoreCoinPage(64);
    }
}

// The way back into play: besides the dialog the layer itself leaves the scene, and with it the
// dimming and the touch hold from onEnter.
void MyLevelDone::removeBuyMovesNumAndThisLayer(Sprite* dialog) {
    if (dialog) {
        dialog->removeAllChildrenWithCleanup(true);
        dialog->removeFromParentAndCleanup(true);
    }
    removeAllChildrenWithCleanup(true);
    if (buyMovesListener) Director::getInstance()->getEventDispatcher()->removeEventListener(buyMovesListener.get());
    buyMovesListener.reset();
    removeFromParentAndCleanup(true);
}

void MyLevelDone::askToGiveUpLevel(int c0, int c1, int c2, int c3, int c4) {
    Node* dialog = getChildByTag(kBuyMovesTag);
    // One question at a time, and none once the dialog it belongs to has gone.
    if (!dialog || getChildByTag(MenuHelpers::kAskDialogTag)) return;
    MenuHelpers::ask(this, 20, PlayerTexts::giveUpQuestion(), PlayerTexts::giveUpCost(), "askGiveUp00.png", "askKeep00.png",
                     [this, c0, c1, c2, c3, c4] { giveUpLevel(c0, c1, c2, c3, c4); });
}

// Runs after the player has confirmed. Without the dialog nothing happens, so no heart is taken
// either.
void MyLevelDone::giveUpLevel(int c0, int c1, int c2, int c3, int c4) {
    Node* dialog = getChildByTag(kBuyMovesTag);
    if (!dialog) return;
    RefPtr<Sprite> keep(static_cast<Sprite*>(dialog));
    dialog->runAction(Sequence::create({
        MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        // One step: removing the dialog ends the dialog's own actions.
        CallFunc::create([this, keep, c0, c1, c2, c3, c4] {
            // Clears every child of the layer, so it must come before the retry dialog is added,
            // or that would vanish too.
            removeGiveUpLevel(keep.get());
            levelFailedForRetry(c0, c1, c2, c3, c4);
            lifeNumReduceOne();
        }),
    }));
}

// Unlike removeBuyMovesNumAndThisLayer it leaves the layer on the scene, because the retry dialog
// comes up on it next.
void MyLevelDone::removeGiveUpLevel(Sprite* dialog) {
    if (dialog) {
        dialog->removeAllChildrenWithCleanup(true);
        dialog->removeFromParentAndCleanup(true);
    }
    removeAllChildrenWithCleanup(true);
    if (buyMovesListener) Director::getInstance()->getEventDispatcher()->removeEventListener(buyMovesListener.get());
    buyMovesListener.reset();
}

// Takes one heart, saves the new count and starts the heart timer again. At 0 it only refreshes
// the display, so the count does not go below zero.
void MyLevelDone::lifeNumReduceOne() {
    MyLifeCornDiamond* wallet = MyLifeCornDiamond::sharedMyLifeCornDiamond();
    PlayerState::KeyName<32> key("heartNumName");
    const int hearts = PlayerState::readInt(key);
    if (hearts > 0) {
        // Time spent with full hearts earns nothing: the wait for this heart starts now.
        if (hearts >= MyGoalSchedule::kMaxHearts) MyGoalSchedule::startCountDownWhenFullLifeIsReduced();
        wallet->change_SaveKey(key, hearts - 1);
        MyGoalSchedule::stop();
        MyGoalSchedule::start(1, 0);
    }
    // Read back from the store, so the display shows what was really saved.
    wallet->displayHeartNum(PlayerState::readInt(key));
}

// ---- retry ------------------------------------------------------------------------

void MyLevelDone::levelFailedForRetry(int c0, int c1, int c2, int c3, int c4) {
    // The loss is reported here and not when the moves run out, since until the player gives up
    // the level can still go on with bought moves.
    ReplayRecorder::playEnded(Replay::Outcome::Lost, 0);
    ReplayPlayer::playEnded();
    visibleSize = Director::getInstance()->getVisibleSize();
    Sprite* dialog = makeDialog("levelFailBg.png", Vec2(visibleSize.width * 0.5f, visibleSize.height), 12, kRetryTag);
    const float w = dialog->getContentSize().width, h = dialog->getContentSize().height;
    Node* level = atlas(format("%d", MyLevelNum), "levelNum.png", 27, 48, '0');
    level->setPosition(w * 0.6f, h * 0.85f);
    dialog->addChild(level, 3);
    debug("MySpGoal0=%d,MySpGoal1=%d,MySpGoal2=%d,MySpGoal3=%d,MySpGoal4=%d,MoveNum=%d\n", MySpGoal0, MySpGoal1,
        MySpGoal2, MySpGoal3, MySpGoal4, MovesNum);
    initMyLevelFailed(dialog, 0.38f, c0, c1, c2, c3, c4);
    // "So close!" only when the player was: most of what the goals ask for was collected.
    const int collected[5] = {c0, c1, c2, c3, c4};
    // Wide enough for five int goals and the factors 10 and 7 below.
    long long asked = 0, got = 0;
    for (int k = 0; k < 5; ++k) {
        if (goalOf(k) <= 0) continue;
        asked += goalOf(k);
        // Each goal counts up to its own size, so a surplus in one cannot hide a lack in another.
        // For goals 20 and 10 with 30 and 0 collected, got is 20 of 30.
        got += std::min(collected[k], goalOf(k));
    }
    // At least 70 %, in whole numbers: 20 of 30 compares 200 with 210 and is not close, 21 of 30
    // is. Without any goal the answer is no.
    const bool close = asked > 0 && got * 10 >= asked * 7;
    Label* words = MenuHelpers::inkText(PlayerTexts::yourGoals(close), 28);
    words->setPosition(w * 0.5f, h * 0.6f);
    dialog->addChild(words, 3, kRetryWordsTag);
    addButton(dialog, "retry00.png", "retry01.png", Vec2(w * 0.5f, h * 0.13f), 3, false,
              [this] { levelFail_Replay(); });
    addButton(dialog, "close00.png", "close01.png", Vec2(w, h), 3, true, [this] { closePopLevelBg(); })
        ->setBackRole(Node::BackRole::ClosesDialog);
}

// After the slide the level starts again, or the heart page opens if no heart is left. The dialog
// is removed last, as its removal ends the sequence.
void MyLevelDone::levelFail_Replay() {
    removeMylevelResourceFromTextureCache();
    Node* dialog = getChildByTag(kRetryTag);
    if (!dialog) return;
    dialog->runAction(Sequence::create({
        MoveTo::create(1.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        CallFunc::create([this] { resetPlayThisLevel(); }),
        CallFunc::create([this] { removeLevelFail(); }),
    }));
}

void MyLevelDone::removeMylevelResourceFromTextureCache() {
    // The seven keys "1024_0.png" to "1024_6.png", the same that MyLevel::onExit drops.
    for (int i = 0; i <= 6; ++i) TextureCache::getInstance()->removeTextureForKey(format("1024_%d.png", i));
}

void MyLevelDone::openStoreHeartPage(int z) {
    // There is one store layer for the whole game, so a store that is already up stays where it
    // is.
    if (MyStoreLayer::sharedMyStoreLayer()->getParent()) return;
    // The callback reloads the play scene after the purchase, so the player who came to retry gets
    // into the level.
    MyStoreLayer::showStoreOn(this, z)->buyHeartThen(MyStoreLayer::kCloseAndReload, [] {
        MyLifeCornDiamond::sharedMyLifeCornDiamond()->reLoadingMainGameLayerWhenBuyHeartDone();
    });
}

// Opened over the offer of moves, with a z above its dialog so that the store covers it.
void MyLevelDone::openStoreCoinPage(int z) {
    if (MyStoreLayer::sharedMyStoreLayer()->getParent()) return;
    MyStoreLayer::showStoreOn(this, z)->buyCorn();
}
