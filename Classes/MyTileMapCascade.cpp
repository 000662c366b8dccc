// The cascade: pass start, elimination visits, clearing, refill by gravity and
// new pieces, and the settle that ends the player's move.
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {
// A piece taken into a clearing, or whose ice is still breaking, keeps its cell
// until that is over: the queued clearing and the ice-break both act on the cell.
bool available(const MySprite* p) { return p && isFreeType(p->type) && p->cover != kMySpCoverFrozen && !p->marked; }
bool movable(const MySprite* p) { return isFreeType(p->type) && p->cover != kMySpCoverBarrier; }
}  // namespace

void MyTileMap::doMergeSameMySp_RowOrLine() {
    ++passStarts;
    handBackAfterLandforms = false;
    lastSecondBox = nullptr;
    row4Count = line4Count = row5Count = line5Count = 0;
    numberedThisPass.clear();
    landformWaitCount = 0;
    mergeWaitCount = 0;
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
}

void MyTileMap::callDoMergeWhenTileMapIsNormal(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    ++mergeWaitCount;
    // The delay runs on the tile-map node: on the piece's own picture it would be lost when
    // the picture changes or goes within the 0.1 s, and the pass would wait for it for ever.
    Node* host = tileMap ? static_cast<Node*>(tileMap) : cell->piece->node();
    host->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([this] { callDomergeOver(); })}));
}

void MyTileMap::callDomergeOver() {
    if (mergeWaitCount-- != 1) return;
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) doMergeRowOrLineAfterGreenOrRot(i, j);
}

void MyTileMap::changeOver() {
    if (--landformWaitCount != 0) return;
    log("changeRotOrGreenOver");
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = 0; j < tileHeightNum; ++j) {
            MySpTileBox* cell = cellAt(i, j);
            if (cell && cell->piece && cell->piece->rot == kMySpRotRotten)
                changeMySpGreenToRotIfHasOneRotInEliminatedSp(i, j);
            doMergeRowOrLineAfterGreenOrRot(i, j);
        }
    }
}

void MyTileMap::clearMySpriteArrAndPointer() {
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
    fallWaitCount = 0;
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i) getNewMySprite(i, j);
    if (fallWaitCount == 0) {
        // Nothing could fall (every emptied cell is walled in): the move still has to end.
        fallWaitCount = 1;
        doMergeOver();
    }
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
    }
    ++fallWaitCount;
    cell->piece = piece;
    piece->marked = 0;
    Sprite* node = piece->node();
    node->setVisible(true);
    if (!movable(piece)) return;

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
    RefPtr<MySprite> keep(piece);
    piece->landingPending = 1;
    steps.push_back(Place::create(centre));
    steps.push_back(CallFunc::create([this, keep] { refilledPieceLanded(keep.get()); }));
    steps.push_back(Place::create(centre));
    steps.push_back(CallFunc::create([this, i, j] { fallAnimationFromUp(i, j); }));
    steps.push_back(CallFunc::create([this, keep] { isRunAnimation(keep.get()); }));
    node->runAction(Sequence::create(steps));
}

MySprite* MyTileMap::getNewSpFromRightOrLeftIfUpIsBarrer(int i0, int j0) {
    spawnColumn = i0;
    int i = i0, j = j0 - 1, skipped = 0;
    MySprite* found = nullptr;
    auto take = [&](MySpTileBox* cell, int column) {
        found = cell->piece;
        cell->piece = nullptr;
        spawnColumn = column;
    };
    for (;;) {
        if (j < 0) break;
        if (!onBoard(i, j)) {
            spawnNeeded = 1;
            break;
        }
        MySpTileBox* cell = cellAt(i, j);
        if (!cell) {
            --j;
            continue;
        }
        if (!cell->piece) {
            if (j == 0) {
                spawnNeeded = 1;
                spawnColumn = i;
                break;
            }
            ++skipped;
            --j;
            continue;
        }
        if (available(cell->piece)) {
            take(cell, i);
            return found;  // straight above: no top-row rule
        }
        // Blocked: look up-right.
        if (i + 1 >= tileWidthNum) {
            found = getNewSpFromLeftIfUpRightIsBarrier(i0, j0);
            break;
        }
        MySpTileBox* right = cellAt(i + 1, j);
        if (!right) {
            --j;
            continue;
        }
        if (!right->piece) {
            if (j == 0) {
                spawnNeeded = 1;
                spawnColumn = i + 1;
                break;
            }
            ++i;
            --j;
            continue;
        }
        if (available(right->piece)) {
            take(right, i + 1);
            break;
        }
        if (skipped == 0) {
            found = getNewSpFromLeftIfUpRightIsBarrier(i0, j0);
            break;
        }
        ++i;
        ++j;
        skipped = 0;
    }
    if (j0 == 0) spawnNeeded = 1;
    return found;
}

MySprite* MyTileMap::getNewSpFromLeftIfUpRightIsBarrier(int i0, int j0) {
    spawnColumn = i0;
    int i = i0, j = j0 - 1, skipped = 0;
    for (;;) {
        if (j < 0) return nullptr;
        if (!onBoard(i, j)) {
            spawnNeeded = 1;
            return nullptr;
        }
        MySpTileBox* cell = cellAt(i, j);
        if (!cell) {
            --j;
            continue;
        }
        if (!cell->piece) {
            if (j == 0) {
                spawnNeeded = 1;
                spawnColumn = i;
                return nullptr;
            }
            ++skipped;
            --j;
            continue;
        }
        if (available(cell->piece)) {
            MySprite* p = cell->piece;
            cell->piece = nullptr;
            spawnColumn = i;
            return p;
        }
        if (i - 1 < 0) {
            spawnColumn = 0;
            if (j0 != 0) spawnNeeded = 0;
            return nullptr;
        }
        MySpTileBox* left = cellAt(i - 1, j);
        if (!left) {
            --j;
            continue;
        }
        if (!left->piece) {
            if (j == 0) {
                spawnNeeded = 1;
                spawnColumn = i - 1;
                return nullptr;
            }
            --i;
            --j;
            continue;
        }
        if (available(left->piece)) {
            MySprite* p = left->piece;
            left->piece = nullptr;
            spawnColumn = i - 1;
            return p;
        }
        if (skipped == 0) {
            spawnNeeded = 0;
            return nullptr;
        }
        --i;
        ++j;
        skipped = 0;
    }
}

void MyTileMap::fallAnimationFromUp(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (cell && cell->piece) spriteFactory->fallAnimation(cell->piece);
}

bool MyTileMap::boardHasLineToClear() {
    // Pieces held by sand traps line up only with one another and are never taken: a pass over
    // such a line would find it, take nothing and never settle.
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i) {
            const MySpTileBox* cell = cellAt(i, j);
            if (cell && cell->piece && cell->piece->type >= 0 && cell->piece->type <= 4 && could_MergeOrnot(i, j))
                return true;
        }
    return false;
}

bool MyTileMap::cascadeRunning() const {
    // Not the landform count: a report lost with a picture that went mid-change would leave
    // it above zero for good, and this answer stops the idle hint and the idle unlock.
    if (mergeWaitCount > 0 || fallWaitCount > 0 || fourEffectsRunning > 0) return true;
    for (const auto& list : removeSpArr)
        if (!list.empty()) return true;
    return false;
}

void MyTileMap::handBackAfterTheSettlesLandforms() {
    if (!handBackAfterLandforms) return;
    handBackAfterLandforms = false;
    // A line the changes found is being cleared: that pass's settle unlocks.
    if (boardSettled && !cascadeRunning()) Director::getInstance()->getEventDispatcher()->setEnabled(true);
}

void MyTileMap::refilledPieceLanded(MySprite* piece) {
    piece->landingPending = 0;
    doMergeOver();
}

void MyTileMap::doMergeOver() {
    if (fallWaitCount-- != 1) return;
    if (boardHasLineToClear()) {
        doMergeSameMySp_RowOrLine();
        return;
    }
    const int passStartsAtSettle = passStarts;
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
    const int landformsBeforeSettle = landformWaitCount;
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
    bool queued = false;
    for (const auto& list : removeSpArr) queued = queued || !list.empty();
    // A mouse that left started a refill of its own: its landing settles the board and unlocks.
    if (fallWaitCount <= 0 && !anotherPass && !queued && fourEffectsRunning == 0) {
        if (landformWaitCount > landformsBeforeSettle && tileMap) {
            // The bog and lawn pictures turn for 0.15 s: a swap during that would lose its
            // animation (and its move) with the old picture. Hand the board back after them.
            handBackAfterLandforms = true;
            tileMap->runAction(Sequence::create(
                {DelayTime::create(0.2), CallFunc::create([this] { handBackAfterTheSettlesLandforms(); })}));
        } else {
            Director::getInstance()->getEventDispatcher()->setEnabled(true);
        }
    }
    if (mainGame) mainGame->idleTime = 0;
    boardSettled = 1;
    numberDecayPending = 1;
    if (anotherPass && passStarts == passStartsAtSettle) doMergeSameMySp_RowOrLine();
}
