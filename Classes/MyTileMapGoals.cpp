// Goal tracking, star progress and the level's end: counting cleared pieces and
// moves, the goal and completion banners, the bonus phase and the result dialogs.
#include <cmath>
#include <cstdio>

#include "AdmobHelper.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MyLevelDone.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {
// A dialog counts as shown while it has a parent node. The level-end paths ask this first, so a
// second trigger can't add myLevelDone to the scene twice.
bool dialogShown(MyLevelDone* d) { return d && d->getParent(); }
}  // namespace

void MyTileMap::initLevelDone_BoolValue() {
    // A kind without a goal starts as done. finishMySpGoal returns false for a goal of 0, so
    // without this preset finishThisLevelGoal could never return true on a level that uses fewer
    // than five kinds.
    for (int k = 0; k < 5; ++k) goalDone[k] = goalOfKind(k) <= 0;
}

// ---- the goal banner ------------------------------------------------------------

void MyTileMap::displayThisLevelGoal() {
    // Drops the goal banner in from above the screen and lifts it out again. The introductions and
    // the touch release are steps of the same sequence, so they run only once the banner is gone
    // from view.
    if (!mainGame) return;
    Sprite* banner = Sprite::createWithSpriteFrameName("goalBg.png");
    if (!banner) {
        banner = Sprite::create();
        banner->setContentSize(Size(visibleSize.width * 0.9f, 300));
    }
    banner->setPosition(visibleSize.width * 0.5f, visibleSize.height * 1.5f);
    banner->setScale(visibleSize.width * 0.9f / banner->getContentSize().width);
    mainGame->addChild(banner, 16);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch. With swallowing on, nothing behind the banner gets it until
    // TouchEnableWhenGoalBgMoveBack removes the listener.
    listener->onTouchBegan = [](Touch*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, banner);

    int g = 0;
    for (int k = 0; k < 5; ++k) g += goalOfKind(k) > 0;
    const float firsts[6] = {0.f, 0.5f, 0.45f, 0.4f, 0.35f, 0.3f};
    const Size bs = banner->getContentSize();
    // Icons stand a tenth of the banner's width apart, and the start depends on how many there
    // are, which keeps the row centred. Two goals start at 0.45 and end at 0.55; five run from 0.3
    // to 0.7.
    const float firstX = bs.width * firsts[g];
    int shown = 0;
    for (int k = 0; k < 5; ++k) {
        if (goalOfKind(k) <= 0) continue;
        char file[32] = {};
        std::snprintf(file, sizeof file, "MySprite%d.png", k);
        Sprite* icon = Sprite::create(file);
        if (!icon) {
            icon = Sprite::create();
            icon->setContentSize(Size(72, 72));
        }
        // Placed by shown, not by k, so a kind without a goal leaves no gap in the row.
        icon->setPosition(firstX + bs.width * 0.1f * shown, bs.height * 0.55f);
        banner->addChild(icon, 3);
        char text[16] = {};
        std::snprintf(text, sizeof text, "%d", goalOfKind(k));
        Label* label = Label::createWithSystemFont(text, GameTexts::font(), 24);
        label->setHorizontalAlignment(Label::HAlign::Center);
        label->setTextColor(Color4B(20, 130, 20, 255));  // dark enough to read on the banner's parchment
        label->setPosition(icon->getPosition() - Vec2(0, icon->getContentSize().height * 0.8f));
        banner->addChild(label);
        ++shown;
    }
    showGoalBanner(true);

    PlayerState::KeyName<32> key("MyLevel%dStar", MyLevelNum);
    // A stored value of -1 stands for "never written". The 0 written next makes this test fail on
    // later attempts.
    const bool tutorial = teachLevel && PlayerState::readFloat(key, -1.0f) == -1.0f;
    if (tutorial) PlayerState::writeFloat(key, 0.0f);  // the tutorial is offered on the first attempt only
    const Vec2 centre(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    const Vec2 away(visibleSize.width * 0.5f, visibleSize.height * 1.5f);
    // The reference held by the last step keeps the banner alive while that step takes it off the
    // scene.
    RefPtr<Sprite> keep(banner);
    banner->runAction(Sequence::create({
        MoveTo::create(0.5, centre),
        DelayTime::create(1.8),
        MoveTo::create(0.5, away),
        CallFunc::create([this, tutorial] { showIntroductionsThenTheTutorial(tutorial); }),
        CallFunc::create([this, keep] { TouchEnableWhenGoalBgMoveBack(keep.get()); }),
    }));
}

void MyTileMap::TouchEnableWhenGoalBgMoveBack(Node* banner) {
    showGoalBanner(false);
    if (!banner) return;
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(banner);
    banner->removeFromParentAndCleanup(true);
}

// ---- counting ---------------------------------------------------------------------

int MyTileMap::countDisplaySpNum(MySprite* piece) {
    // A number outside the first-to-last range adds nothing; inside it, the worth is the distance
    // from kMySpNumberNone.
    if (!piece || piece->number < kMySpNumberFirst || piece->number > kMySpNumberLast) return 0;
    return piece->number - kMySpNumberNone;
}

void MyTileMap::count_MySpNum(MySprite* piece) {
    if (!piece || piece->type < 0 || piece->type > 4) return;
    const int k = piece->type;
    // The piece itself is one, its number comes on top: a piece showing 3 adds 4. The count is
    // kept even when there is no score panel to display it.
    collectedCount[k] += 1 + countDisplaySpNum(piece);
    if (!myScore) return;
    switch (k) {
        case 0: myScore->displayMyScore0(collectedCount[0]); break;
        case 1: myScore->displayMyScore1(collectedCount[1]); break;
        case 2: myScore->displayMyScore2(collectedCount[2]); break;
        case 3: myScore->displayMyScore3(collectedCount[3]); break;
        default: myScore->displayMyScore4(collectedCount[4]); break;
    }
}

// Spends one move. Going from 1 to 0 only takes the move and ends nothing here; the level-end
// check runs from this method only when it is called with no moves left.
void MyTileMap::displayMyMovesNum() {
    if (MovesNum > 0) {
        --MovesNum;
        if (myScore) myScore->displayMyMovesNumChange(MovesNum);
        moveSpent = 1;
        // noMoveCount counts reshuffles in a row, so a played move starts it again from zero.
        noMoveCount = 0;
        warnFewMovesLeft();
    } else {
        judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    }
}

bool MyTileMap::finishMySpGoal(int collected, int goal) { return goal > 0 && collected >= goal; }

// goalDone latches: a kind once met stays met, and the level is won when all five flags are set.
bool MyTileMap::finishThisLevelGoal() {
    for (int k = 0; k < 5; ++k)
        if (finishMySpGoal(collectedCount[k], goalOfKind(k))) goalDone[k] = true;
    for (bool done : goalDone)
        if (!done) return false;
    return true;
}

void MyTileMap::calculateStarAndSave() {
    // Wide sums: five goals near the integer range would overflow an int.
    long long required = 0, collected = 0;
    // Progress is the sum over the kinds that have a goal, so a surplus in one makes up for
    // another. With goals of 10 and 10, collecting 20 and 0 already gives 100 %, although
    // finishThisLevelGoal still says no.
    for (int k = 0; k < 5; ++k) {
        if (goalOfKind(k) <= 0) continue;
        required += goalOfKind(k);
        collected += collectedCount[k];
    }
    // Single precision on purpose: meeting the goals exactly shows 30.30303, not 30.30.
    const float ratio =
        required > 0 ? static_cast<float>(static_cast<double>(collected) / static_cast<double>(required) * 100.0) : 0.f;
    float p = static_cast<float>(static_cast<double>(ratio) / 3.3);
    // Past 330 % the bar is full: leaving it where it was would store a first move
    // that collects that much as a win of 0, a level that never counts as passed.
    if (p > 100) p = 100;
    if (p >= 0) {
        if (myScore) myScore->displayMyScore(p);
        starProgress = p;
    }
}

void MyTileMap::saveBestStarProgress() {
    PlayerState::KeyName<32> key("MyLevel%dStar", MyLevelNum);
    if (isKeyContextExistf(key)) {
        const float stored = PlayerState::readFloat(key);
        // starProgress itself is raised to the stored best, so a result dialog opened after this
        // shows the best and not the current run.
        if (stored > starProgress) starProgress = stored;
    }
    changeKeyAndSave(key, starProgress);
}

// ---- the level-end check -------------------------------------------------------------

void MyTileMap::judgeFinishThisLevelAndPopUpResultWhenDoMergeOver() {
    // The bar is brought up to date on every call, even when the decision below has to wait.
    calculateStarAndSave();
    // Decided on a moving board, a loss could be shown for a level that a later pass wins.
    if (!atRest()) {
        // decideOwedLevelEnd picks this up and calls back here once the board is at rest.
        levelEndOwed = true;
        return;
    }
    levelEndOwed = false;
    // With moves in hand, unmet goals simply mean that play goes on; met goals lead to the bonus
    // phase.
    if (MovesNum > 0) {
        if (finishThisLevelGoal()) {
            saveBestStarProgress();
            GoOnPlayIfLevelDoneButMovesIsNotZero();
        }
        return;
    }
    if (MovesNum < 0) return;
    if (finishThisLevelGoal()) {
        saveBestStarProgress();
        GoOnPlayIfLevelDoneButMovesIsNotZero();
        return;
    }
    if (dialogShown(myLevelDone) || !mainGame) return;
    AdmobHelper::showAds();
    mainGame->addChild(myLevelDone, 11);
    myLevelDone->levelFailedSinceNoMoreMoves(collectedCount[0], collectedCount[1], collectedCount[2],
                                             collectedCount[3], collectedCount[4], this);
}

// Called on every win check, and acts by stage: the first call shows the banner, calls while it is
// on screen do nothing, and in the bonus phase the result dialog opens once the moves are used up.
void MyTileMap::GoOnPlayIfLevelDoneButMovesIsNotZero() {
    if (bonusPhase) {
        if (MovesNum == 0) popUpLevelResult();
        return;
    }
    checkSpriteFrameIsExistOrNot("completed.png", "MainDynamic.plist", "MainDynamic.pvr.ccz");
    Sprite* banner = Sprite::createWithSpriteFrameName("completed.png");
    if (!banner) {
        banner = Sprite::create();
        banner->setContentSize(Size(visibleSize.width * 0.8f, 200));
    }
    banner->setScale(visibleSize.width * 0.8f / banner->getContentSize().width);
    banner->setPosition(visibleSize.width * 0.5f, visibleSize.height * 1.5f);
    if (!completionBannerPending || !mainGame) return;
    // Cleared before the banner starts, so another win check during its flight can't launch a
    // second one.
    completionBannerPending = false;
    mainGame->addChild(banner, 16);
    RefPtr<Sprite> keep(banner);
    banner->runAction(Sequence::create({
        MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f)),
        DelayTime::create(1.5),
        MoveTo::create(0.5, Vec2(visibleSize.width * 0.5f, visibleSize.height * 1.5f)),
        // One step: removing the banner ends the banner's own actions.
        CallFunc::create([this, keep] {
            removeLevelDoneBg(keep.get());
            if (MovesNum > 0) {
                addMySpNumWithMovesNumReduceOne();
                offerToPlayTheBonusMoves();
            } else {
                // Won on the last move, or the last move was played under the banner: the
                // win dialog comes now, or when that move's cascade has come to rest.
                judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
            }
        }),
    }));
}

// Starts the bonus phase, with or without a banner. From here on a win check leads to the result
// dialog, and reduceMySpNum leaves the numbers alone.
void MyTileMap::removeLevelDoneBg(Node* banner) {
    if (banner) banner->removeFromParentAndCleanup(true);
    bonusPhase = true;
}

void MyTileMap::addMySpNumWithMovesNumReduceOne() {
    Random& random = Random::instance();
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i) couldAddNumberOrNotForMySprite(i, j, 1 + random.random32() % 2);
}

// Truncates before multiplying, so scores are whole hundreds: 50.5 gives 166.65, then 166, then
// 16600. A full bar of 100 gives 33000.
int MyTileMap::scoreForProgress(float p) {
    return static_cast<int>(std::trunc(static_cast<double>(p) * 3.3)) * 100;
}

int MyTileMap::rewardForProgress(float p) {
    // The lowest band pays the most, as it always has.
    if (p > 99) return 25;
    // The bounds are strict: exactly 99 lands here, exactly 66 in the band below.
    if (p > 66) return 15;
    if (p > 33) return 7;
    return 75;
}

void MyTileMap::popUpLevelResult() {
    if (dialogShown(myLevelDone) || !mainGame) return;
    stopBonusAutoPlay();
    if (bonusOffer) {
        bonusOffer->removeFromParentAndCleanup(true);
        // Cleared along with the removal, so the next call doesn't touch a node that has left the
        // scene.
        bonusOffer = nullptr;
    }
    mainGame->savePropInf();
    // Stops the idle hint, which would otherwise search and reshuffle the board under the dialog.
    levelActive = false;
    mainGame->addChild(myLevelDone, 9);
    const float p = starProgress;
    myLevelDone->initMyLevelDone(scoreForProgress(p), rewardForProgress(p), p);
}

void MyTileMap::noMoveLevelEnd() {
    if (MovesNum < 0) return;
    // With moves left, three reshuffles in a row are tolerated and the fourth asks for the end.
    // With none left, the first is enough.
    if (MovesNum > 0 && noMoveCount <= 3) return;
    // Noted first and decided after: if the board is still moving, the flag stays set for a later
    // call of decideOwedLevelEnd.
    noMoveEndOwed = true;
    decideOwedLevelEnd();
}

void MyTileMap::decideOwedLevelEnd() {
    // Leaves both flags untouched while the board moves, so nothing owed is lost.
    if ((!levelEndOwed && !noMoveEndOwed) || !atRest()) return;
    if (noMoveEndOwed) {
        noMoveEndOwed = false;
        // The reshuffled board decides: with a move on it and moves in hand, play goes on.
        if (BoardRules::findMove(rulesGrid()).kind == BoardRules::Move::kNone) {
            // This ending settles the other debt too; left set, it would run the level-end check a
            // second time.
            levelEndOwed = false;
            if (MovesNum > 0) noMoveCount = 0;
            endLevelWithoutMove();
            return;
        }
    }
    if (levelEndOwed) judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
}

void MyTileMap::endLevelWithoutMove() {
    // Met goals win here even with moves left, straight to the result and without the bonus phase.
    if (finishThisLevelGoal()) {
        popUpLevelResult();
        saveBestStarProgress();
        return;
    }
    if (dialogShown(myLevelDone) || !mainGame) return;
    AdmobHelper::showAds();
    levelActive = false;
    mainGame->addChild(myLevelDone, 11);
    myLevelDone->levelFailedSinceNoMoreMoves(collectedCount[0], collectedCount[1], collectedCount[2],
                                             collectedCount[3], collectedCount[4], this);
}

// ---- numbers ------------------------------------------------------------------------

void MyTileMap::reduceMySpNum() {
    if (!numberDecayPending || bonusPhase) return;
    // One decay per request: further calls do nothing until the flag is set again.
    numberDecayPending = 0;
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = tileHeightNum - 1; j >= 0; --j) {
            MySpTileBox* cell = cellAt(i, j);
            if (!cell || !cell->piece) continue;
            MySprite* piece = cell->piece;
            if (piece->cover == kMySpCoverBarrier || piece->cover == kMySpCoverFrozen || piece->marked) continue;
            const int n = countDisplaySpNum(piece);
            // Numbers drop by two: 5 becomes 3 and 3 becomes 1. A 1 or 2 would reach zero or less,
            // so the number goes altogether, and its badge with it.
            if (n >= 3) {
                piece->number = kMySpNumberNone + n - 2;
                showNumberBadge(piece, n - 2);  // on top of the previous badge
            } else {
                piece->number = kMySpNumberNone;
                if (piece->node()) piece->node()->removeAllChildrenWithCleanup(true);
            }
        }
    }
}
