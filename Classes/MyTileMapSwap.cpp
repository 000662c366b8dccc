// Selection and swap: picking a piece, dragging it onto a neighbour, the swap
// and the swap back; the board is busy from the swap on.
#include <cstdlib>

#include "MainGame.h"
#include "MyOptions.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"

using namespace engine;

namespace {
constexpr float kRefusedShake = 6.f;  // points either way
}  // namespace

// The marker is looked up by tag under the tile map and no pointer to it is kept, so callers get
// null once it is removed, and also while there is no tile map.
Sprite* MyTileMap::selectMarker() const {
    return tileMap ? dynamic_cast<Sprite*>(tileMap->getChildByTag(kSelectMarkerTag)) : nullptr;
}

// Starts a drag. The touch point counts y downwards and the board upwards, so y is turned over
// first (y 100 in a view 960 high becomes 860), then the map's position is taken off to get a
// point on the board. putMySprite expects a scene point that is already turned.
void MyTileMap::pickMySprite(Vec2 viewPoint) {
    beforeFirstTouch = 0;
    sandTrapReady = 1;
    const float viewHeight = Director::getInstance()->getVisibleSize().height;
    const Vec2 scene(viewPoint.x, viewHeight - viewPoint.y);
    firstBox = get_SpTileBoxBaseOnTouPos(scene - mapPosition);
    // Off the board firstBox is now null, and that alone makes putMySprite refuse any swap until
    // the next pick.
    if (!firstBox) return;
    touchBeganBox = firstBox;
    MySprite* piece = firstBox->piece;
    // A frozen or blocked piece gets no marker, yet its cell stays in firstBox; putMySprite tests
    // the piece again before it swaps.
    if (piece && piece->cover != kMySpCoverFrozen && piece->type != kMySpTypeBlocked) {
        if (Sprite* old = selectMarker()) old->removeFromParentAndCleanup(true);
        selectMySpAnimation(firstBox->centre);
    }
    rowCount = 0;
    lineCount = 0;
}

// p is in the tile map's coordinates, since the marker becomes its child.
void MyTileMap::selectMySpAnimation(Vec2 p) {
    checkSpriteFrameIsExistOrNot("select00.png", "MainDynamic.plist", "MainDynamic.pvr.ccz");
    Sprite* marker = Sprite::createWithSpriteFrameName("select00.png");
    // A blank sprite stands in for a missing frame, so the calls below have a node to work on.
    if (!marker) marker = Sprite::create();
    std::vector<std::string> frames;
    // Frames select00.png to select04.png at 0.1 s each: the loop lasts half a second.
    for (int k = 0; k < 5; ++k) frames.push_back("select0" + std::to_string(k) + ".png");
    Animation* animation = Animation::createWithFrameNames(frames, 0.1f);
    animation->setRestoreOriginalFrame(true);
    marker->runAction(RepeatForever::create(Animate::create(animation)));
    marker->setPosition(p);
    if (tileMap) tileMap->addChild(marker, 16, kSelectMarkerTag);
    MyOptions::playMusic("SelecteMusic.mp3");
}

// Follows the drag and swaps as soon as it reaches a cell beside the start. Called repeatedly
// during one touch, it leaves firstBox set on most refusals, so a later call can still complete
// the move.
void MyTileMap::putMySprite(Vec2 scenePoint) {
    secondBox = get_SpTileBoxBaseOnTouPos(scenePoint - mapPosition);
    if (!secondBox) return;
    touchMovedBox = secondBox;
    if (secondBox == firstBox) {
        // Back where it started: the cell just left becomes the start.
        if (lastSecondBox) firstBox = lastSecondBox;
    } else if (Sprite* marker = selectMarker()) {
        MySprite* p = secondBox->piece;
        if (p && p->type != kMySpTypeBlocked && p->cover != kMySpCoverFrozen) marker->removeFromParentAndCleanup(true);
    }
    // Set only after the test above, which needs the cell of the previous call.
    lastSecondBox = secondBox;

    if (!firstBox || !secondBox || !moveStepNums() || firstBox == secondBox) return;
    if (!firstBox->piece || !secondBox->piece) return;
    // Trapped pieces are handed over before the tests for blocked, frozen and marked pieces, so
    // those tests do not apply to them.
    if (firstBox->piece->trapped || secondBox->piece->trapped) {
        sandTrapMoveTo(firstBox, secondBox);
        return;
    }
    const MySprite* a = firstBox->piece;
    const MySprite* b = secondBox->piece;
    // A marked piece is queued for removal or breaking its ice; moving it would part it from the
    // cell queued with it.
    if (a->type == kMySpTypeBlocked || b->type == kMySpTypeBlocked || a->cover == kMySpCoverFrozen ||
        b->cover == kMySpCoverFrozen || a->marked || b->marked)
        return;
    if (mainGame) mainGame->idleTime = 0;
    if (teachLevel) {
        // teachRect is compared with the scene point, not the board point. A drop outside it
        // forgets the target but keeps firstBox, so the taught move can still be made in the same
        // drag.
        if (teachRect.containsPoint(scenePoint)) {
            exchangeMySprite(firstBox, secondBox);
        } else {
            secondBox = touchMovedBox = lastSecondBox = nullptr;
        }
        return;
    }
    exchangeMySprite(firstBox, secondBox);
    // The marker can still be there when the drag came back to its start cell, as the branch above
    // that removes it is then skipped.
    if (Sprite* marker = selectMarker()) marker->removeFromParentAndCleanup(true);
}

// True for side neighbours only: columns 3 and 4 in one row give (1, 0) and pass, a diagonal gives
// (1, 1) and fails, the same cell gives (0, 0) and fails.
bool MyTileMap::moveStepNums() {
    if (!firstBox || !secondBox) return false;
    const int di = std::abs(firstBox->column - secondBox->column);
    const int dj = std::abs(firstBox->row - secondBox->row);
    return (di == 1 && dj == 0) || (di == 0 && dj == 1);
}

void MyTileMap::exchangeMySprite(MySpTileBox* a, MySpTileBox* b) {
    std::swap(a->piece, b->piece);
    const bool line = could_MergeOrnot(a->column, a->row) || could_MergeOrnot(b->column, b->row);
    setPhase(BoardPhase::Swapping);
    // The move goes on when the pieces have arrived, also when a picture changed or went
    // on its way (a pass a reshuffle started may turn it).
    moveWaitCount.begin();
    if (line) {
        passesThisMove = 0;
        moveWaitCount.setOnZero([this] {
            displayMyMovesNum();
            doMergeSameMySp_RowOrLine();
        });
        WaitToken arrived = moveWaitCount.take();
        a->piece->node()->setPosition(a->centre);
        const Vec2 target = b->centre;
        b->piece->node()->runAction(Sequence::create({
            CallFunc::create([this] { stopMySpReminderAnimation(); }),
            MoveTo::create(0.3, target),
            CallFunc::create([arrived]() mutable { arrived.complete(); }),
        }));
    } else {
        std::swap(a->piece, b->piece);
        moveWaitCount.setOnZero([this] { TouchEventEnableAgain(); });
        WaitToken backA = moveWaitCount.take(), backB = moveWaitCount.take();
        // There and back with a little shake at the end, in the same 0.6 s: no line,
        // this swap does not count.
        auto refused = [](const Vec2& there, const Vec2& home, WaitToken back) {
            return Sequence::create({MoveTo::create(0.3, there), MoveTo::create(0.18, home),
                                     MoveTo::create(0.03, home + Vec2(-kRefusedShake, 0)),
                                     MoveTo::create(0.06, home + Vec2(kRefusedShake, 0)), MoveTo::create(0.03, home),
                                     CallFunc::create([back = std::move(back)]() mutable { back.complete(); })});
        };
        a->piece->node()->runAction(refused(b->centre, a->centre, std::move(backA)));
        b->piece->node()->runAction(refused(a->centre, b->centre, std::move(backB)));
        lastSecondBox = nullptr;
    }
    firstBox = nullptr;
    secondBox = nullptr;
    MyOptions::playMusic("exchange.mp3");
}

// The swap back is over (both its pieces are home): the board is the player's again
// (unless something else began meanwhile).
void MyTileMap::TouchEventEnableAgain() {
    if (m_phase == BoardPhase::Swapping) stageOver();
}

void MyTileMap::isRunDoneMethon() { TouchEventEnableAgain(); }
