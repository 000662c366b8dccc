// Boosters on the board: the target arrow, the shovel, the wind that clears a
// row, the same-kind clear and the five extra moves. The reshuffle booster is
// the board's own reshuffle.
#include <cstdio>
#include <vector>

#include "MainGame.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr int kArrowMoveTag = 152;  // the arrow's glide, stopped when the target changes again
constexpr float kArrowCellsLeft = 1.8f;
constexpr int kShovelFrames = 36;  // 0..35, a second in all
constexpr int kWindFrames = 54;    // 0..53, half a second in all
constexpr int kGustFirst = 1, kGustLast = 15;

// A sprite from a sheet's frame, loading the sheet when needed; blank without the art.
Sprite* effectSprite(const char* frame, const char* sheet, const char* texture) {
    Sprite* s = nullptr;
    if (MyTileMap::checkSpriteFrameIsExistOrNot(frame, sheet, texture)) s = Sprite::createWithSpriteFrameName(frame);
    return s ? s : Sprite::create();
}

// The frames named by `format` for first..last that the sheet has, the others left out.
Animation* effectAnimation(const char* format, int first, int last, float delay) {
    std::vector<SpriteFrame*> frames;
    char name[40];
    for (int k = first; k <= last; ++k) {
        std::snprintf(name, sizeof name, format, k);
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) frames.push_back(f);
    }
    Animation* animation = Animation::create(frames, delay);
    animation->setRestoreOriginalFrame(true);
    return animation;
}

bool targetable(const MySpTileBox* cell) {
    return cell && cell->piece && cell->piece->type != kMySpTypeBlocked;
}
}  // namespace

// ---- the target and its arrow ------------------------------------------------------

Vec2 MyTileMap::directArrowPlace(const MySpTileBox* cell) {
    return cell->centre - Vec2(tileSizeWidth * scale_Tile * kArrowCellsLeft, 0);
}

namespace {
// The arrow stands at its place, 1.8 cells left of the target, and reaches to
// just short of the target cell's left edge: its tip points at the target, not
// at the piece beside it. Where the place lies off the screen's left edge (a
// target in the first column of a wide board), the arrow points from the right
// instead, mirrored.
constexpr float kArrowTipGap = 4.f;

void aimArrow(Node* arrow, const MySpTileBox* cell, Node* tileMap, bool glide) {
    const float cellWidth = tileSizeWidth * scale_Tile;
    const float length = arrow->getContentSize().width;
    if (length <= 0) return;
    const float reach = cellWidth * (kArrowCellsLeft - 0.5f) - kArrowTipGap;
    arrow->setAnchorPoint(Vec2(1.f - reach / length, 0.5f));
    Vec2 place = MyTileMap::directArrowPlace(cell);
    const float tail = place.x - (1.f - reach / length) * length;
    const bool mirrored = tileMap->convertToWorldSpace(Vec2(tail, place.y)).x < 0;
    if (mirrored) place = cell->centre + Vec2(cellWidth * kArrowCellsLeft, 0);
    arrow->setScaleX(mirrored ? -1.f : 1.f);
    arrow->stopAllActionsByTag(kArrowMoveTag);
    if (!glide) {
        arrow->setPosition(place);
        return;
    }
    Action* move = MoveTo::create(0.5, place);
    move->setTag(kArrowMoveTag);
    arrow->runAction(move);
}
}  // namespace

void MyTileMap::popDirectArrow(Ref*) {
    if (!tileMap) return;
    if (Node* old = tileMap->getChildByTag(kDirectArrowTag)) old->removeFromParentAndCleanup(true);
    Sprite* arrow = Sprite::createWithSpriteFrameName("seleGoal.png");
    if (!arrow) arrow = Sprite::create();
    if (!firstBox) firstBox = cellAt(tileWidthNum / 2, tileHeightNum / 2);
    if (firstBox) aimArrow(arrow, firstBox, tileMap, false);
    tileMap->addChild(arrow, 16, kDirectArrowTag);
    arrow->runAction(RepeatForever::create(Blink::create(3.0, 3)));
}

void MyTileMap::pickMySpWhenUseProp(Vec2 viewPoint) {
    beforeFirstTouch = 0;
    const float viewHeight = Director::getInstance()->getVisibleSize().height;
    const Vec2 scene(viewPoint.x, viewHeight - viewPoint.y);
    if (MySpTileBox* cell = get_SpTileBoxBaseOnTouPos(scene - mapPosition)) {
        if (cell->piece && cell->piece->type == kMySpTypeBlocked) return;  // the target stays
        firstBox = cell;
    }
    if (Sprite* marker = selectMarker()) marker->removeFromParentAndCleanup(true);
    if (targetable(firstBox)) selectMySpAnimation(firstBox->centre);
    rowCount = 0;
    lineCount = 0;
}

void MyTileMap::DirectArrowMoveWithTouch() {
    Node* arrow = tileMap ? tileMap->getChildByTag(kDirectArrowTag) : nullptr;
    if (!arrow || !firstBox) return;
    aimArrow(arrow, firstBox, tileMap, true);
}

void MyTileMap::removeDirectArrow() {
    if (!tileMap) return;
    for (int tag : {kDirectArrowTag, kSelectMarkerTag})
        if (Node* n = tileMap->getChildByTag(tag)) n->removeFromParentAndCleanup(true);
}

// ---- booster 1, the shovel -----------------------------------------------------------

void MyTileMap::prop1_RemoveOneOnTile() {
    if (targetable(firstBox)) prop1_shovel(firstBox->centre);
}

void MyTileMap::prop1_shovel(Vec2 p) {
    if (!tileMap) return;
    // No touch until the shovel is done: the target must stay, and nothing may swap
    // the piece it is about to clear.
    setPhase(BoardPhase::Booster);
    Sprite* shovel = effectSprite("shovel_0000.png", "shovel.plist", "shovel.pvr.ccz");
    shovel->setPosition(p + Vec2(0, tileSizeHeight * 0.5f));
    tileMap->addChild(shovel, 32);
    Animation* dig = effectAnimation("shovel_000%d.png", 0, kShovelFrames - 1, 1.0f / kShovelFrames);
    RefPtr<Sprite> keep(shovel);
    shovel->runAction(Sequence::create({
        Animate::create(dig),
        CallFunc::create([this, keep] { prop1_removeSp(keep.get()); }),
    }));
}

void MyTileMap::prop1_removeSp(Sprite* sprite) {
    if (mainGame) mainGame->reduceProp1Num();
    if (targetable(firstBox)) addMySpriteToRemoveSpArr(firstBox->column, firstBox->row);
    if (sprite) sprite->removeFromParentAndCleanup(true);
    // A cleared piece brings the refill, which gives the board back when it settles.
    if (m_phase == BoardPhase::Booster) stageOver();
}

// ---- booster 2, the wind -------------------------------------------------------------

void MyTileMap::prop2_RemoveRowOnTile() {
    if (targetable(firstBox)) prop2_clearRow(firstBox->centre);
}

void MyTileMap::prop2_clearRow(Vec2 p) {
    if (!tileMap) return;
    setPhase(BoardPhase::Booster);
    Sprite* wind = effectSprite("feng_0000.png", "clearOneRowAni.plist", "clearOneRowAni.pvr.ccz");
    wind->setPosition(p);
    tileMap->addChild(wind, 32);
    Animation* blow = effectAnimation("feng_000%d.png", 0, kWindFrames - 1, 1.0f / 108);
    RefPtr<Sprite> keep(wind);
    wind->runAction(Sequence::create({
        Animate::create(blow),
        // One step: taking the sprite away ends its own actions.
        CallFunc::create([this, keep, p] {
            prop2_removeRowSp(keep.get());
            prop2_clearRow2(p);
        }),
    }));
}

void MyTileMap::prop2_removeRowSp(Sprite* sprite) {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

void MyTileMap::prop2_clearRow2(Vec2 p) {
    if (!tileMap) return;
    Sprite* gust = effectSprite("fengtexiao_0001.png", "clearOneRowAni2.plist", "clearOneRowAni2.pvr.ccz");
    // Raised by half the row count, as the gust always was.
    gust->setPosition(p + Vec2(0, tileHeightNum * scale_Tile * 0.5f));
    tileMap->addChild(gust, 32);
    Animation* sweep = effectAnimation("fengtexiao_000%d.png", kGustFirst, kGustLast, 1.0f / 32);
    RefPtr<Sprite> keep(gust);
    gust->runAction(Sequence::create({
        Animate::create(sweep),
        CallFunc::create([this, keep] { prop2_removeRow2Sp(keep.get()); }),
    }));
}

void MyTileMap::prop2_removeRow2Sp(Sprite* sprite) {
    if (sprite) sprite->removeFromParentAndCleanup(true);
    if (firstBox) {
        const int j = firstBox->row;
        for (int i = 0; i < tileWidthNum; ++i) addMySpriteToRemoveSpArr(i, j);
    }
    if (mainGame) mainGame->reduceProp2Num();
    if (m_phase == BoardPhase::Booster) stageOver();
}

// ---- booster 4, every piece of one kind ------------------------------------------------

void MyTileMap::prop4_RemoveSameOnTile() {
    if (!targetable(firstBox)) return;
    if (MySpTileBox* middle = cellAt(tileWidthNum / 2, tileHeightNum / 2)) prop4_ClearSame(middle->centre);
    if (mainGame) mainGame->reduceProp4Num();
    const kMySpType kind = firstBox->piece->type;
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i)
            if (MySpTileBox* cell = cellAt(i, j); cell && cell->piece && cell->piece->type == kind)
                addMySpriteToRemoveSpArr(i, j);
    // Nothing may swap a piece that is on its way out: queueing one made the board busy.
}

// ---- booster 5, five more moves ----------------------------------------------------------

void MyTileMap::prop5_AddMovesOnTile() {
    if (mainGame) mainGame->reduceProp5Num();
    MovesNum = PlayerState::addClamped(MovesNum, 5);
    if (myScore) myScore->displayMyMovesNumChange(MovesNum);
}
