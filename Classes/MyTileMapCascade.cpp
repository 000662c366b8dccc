// The cascade: pass start, elimination visits, clearing, refill by gravity and
// new pieces, and the settle that ends the player's move.
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {
bool movable(const MySprite* p) { return isFreeType(p->type) && p->cover != kMySpCoverBarrier; }
}  // namespace

void MyTileMap::doMergeSameMySp_RowOrLine() {
    lastSecondBox = nullptr;
    ++passesThisMove;
    row4Count = line4Count = row5Count = line5Count = 0;
    numberedThisPass.clear();
    // A new pass: reports still to come from an earlier one count for nothing.
    landformWaitCount.begin();
    mergeWaitCount.begin();
    for (int j = tileHeightNum - 1; j >= 0; --j) {
        for (int i = 0; i < tileWidthNum; ++i) {
            MySpTileBox* cell = cellAt(i, j);
            if (!cell) continue;
            if (cell->landform == kLandformLawn) {
                changeMySpRotToGreen(i, j);
            } else if (cell->landform == kLandformBog) {
                changeMySpGreenToRot(i, j);
            } else {
                callDoMergeWhenTileMapIsNormal(i, j);
            }
        }
    }
    setPhase(BoardPhase::Clearing);
    // Nothing to wait for (no piece with a picture, no conversion): the pass looks at once.
    if (mergeWaitCount == 0 && landformWaitCount == 0) callDomergeOver();
}

void MyTileMap::callDoMergeWhenTileMapIsNormal(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    // The piece's picture may change or go within the 0.1 s: its token then counts down all the same.
    WaitToken wait = mergeWaitCount.take();
    cell->piece->node()->runAction(
        Sequence::create({DelayTime::create(0.1), CallFunc::create([wait]() mutable { wait.complete(); })}));
}

void MyTileMap::callDomergeOver() {
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) doMergeRowOrLineAfterGreenOrRot(i, j);
    passOverIfNothingLeft();
}

void MyTileMap::changeOver() {
    debug("changeRotOrGreenOver");
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = 0; j < tileHeightNum; ++j) {
            MySpTileBox* cell = cellAt(i, j);
            if (cell && cell->piece && cell->piece->rot == kMySpRotRotten)
                changeMySpGreenToRotIfHasOneRotInEliminatedSp(i, j);
            doMergeRowOrLineAfterGreenOrRot(i, j);
        }
    }
    passOverIfNothingLeft();
}

void MyTileMap::clearMySpriteArrAndPointer() {
    // The removal animations still running are cut by the freeing: their tokens count for nothing.
    clearingWaitCount.begin();
    checkRobberCouldRemoveOrNot();
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j)
            if (eatFlowers[static_cast<size_t>(i)][static_cast<size_t>(j)])
                checkEatManFlowerCouldRemovedAndRemovedIfCan(i, j);
    for (auto& list : removeSpArr) {
        for (MySprite* piece : list) {
            if (!beforeFirstTouch && piece->rot != kMySpRotRotten) count_MySpNum(piece);
            spriteFactory->freeMySprite(piece);
        }
        list.clear();
    }
    for (auto& list : removeBoxArr) {
        for (MySpTileBox* cell : list) cell->piece = nullptr;
        list.clear();
    }
    afterDelSameMySp();
}

void MyTileMap::afterDelSameMySp() {
    // A refill made while another one falls joins it: the board waits for every piece.
    if (fallWaitCount == 0) fallWaitCount.begin();
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i) getNewMySprite(i, j);
    if (fallWaitCount == 0) {
        // Nothing could fall (every emptied cell is walled in): the move still has to end.
        doMergeOver();
        return;
    }
    setPhase(BoardPhase::Falling);
}

void MyTileMap::getNewMySprite(int i, int j) {
    if (!onBoard(i, j)) return;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell) return;
    spawnNeeded = 0;
    if (cell->piece) {
        if (movable(cell->piece) && cell->piece->node()) cell->piece->node()->setPosition(cell->centre);
        return;
    }
    MySprite* piece = getNewSpFromRightOrLeftIfUpIsBarrer(i, j);
    if (!piece) {
        if (!spawnNeeded) return;
        piece = spriteFactory->getRandomSprite();
        MySpTileBox* top = cellAt(spawnColumn, 0);
        const Vec2 topCentre = top ? top->centre : cellCentre(spawnColumn, 0);
        piece->node()->setPosition(topCentre + Vec2(0, tileSizeHeight));
        piece->node()->setVisible(false);
        if (!piece->node()->getParent() && tileMap) tileMap->addChild(piece->node(), 6);
        // It comes in from above the board: only what is over the board shows,
        // never the piece over the sky. Its landing lifts the clip.
        if (tileMap) {
            const Size board = tileMap->getContentSize();
            piece->node()->setClipRect(Rect(0, 0, board.width, board.height));
        }
    }
    RefPtr<MySprite> keep(piece);
    // The piece waits to land until its token ends: landed, or its fall lost with its picture.
    // One that cannot move lets it go at once.
    WaitToken landing = fallWaitCount.take([keep] { keep->landingPending = 0; });
    cell->piece = piece;
    piece->marked = 0;
    Sprite* node = piece->node();
    node->setVisible(true);
    if (!movable(piece)) return;
    piece->landingPending = 1;

    const Vec2 centre = cell->centre;
    std::vector<FiniteTimeAction*> steps;
    if (!beforeFirstTouch) {
        // Board counts used as distances in points, as the refill always had.
        const float W = static_cast<float>(tileWidthNum), H = static_cast<float>(tileHeightNum);
        const float threshold = 0.2f * W * scale_Tile;
        const float x = node->getPositionX();
        if (x > centre.x + threshold) {
            steps.push_back(BezierBy::create(0.15, {Vec2(-W / 2, H / 2), Vec2(-W, -H / 2), Vec2(-W, -H)}));
        } else if (x < centre.x - threshold) {
            steps.push_back(BezierBy::create(0.15, {Vec2(W / 2, H / 2), Vec2(W, -H / 2), Vec2(W, -H)}));
        } else {
            steps.push_back(DelayTime::create(0.15));
        }
        steps.push_back(MoveTo::create(0.2, centre));
    }
    steps.push_back(Place::create(centre));
    steps.push_back(CallFunc::create([landing]() mutable { landing.complete(); }));
    steps.push_back(Place::create(centre));
    steps.push_back(CallFunc::create([this, i, j] { fallAnimationFromUp(i, j); }));
    steps.push_back(CallFunc::create([this, keep] { isRunAnimation(keep.get()); }));
    node->runAction(Sequence::create(steps));
}

MySprite* MyTileMap::takeRefillSource(const BoardRules::Source& source) {
    spawnNeeded = source.spawnNeeded ? 1 : 0;
    spawnColumn = source.spawnColumn;
    MySpTileBox* cell = source.found ? cellAt(source.i, source.j) : nullptr;
    if (!cell) return nullptr;
    MySprite* piece = cell->piece;
    cell->piece = nullptr;
    return piece;
}

MySprite* MyTileMap::getNewSpFromRightOrLeftIfUpIsBarrer(int i0, int j0) {
    return takeRefillSource(BoardRules::findSource(rulesGrid(), i0, j0, BoardRules::Side::kRight, spawnNeeded != 0));
}

MySprite* MyTileMap::getNewSpFromLeftIfUpRightIsBarrier(int i0, int j0) {
    return takeRefillSource(BoardRules::findSource(rulesGrid(), i0, j0, BoardRules::Side::kLeft, spawnNeeded != 0));
}

void MyTileMap::fallAnimationFromUp(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return;
    if (Sprite* node = cell->piece->node()) node->clearClipRect();
    spriteFactory->fallAnimation(cell->piece);
}

bool MyTileMap::boardHasLineToClear() {
    // Pieces held by sand traps line up only with one another and are never taken: a pass over
    // such a line would find it, take nothing and never settle.
    return BoardRules::anyLine(rulesGrid(), /*ordinaryOnly=*/true);
}

void MyTileMap::doMergeOver() {
    if (boardHasLineToClear()) {
        doMergeSameMySp_RowOrLine();
        return;
    }
    const unsigned passAtSettle = mergeWaitCount.round();
    praiseCascade(passesThisMove);
    passesThisMove = 0;
    // Until the settle is through, its later steps (a mouse's refill, winter, a reshuffle) may
    // still start a pass: the board is not at rest, even where a nested settle hands it back.
    ++m_settling;
    if (moveSpent && MovesNum >= 0) {
        moveSpent = 0;
        eatFlowerChangeStateFromCloseToOneToTwoToThree();
        mouseForwardOneStepWithEveryMoves();
        if (MyLevelSeason == 4 && tileWidthNum > 0 && tileHeightNum > 0) {
            Random& random = Random::instance();
            random.random32();  // two draws made before the first try are not used
            random.random32();
            for (int tries = 0; tries < 20; ++tries) {
                const int i = static_cast<int>(random.random32() % static_cast<uint32_t>(tileWidthNum));
                const int j = static_cast<int>(random.random32() % static_cast<uint32_t>(tileHeightNum));
                if (changeMySpSeason(i, j) == 0) break;
            }
        }
        if (judgeCouldRandomRankOrNot() && MovesNum > 0) {
            prop3_resetMySpOnTile();
            hintShown = 1;
        }
    }
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = 0; j < tileHeightNum; ++j) {
            MySpTileBox* cell = cellAt(i, j);
            if (!cell) continue;
            if (cell->landform == kLandformLawn) changeMySpRotToGreen(i, j);
            if (cell->landform == kLandformBog) changeMySpGreenToRot(i, j);
        }
    }
    removeMyTeachLayerWhenTheTaughtMoveIsOver();
    judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    // A reshuffle or a winter change may have made a line: it is cleared before the
    // player gets the board back (a swap into a running pass would move pieces that
    // are queued for clearing). The move search may already have started that pass.
    const bool anotherPass = boardHasLineToClear();
    if (mainGame) mainGame->idleTime = 0;
    boardSettled = 1;
    numberDecayPending = 1;
    if (anotherPass && mergeWaitCount.round() == passAtSettle) doMergeSameMySp_RowOrLine();
    const bool onlyLandformsTurn = landformWaitCount > 0 && mergeWaitCount == 0 && fourEffectsRunning == 0 &&
                                   !removalPending() && fallWaitCount == 0 && reshuffleWaitCount == 0;
    if (onlyLandformsTurn) {
        // The bog and lawn pictures turn for 0.15 s: a swap during that would lose its
        // animation (and its move) with the old picture. Their end (changeOver) hands the
        // board back.
        setPhase(BoardPhase::Settling);
    } else {
        // A pass (the one started now, or one still waiting), the refill of a mouse that
        // left, or a reshuffle settles the board again; else it is the player's.
        stageOver();
    }
    --m_settling;
    validate("settle");
    decideOwedLevelEnd();
}
