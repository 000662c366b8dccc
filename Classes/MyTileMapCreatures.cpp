// The board's creatures: robber mice that walk left and take pieces, sand traps
// that swallow what is dragged onto them, and eat-man flowers that grow, bite
// and sprout.
#include <algorithm>
#include <cstdint>

#include "MouseSprite.h"
#include "MyEatFlower.h"
#include "CreatureAnimations.h"
#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

bool notCovered(const MySprite* p) { return p->cover != kMySpCoverFrozen && p->cover != kMySpCoverBarrier; }

// Neither blocked nor trapped (nor any other non-piece type), not frozen, not a barrier.
bool edible(const MySprite* p) { return p->type != 5 && p->type != 6 && p->type != 7 && notCovered(p); }

Sprite* frameOrBlank(const char* frame, const char* atlas, const char* texture) {
    Sprite* s = nullptr;
    if (MyTileMap::checkSpriteFrameIsExistOrNot(frame, atlas, texture)) s = Sprite::createWithSpriteFrameName(frame);
    // Without its art the creature still plays its part, unseen.
    return s ? s : Sprite::create();
}

}  // namespace

// ---- shared -------------------------------------------------------------------------

MyEatFlower* MyTileMap::eatFlowerAt(int i, int j) const {
    if (i < 0 || j < 0 || i >= static_cast<int>(eatFlowers.size())) return nullptr;
    const auto& column = eatFlowers[static_cast<size_t>(i)];
    return j < static_cast<int>(column.size()) ? column[static_cast<size_t>(j)] : nullptr;
}

void MyTileMap::releaseCreatures() {
    for (MouseSprite* mouse : robberList) {
        if (Sprite* node = mouse->node()) node->removeFromParentAndCleanup(true);
        mouse->release();
    }
    robberList.clear();
    for (Sprite* sand : sandTrapSprites) sand->release();
    sandTrapSprites.clear();
    for (auto& column : eatFlowers)
        for (MyEatFlower*& flower : column) {
            if (!flower) continue;
            if (flower->node() && flower->node()->getParent())
                flower->node()->getParent()->removeFromParentAndCleanup(true);
            flower->release();
            flower = nullptr;
        }
}

// ---- robber mice ----------------------------------------------------------------------

void MyTileMap::robberInitial(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !tileMap) {
        log("robber: no cell (%d, %d) for a mouse", i, j);
        return;
    }
    auto* mouse = new MouseSprite();
    Sprite* node = frameOrBlank("stjz_0000.png", "MainGame.plist", "MainGame.pvr.ccz");
    mouse->setNode(node);
    node->setPosition(cell->centre);
    if (specialSprite) specialSprite->thiefStaticAnimation(node);
    robberList.push_back(mouse);  // the list keeps the first reference
    turnMySp(i, j, mouse);
    tileMap->addChild(node, 13);
}

void MyTileMap::turnMySp(int i, int j, MouseSprite* mouse) {
    if (!mouse) return;
    MySpTileBox* cell = cellAt(i, j);
    MySprite* piece = cell ? cell->piece : nullptr;
    // A piece being cleared, or about to be, is not the mouse's to take.
    if (piece && piece->node() && edible(piece) && !piece->marked && !could_MergeOrnot(i, j)) {
        piece->type = kMySpTypeBlocked;
        piece->node()->setVisible(false);
        piece->stolen = 1;
        mouse->stolenBoxes.push_back(cell);
    }
    if (mouse->node()) mouse->node()->setRotation(0);
}

void MyTileMap::robberThiefMySp(int i, int j, MouseSprite* mouse) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !mouse || !mouse->node()) return;
    Sprite* node = mouse->node();
    if (specialSprite) specialSprite->thiefStealMySpriteAnimation(node);
    RefPtr<MouseSprite> keep(mouse);
    Action* walk = Sequence::create({
        MoveTo::create(1.0, cell->centre),
        DelayTime::create(0.05),
        CallFunc::create([this, keep, i, j] {
            if (keep->node()) turnMySp(i, j, keep.get());
        }),
    });
    walk->setTag(kMouseWalkTag);
    node->runAction(walk);
}

void MyTileMap::mouseForwardOneStepWithEveryMoves() {
    // The bonus phase is the player's own: mice neither walk nor come.
    if (bonusPhase) return;
    // A cell the mouse may step into: empty, or a free piece that is not frozen.
    auto open = [this](int i, int j) {
        MySpTileBox* cell = cellAt(i, j);
        if (!cell) return false;
        const MySprite* p = cell->piece;
        return !p || (isFreeType(p->type) && p->cover != kMySpCoverFrozen);
    };
    auto hasTile = [this](int i, int j) {
        if (!onBoard(i, j)) return false;
        if (mapLayer) return mapLayer->getTileGIDAt(i, j) != 0;
        const MySpTileBox* cell = cellAt(i, j);
        return cell && cell->landform != kLandformHole;
    };

    bool left = false;
    // Every mouse of the list steps, also when an earlier one left in this turn.
    const std::vector<RefPtr<MouseSprite>> mice(robberList.begin(), robberList.end());
    for (const RefPtr<MouseSprite>& m : mice) {
        MouseSprite* mouse = m.get();
        if (!mouse->node()) continue;
        MySpTileBox* at = getRobberPositionOnTile(mouse->node()->getPosition());
        if (!at || at->column == 0) {
            robberRemove(mouse);
            left = true;
            continue;
        }
        const int i = at->column - 1, j = at->row;
        if (open(i, j)) {
            robberThiefMySp(i, j, mouse);
        } else if (j > 0 && open(i, j - 1)) {
            mouse->node()->setRotation(45);
            robberThiefMySp(i, j - 1, mouse);
        } else if (j + 1 < tileHeightNum && open(i, j + 1)) {
            mouse->node()->setRotation(-45);
            robberThiefMySp(i, j + 1, mouse);
        }
        // Walled in: holes wherever it could step, the edge rows included.
        if (!hasTile(i, j) && !hasTile(i, j - 1) && !hasTile(i, j + 1)) {
            robberRemove(mouse);
            left = true;
        }
    }
    // One refill for every mouse that left: two refills at once would share one fall count.
    if (left) afterDelSameMySp();

    if (levelHasNoRobber || !robberList.empty() || tileWidthNum <= 0 || tileHeightNum <= 0) return;
    Random& random = Random::instance();
    random.random32();  // a draw made before the first try is not used
    const int column = tileWidthNum - 1;
    for (int tries = 0; tries < 30; ++tries) {
        const int row = static_cast<int>(random.random32() % static_cast<uint32_t>(tileHeightNum));
        const MySpTileBox* cell = cellAt(column, row);
        const MySprite* p = cell ? cell->piece : nullptr;
        if (p && p->node() && isFreeType(p->type) && notCovered(p)) {
            robberInitial(column, row);
            return;
        }
    }
}

MySpTileBox* MyTileMap::getRobberPositionOnTile(Vec2 p) {
    const Vec2 scaled = p * scale_Tile;
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = tileHeightNum - 1; j >= 0; --j)
            if (MySpTileBox* cell = cellAt(i, j); cell && cell->rect.containsPoint(scaled)) return cell;
    return nullptr;
}

bool MyTileMap::robberRemovedIfEliminatedAround(int i, int j) {
    if (!onBoard(i, j)) return false;
    const int around[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // left, up, right, down
    for (const auto& d : around) {
        const int ni = i + d[0], nj = j + d[1];
        if (!onBoard(ni, nj)) continue;
        const MySpTileBox* cell = cellAt(ni, nj);
        const MySprite* p = cell ? cell->piece : nullptr;
        if (p && p->type != kMySpTypeBlocked && notCovered(p) && p->marked) return true;
    }
    return false;
}

void MyTileMap::checkRobberCouldRemoveOrNot() {
    const std::vector<RefPtr<MouseSprite>> mice(robberList.begin(), robberList.end());
    for (const RefPtr<MouseSprite>& m : mice) {
        if (!m->node()) continue;
        const MySpTileBox* at = getRobberPositionOnTile(m->node()->getPosition());
        if (at && robberRemovedIfEliminatedAround(at->column, at->row)) robberRemove(m.get());
    }
}

void MyTileMap::robberRemove(MouseSprite* mouse) {
    if (!mouse) return;
    RefPtr<MouseSprite> keep(mouse);
    for (MySpTileBox* cell : mouse->stolenBoxes) {
        if (!checkpTileBox_IJ_MySpriteDef_IsValid(cell->column, cell->row)) continue;
        // The cell may hold another piece by now (a flower let go of it and it refilled).
        if (!cell->piece->stolen) continue;
        spriteFactory->freeMySprite(cell->piece);
        cell->piece = nullptr;
    }
    mouse->stolenBoxes.clear();
    if (Sprite* node = mouse->node()) node->removeFromParentAndCleanup(true);
    mouse->setNode(nullptr);
    const auto it = std::find(robberList.begin(), robberList.end(), mouse);
    if (it != robberList.end()) {
        robberList.erase(it);
        mouse->release();
    }
}

// ---- sand traps ---------------------------------------------------------------------------

void MyTileMap::sandTrapInitial(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node() || cell->piece->trapped || !tileMap) return;
    Sprite* sand = frameOrBlank("quicksand.png", "MainGame.plist", "MainGame.pvr.ccz");
    sand->setPosition(cell->centre);
    tileMap->addChild(sand, 6);
    sand->retain();
    sandTrapSprites.push_back(sand);
    MySprite* piece = cell->piece;
    piece->node()->setVisible(false);
    piece->trapped = 1;
    piece->type = kMySpTypeTrapped;
}

void MyTileMap::sandTrapMoveTo(MySpTileBox* first, MySpTileBox* second) {
    if (!sandTrapReady) {
        firstBox = secondBox = lastSecondBox = nullptr;
        return;
    }
    if (!first || !second || !first->piece || !second->piece) return;
    MySpTileBox* mover = nullptr;  // the cell whose piece slides onto the trap
    MySpTileBox* trap = nullptr;
    if (first->piece->trapped) {
        mover = second;
        trap = first;
    } else if (second->piece->trapped) {
        mover = first;
        trap = second;
    } else {
        return;
    }
    Sprite* node = mover->piece->node();
    if (!node) return;
    sandTrapReady = 0;
    // The slide is a move like a swap: nothing else may start until the board is still.
    setPhase(BoardPhase::SandTrap);
    moveWaitCount.begin();
    moveWaitCount.setOnZero([this, mover] { sandTrapRemove(mover); });
    WaitToken arrived = moveWaitCount.take();
    node->runAction(Sequence::create({
        MoveTo::create(0.2, trap->centre),
        CallFunc::create([arrived]() mutable { arrived.complete(); }),
    }));
}

void MyTileMap::sandTrapRemove(MySpTileBox* box) {
    MySprite* piece = box ? box->piece : nullptr;
    if (piece && isFreeType(piece->type) && piece->cover != kMySpCoverFrozen) {
        // Swallowed: it counts toward no goal.
        spriteFactory->freeMySprite(piece);
        box->piece = nullptr;
        displayMyMovesNum();
        afterDelSameMySp();  // its settle hands the board back and makes the level-end check
    } else if (piece && piece->node()) {
        moveWaitCount.begin();
        moveWaitCount.setOnZero([this] {
            if (m_phase == BoardPhase::SandTrap) stageOver();
        });
        WaitToken back = moveWaitCount.take();
        piece->node()->runAction(Sequence::create({
            MoveTo::create(0.2, box->centre),
            CallFunc::create([back]() mutable { back.complete(); }),
        }));
    } else if (m_phase == BoardPhase::SandTrap) {
        stageOver();
    }
    sandTrapReady = 1;
    firstBox = secondBox = lastSecondBox = nullptr;
}

// ---- eat-man flowers ----------------------------------------------------------------------

void MyTileMap::eatManFlowerInitial(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || cell->piece->marked) return;
    if (!tileMap || !specialSprite || eatFlowerAt(i, j)) return;
    Sprite* base = frameOrBlank("Comp1_0.png", "MainGame.plist", "MainGame.pvr.ccz");
    base->setPosition(cell->centre);
    tileMap->addChild(base, 13);
    MyEatFlower* flower = specialSprite->addEatFlowerToTileMapAndInitEatFlower();
    const Size size = base->getContentSize();
    flower->node()->setPosition(size.width * 0.5f, size.height * 0.5f);
    base->addChild(flower->node(), 3);
    eatFlowers[static_cast<size_t>(i)][static_cast<size_t>(j)] = flower;  // the grid keeps the reference
    MySprite* root = cell->piece;
    root->type = kMySpTypeBlocked;
    if (root->node()) root->node()->setVisible(false);
    root->eaten = 1;
    root->number = kMySpNumberNone;
}

void MyTileMap::eatFlowerChangeStateFromCloseToOneToTwoToThree() {
    // Read the grid as it goes: a flower that sprouts later in this order grows at once.
    for (int j = tileHeightNum - 1; j >= 0; --j) {
        for (int i = 0; i < tileWidthNum; ++i) {
            MyEatFlower* flower = eatFlowerAt(i, j);
            if (!flower) continue;
            RefPtr<MyEatFlower> keep(flower);
            switch (flower->stage) {
                case kEatFlowerStageOne:
                    if (specialSprite) specialSprite->eatFlowerFromOneStageChangeToTwoStageAnimation(flower->node());
                    flower->stage = kEatFlowerStageTwo;
                    break;
                case kEatFlowerStageTwo:
                    eatFlowerEatMySpriteIfAroundMySpExist(i, j);
                    break;
                case kEatFlowerClosed:
                    if (specialSprite) specialSprite->eatFlowerFromCloseStageChangeToTwoStageAnimation(flower->node());
                    flower->stage = kEatFlowerStageOne;
                    break;
                default:
                    break;
            }
        }
    }
}

void MyTileMap::eatFlowerEatMySpriteIfAroundMySpExist(int i, int j) {
    MyEatFlower* flower = eatFlowerAt(i, j);
    if (!flower) return;
    struct Side {
        int di, dj;
        float rotation;
    };
    const Side sides[4] = {{-1, 0, 0.f}, {0, -1, 90.f}, {1, 0, 180.f}, {0, 1, 270.f}};  // left, up, right, down
    for (const Side& s : sides) {
        const int ni = i + s.di, nj = j + s.dj;
        if (!onBoard(ni, nj)) continue;
        const MySpTileBox* cell = cellAt(ni, nj);
        if (!cell || !cell->piece) continue;
        // The first neighbour with a piece decides.
        if (!edible(cell->piece)) break;
        if (Sprite* node = flower->node()) {
            node->setRotation(s.rotation);
            eatFlowerAttackAroundMySpriteAnimation(node, ni, nj);
        }
        return;
    }
    makeMySpAroundEatFlowerIsNullIfItRemovedOrProduceNew(i, j);
    if (tileWidthNum > 0 && tileHeightNum > 0) {
        Random& random = Random::instance();
        for (int tries = 0; tries < 30; ++tries) {
            const int c = static_cast<int>(random.random32() % static_cast<uint32_t>(tileWidthNum));
            const int r = static_cast<int>(random.random32() % static_cast<uint32_t>(tileHeightNum));
            const MySpTileBox* cell = cellAt(c, r);
            const MySprite* p = cell ? cell->piece : nullptr;
            if (p && edible(p) && !p->marked && !p->eaten) {
                eatManFlowerInitial(c, r);
                break;
            }
        }
    }
    debug("domerge.......7::...");
}

void MyTileMap::eatFlowerAttackAroundMySpriteAnimation(Sprite* sprite, int ti, int tj) {
    if (!sprite) return;
    // The bite frames count only where the art has them.
    checkSpriteFrameIsExistOrNot("sgj_0000.png", "SpecialSpAnimate.plist", "SpecialSpAnimate.pvr.ccz");
    Animation* open = MySpecialSprite::cachedFrames("sgj_000%d.png", 0, 13, 0.3f / 14);
    Animation* close = MySpecialSprite::cachedFrames("sgj_000%d.png", 14, 27, 0.7f / 15);
    if (checkSpriteFrameIsExistOrNot("srhz_0.png", "MainGame.plist", "MainGame.pvr.ccz"))
        close->addSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("srhz_0.png"));
    // The waits keep the bite's timing when frames are missing.
    Action* bite = Sequence::create({
        Spawn::create({Animate::create(open), DelayTime::create(0.3)}),
        CallFunc::create([this, ti, tj] { eatManFlowerAroundChangeAfterEatMySp(ti, tj); }),
        Spawn::create({Animate::create(close), DelayTime::create(0.7)}),
    });
    bite->setTag(kFlowerBiteTag);
    sprite->runAction(bite);
}

void MyTileMap::eatManFlowerAroundChangeAfterEatMySp(int ti, int tj) {
    MySpTileBox* cell = cellAt(ti, tj);
    MySprite* piece = cell ? cell->piece : nullptr;
    // The player may have moved in the 0.3 s of the bite: only a piece still free and
    // outside any line is eaten.
    if (!piece || !edible(piece) || piece->marked || could_MergeOrnot(ti, tj)) return;
    if (piece->node()) piece->node()->setVisible(false);
    piece->type = kMySpTypeBlocked;
    piece->eaten = 1;
}

void MyTileMap::makeMySpAroundEatFlowerIsNullIfItRemovedOrProduceNew(int i, int j) {
    const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, up, down
    for (const auto& d : around) {
        const int ni = i + d[0], nj = j + d[1];
        if (!onBoard(ni, nj)) continue;
        MySpTileBox* cell = cellAt(ni, nj);
        const MySprite* p = cell ? cell->piece : nullptr;
        if (!p || !p->eaten || !notCovered(p) || p->type != kMySpTypeBlocked) continue;
        removeEatManFlower(ni, nj);  // a flower rooted there goes with its cell
        if (cell->piece) {
            spriteFactory->freeMySprite(cell->piece);  // counts toward no goal
            cell->piece = nullptr;
        }
    }
}

void MyTileMap::removeEatManFlower(int i, int j) {
    if (!onBoard(i, j)) return;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node() || !cell->piece->eaten) return;
    MyEatFlower* flower = eatFlowerAt(i, j);
    if (!flower || !flower->node() || !flower->node()->getParent()) return;
    spriteFactory->freeMySprite(cell->piece);
    cell->piece = nullptr;
    flower->node()->getParent()->removeFromParentAndCleanup(true);  // the base, the picture with it
    eatFlowers[static_cast<size_t>(i)][static_cast<size_t>(j)] = nullptr;
    flower->release();
}

void MyTileMap::checkEatManFlowerCouldRemovedAndRemovedIfCan(int i, int j) {
    const MyEatFlower* flower = eatFlowerAt(i, j);
    // Closed flowers and flowers at stage one cannot be destroyed.
    if (!flower || flower->stage != kEatFlowerStageTwo || !flower->node()) return;
    if (!robberRemovedIfEliminatedAround(i, j)) return;
    makeMySpAroundEatFlowerIsNullIfItRemovedOrProduceNew(i, j);
    removeEatManFlower(i, j);
}
