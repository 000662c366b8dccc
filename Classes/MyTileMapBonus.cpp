// The bonus moves: once the goals are met with moves left, every line the
// player clears scores extra. A strip says so and offers to play the moves
// left for the player, each as the hint would show it, faster than by hand.
#include <algorithm>

#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
const char* const kAutoPlayTimer = "bonusAutoPlay";
constexpr float kAutoPlayInterval = 0.05f;  // game time between looks at the board
}  // namespace

void MyTileMap::offerToPlayTheBonusMoves() {
    if (!mainGame || bonusOffer || MovesNum <= 0) return;
    // A booster still asked about is answered No: the strip comes over its question,
    // and the boosters wait for the next level.
    if (mainGame->propQuestionOpen()) mainGame->notUsePropFrame(nullptr);
    MenuHelpers::needFrame("bonusBg.png", "MainGame.plist");
    Sprite* strip = MenuHelpers::frameOrBlank("bonusBg.png", Size(680, 170));
    const Size ss = strip->getContentSize();
    strip->setScale(visibleSize.width * 0.94f / ss.width);
    strip->setPosition(visibleSize.width * 0.5f, ss.height * 0.5f * strip->getScale() + 6);
    mainGame->addChild(strip, 20);
    // The boosters under it wait for the next level; the board above it stays the player's.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [strip](Touch* touch) {
        const Size s = strip->getContentSize();
        return strip->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height)).containsPoint(touch->getLocation());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, strip);
    MenuItemSprite* play = MenuHelpers::frameItem("bonusPlay00.png", "bonusPlay01.png",
                                                  [this](Ref*) { playTheBonusMovesForThePlayer(); });
    MenuHelpers::menuOf(play, strip, Vec2(ss.width * 0.5f, ss.height * 0.3f), 3);
    bonusOffer = strip;
    // It slides up from under the screen's edge.
    const Vec2 home = strip->getPosition();
    strip->setPosition(home - Vec2(0, ss.height * strip->getScale()));
    strip->runAction(MoveTo::create(0.3, home));
}

void MyTileMap::playTheBonusMovesForThePlayer() {
    if (bonusAutoPlay || !bonusPhase || MovesNum <= 0 || !mainGame) return;
    bonusAutoPlay = true;
    if (bonusOffer) {
        bonusOffer->removeFromParentAndCleanup(true);
        bonusOffer = nullptr;
    }
    speedBeforeBonus = Director::getInstance()->getSpeed();
    Director::getInstance()->setSpeed(std::max(speedBeforeBonus, kBonusSpeed));
    mainGame->schedule([this](float) { bonusAutoPlayStep(); }, kAutoPlayInterval, kAutoPlayTimer);
}

void MyTileMap::stopBonusAutoPlay() {
    if (!bonusAutoPlay) return;
    bonusAutoPlay = false;
    Director::getInstance()->setSpeed(speedBeforeBonus);
    if (mainGame) mainGame->unschedule(kAutoPlayTimer);
}

void MyTileMap::bonusAutoPlayStep() {
    // The level is over (its dialog is up) or was never in its bonus moves.
    if (!bonusPhase || (myLevelDone && myLevelDone->getParent())) {
        stopBonusAutoPlay();
        return;
    }
    // The last move is still being played out (a pass, a fall, a reshuffle or its settle).
    if (phase() != BoardPhase::Idle || !atRest() || MovesNum <= 0) return;
    if (introCard) return;  // the player reads a card first
    if (mainGame) mainGame->idleTime = 0;
    if (checkMergeOrNotInTileMap()) {
        // A line ready on the board is cleared at once by the search: its pass is under way.
        if (phase() != BoardPhase::Idle || !hintPairUsable()) return;
        exchangeMySprite(hintSourceBox, hintTargetBox);
        return;
    }
    // No move anywhere: the hint would reshuffle, and so does this.
    prop3_resetMySpOnTile();
    ++noMoveCount;
    noMoveLevelEnd();
}
