// Lawn heals the piece on it, bog rots it, and rot spreads along a line.
#include <algorithm>
#include <cstdio>

#include "MyTileMap.h"
#include "engine/Action.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

bool MyTileMap::replacePicture(int i, int j, const char* frame, const char* atlas, const char* texture, bool hop,
                               bool rotten) {
    MySpTileBox* cell = cellAt(i, j);
    MySprite* piece = cell->piece;
    if (!checkSpriteFrameIsExistOrNot(frame, atlas, texture)) return false;
    Sprite* picture = Sprite::createWithSpriteFrameName(frame);
    if (!picture) return false;

    std::vector<FiniteTimeAction*> steps;
    Sprite* old = piece->node();
    if (hop) steps.push_back(MoveBy::create(0.15, Vec2(0, 0.15f * old->getContentSize().height)));
    steps.push_back(Place::create(cell->centre));
    if (rotten) steps.push_back(CallFunc::create([this, i, j] { changeMySpRotToGreenIfAllTileMapLandformIsMow(i, j); }));
    WaitToken turned = landformWaitCount.take();
    steps.push_back(CallFunc::create([turned]() mutable { turned.complete(); }));

    // The old picture goes with its animations and badges. A fall or an earlier change still
    // running on it goes too; their tokens count down for them. The piece is at its cell's
    // centre from now on: it no longer waits to land.
    piece->landingPending = 0;
    RefPtr<Sprite> keepOld(old);
    old->removeAllChildrenWithCleanup(true);
    old->removeFromParentAndCleanup(true);
    picture->setPosition(cell->centre);
    if (tileMap) tileMap->addChild(picture, 9);
    piece->setNode(picture);
    piece->rot = rotten ? kMySpRotRotten : kMySpRotNormal;
    picture->runAction(Sequence::create(steps));
    // A piece already queued for clearing lost its removal animation with its old picture: it
    // plays again on the new one.
    const auto& queued = removeSpArr[static_cast<size_t>(piece->type)];
    if (std::find(queued.begin(), queued.end(), piece) != queued.end()) myAnimationOfPlaceMerge(i, j, cell->centre);
    return true;
}

void MyTileMap::changeMySpRotToGreen(int i, int j) {
    if (!onBoard(i, j)) return;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node() || cell->landform != kLandformLawn) return;
    const kMySpType t = cell->piece->type;
    if (t < 0 || t > 4) return;
    char frame[32] = {};
    std::snprintf(frame, sizeof frame, "MySprite%d_0.png", t);
    replacePicture(i, j, frame, "MySpRamAnimate.plist", "MySpRamAnimate.pvr.ccz",
                   cell->piece->rot == kMySpRotRotten, false);
}

void MyTileMap::changeMySpGreenToRot(int i, int j) {
    if (!onBoard(i, j)) return;
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    const kMySpType t = cell->piece->type;
    if (t < 0 || t > 4) return;
    char frame[32] = {};
    std::snprintf(frame, sizeof frame, "MySp%dRot.png", t);
    replacePicture(i, j, frame, "MainGame.plist", "MainGame.pvr.ccz", cell->piece->rot == kMySpRotNormal, true);
}

namespace {
// The two legs of the run through (i, j): from (i, j) back to the edge, then on from the next cell.
template <class Fn>
void walkRun(MyTileMap& b, int i, int j, bool horizontal, Fn fn) {
    MySpTileBox* centre = b.cellAt(i, j);
    if (!centre || !centre->piece) return;
    const kMySpType t = centre->piece->type;
    auto same = [&](int c, int r) {
        MySpTileBox* cell = b.cellAt(c, r);
        return cell && cell->piece && cell->piece->type == t;
    };
    if (horizontal) {
        for (int c = i; c >= 0 && same(c, j); --c) fn(c, j);
        for (int c = i + 1; c < tileWidthNum && same(c, j); ++c) fn(c, j);
    } else {
        for (int r = j; r >= 0 && same(i, r); --r) fn(i, r);
        for (int r = j + 1; r < tileHeightNum && same(i, r); ++r) fn(i, r);
    }
}
}  // namespace

void MyTileMap::changeMySpGreenToRotIfHasOneRotInEliminatedSp(int i, int j) {
    if (!onBoard(i, j)) return;
    auto rotNormal = [this](int c, int r) {
        if (cellAt(c, r)->piece->rot == kMySpRotNormal) changeMySpGreenToRot(c, r);
    };
    if (couldRow_MergeOrnot(i, j)) walkRun(*this, i, j, true, rotNormal);
    if (couldLine_MergeOrnot(i, j)) walkRun(*this, i, j, false, rotNormal);
}

void MyTileMap::changeMySpRotToGreenIfAllTileMapLandformIsMow(int i, int j) {
    if (!onBoard(i, j)) return;
    if (tileMapIsAllMowInAllEliminatedSp(i, j)) changeMySpRotToGreenWithAllOfTileMapIsMowOrNormalOfTileMapIsGreen(i, j);
}

bool MyTileMap::tileMapIsAllMowInAllEliminatedSp(int i, int j) {
    if (!onBoard(i, j)) return false;
    const bool row = couldRow_MergeOrnot(i, j);
    const bool column = couldLine_MergeOrnot(i, j);
    if (!row && !column) return false;
    bool allOnLawn = true;
    auto check = [&](int c, int r) {
        MySpTileBox* cell = cellAt(c, r);
        if (cell->piece->rot == kMySpRotRotten && cell->landform != kLandformLawn) allOnLawn = false;
    };
    if (row) walkRun(*this, i, j, true, check);
    if (column) walkRun(*this, i, j, false, check);
    return allOnLawn;
}

void MyTileMap::changeMySpRotToGreenWithAllOfTileMapIsMowOrNormalOfTileMapIsGreen(int i, int j) {
    if (!onBoard(i, j)) return;
    auto heal = [this](int c, int r) {
        MySpTileBox* cell = cellAt(c, r);
        if (cell->piece->rot == kMySpRotRotten && cell->landform == kLandformLawn) changeMySpRotToGreen(c, r);
    };
    // One direction only, the horizontal one first.
    if (couldRow_MergeOrnot(i, j)) {
        walkRun(*this, i, j, true, heal);
    } else if (couldLine_MergeOrnot(i, j)) {
        walkRun(*this, i, j, false, heal);
    }
}
