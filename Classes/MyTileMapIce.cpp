// Ice, winter, and the step that queues one piece for clearing.
#include <cstdio>
#include <vector>

#include "MyScore.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

// Breaks the ice on one cell and sets its piece free. changeMySpSeason puts the ice there and
// holds a reference to it in iceSprites; this plays the cracking frames, queues the piece for
// clearing and then has removeIce empty the slot. A cell without ice is left alone.
void MyTileMap::iceRupture(int i, int j) {
    if (!onBoard(i, j)) return;
    Sprite* ice = iceSprites[static_cast<size_t>(i)][static_cast<size_t>(j)];
    if (!ice) return;
    std::vector<SpriteFrame*> frames;
    char name[32];
    for (int k = 0; k <= 6; ++k) {
        std::snprintf(name, sizeof name, "rupture0%d.png", k);
        // A frame that can't be loaded is left out, and the animation runs with the rest.
        if (checkSpriteFrameIsExistOrNot(name, "Season.plist", "Season.pvr.ccz"))
            frames.push_back(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }
    // removeIce has to come last, since it takes away the very sprite that runs this sequence.
    ice->runAction(Sequence::create({
        Animate::create(Animation::create(frames, 1.0f / 14)),
        CallFunc::create([this, i, j] { addMySpriteToRemoveSpArrAfterIceRupture(i, j); }),
        CallFunc::create([this, i, j] { removeIce(i, j); }),
    }));
}

void MyTileMap::removeIce(int i, int j) {
    if (!onBoard(i, j)) return;
    MySpTileBox* cell = cellAt(i, j);
    if (cell && cell->piece && cell->piece->type != kMySpTypeBlocked) {
        cell->piece->cover = kMySpCoverFree;
        cell->piece->marked = 0;
    }
    // A reference to the slot, so that the null below lands in iceSprites and the cell can freeze
    // again.
    Sprite*& ice = iceSprites[static_cast<size_t>(i)][static_cast<size_t>(j)];
    if (!ice) return;
    ice->removeFromParentAndCleanup(false);
    // Gives back the reference taken by retain in changeMySpSeason.
    ice->release();
    ice = nullptr;
}

void MyTileMap::addMySpriteToRemoveSpArrAfterIceRupture(int i, int j) {
    debug("step:doMerge4...");
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return;
    debug("step:doMerge4...1");
    MySprite* piece = cell->piece;
    if (piece->type > 4) return;
    debug("step:doMerge4...2");
    // A piece already queued must not enter the arrays twice.
    if (piece->marked) return;
    piece->marked = 1;
    debug("step:doMerge4...3");
    noMoveCount = 0;
    const size_t k = static_cast<size_t>(piece->type);
    // The two arrays run in step: the same index gives a piece and the cell it was cleared from.
    removeSpArr[k].push_back(piece);
    removeBoxArr[k].push_back(cell);

    if (beforeFirstTouch) {
        myAnimationOfBeganDoMerge(i, j, cell->centre);
    } else if (goalOfKind(piece->type) > 0 && piece->rot != kMySpRotRotten && myScore && tileMap) {
        // Goal pieces fly to their slot in the goal panel.
        const Vec2 slot = tileMap->convertToNodeSpace(myScore->slotPosition[k]);
        myAnimationOfDoMerge(i, j, slot);
    } else {
        myAnimationOfPlaceMerge(i, j, cell->centre);
    }
    // Whatever started this clearing (a pass, an effect, a booster, the idle move search),
    // the board is not the player's until it has settled again.
    if (m_phase != BoardPhase::Clearing) setPhase(BoardPhase::Clearing);
}

// Returns 0 only when the cell has just been frozen; a refusal gives a nonzero value.
int MyTileMap::changeMySpSeason(int i, int j) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Season.plist");
    if (!onBoard(i, j)) return 1;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->landform == kLandformBog) return 1;
    MySprite* piece = cell->piece;
    if (piece->marked) return piece->marked;
    if (piece->type == 5 || piece->type == 6 || piece->type == 7) return 1;
    if (piece->cover == kMySpCoverFrozen || piece->cover == kMySpCoverBarrier) return 1;
    piece->cover = kMySpCoverFrozen;
    checkSpriteFrameIsExistOrNot("ice.png", "MainGame.plist", "MainGame.pvr.ccz");
    Sprite* ice = Sprite::createWithSpriteFrameName("ice.png");
    // A blank sprite still fills the slot, so iceRupture can free the piece when the picture is
    // missing.
    if (!ice) ice = Sprite::create();
    ice->setPosition(cell->centre);
    Sprite*& slot = iceSprites[static_cast<size_t>(i)][static_cast<size_t>(j)];
    if (slot) {
        slot->removeFromParentAndCleanup(true);
        slot->release();
    }
    slot = ice;
    // The array's own reference, which keeps the pointer valid whether or not there is a tileMap
    // to hold the sprite.
    ice->retain();
    if (tileMap) tileMap->addChild(ice, 12);
    return 0;
}
