// The board's grid and its small shared operations.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CreatureAnimations.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/Director.h"
#include "PlayerState.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

// The counters drive the cascade: each stage takes tokens while its animations run, and the
// callback set here starts the next stage when the last token is back.
MyTileMap::MyTileMap() {
    spriteFactory = new MySpriteFactory();
    // Each wait goes on when its count comes down to zero.
    mergeWaitCount.setOnZero([this] { callDomergeOver(); });
    landformWaitCount.setOnZero([this] { changeOver(); });
    fallWaitCount.setOnZero([this] { doMergeOver(); });
    fourEffectsRunning.setOnZero([this] { passOverIfNothingLeft(); });
    // This count can reach zero with nothing queued, so the clearing step runs only while some
    // removal list still holds a piece.
    clearingWaitCount.setOnZero([this] {
        if (removalPending()) clearMySpriteArrAndPointer();
    });
    reshuffleWaitCount.setOnZero([this] { reshuffleOver(); });
}

MyTileMap::~MyTileMap() {
    // Left while the bonus moves played themselves: the next scene runs at its own pace.
    if (bonusAutoPlay) engine::Director::getInstance()->setSpeed(speedBeforeBonus);
    // Must come before the factory is released below, because releaseBoard hands the pieces back
    // through spriteFactory.
    releaseBoard();
    if (specialSprite) specialSprite->release();
    specialSprite = nullptr;
    if (spriteFactory) spriteFactory->release();
    spriteFactory = nullptr;
    if (tileMap) tileMap->release();
    tileMap = nullptr;
    mapLayer = nullptr;
}

// Empties the grids and drops the pointers into them, so it serves both the destructor and
// allocateGrids. It needs a live spriteFactory whenever pieces remain.
void MyTileMap::releaseBoard() {
    releaseCreatures();
    hintBoxes.clear();
    hintPieces.clear();
    hintSourceBox = hintTargetBox = nullptr;
    // A piece taken into a pass is in its cell and in a removal list at once: free it once.
    std::vector<MySprite*> pieces;
    for (auto& column : cells) {
        for (MySpTileBox*& cell : column) {
            if (!cell) continue;
            if (cell->piece) pieces.push_back(cell->piece);
            cell->release();
            cell = nullptr;
        }
    }
    for (int k = 0; k < 6; ++k) {
        pieces.insert(pieces.end(), removeSpArr[k].begin(), removeSpArr[k].end());
        removeSpArr[k].clear();
        removeBoxArr[k].clear();
    }
    // unique removes only neighbouring equals, so the pointers are sorted first: p, q, p becomes
    // p, p, q and then p, q, and p is freed once.
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    for (MySprite* piece : pieces) spriteFactory->freeMySprite(piece);
    for (auto& column : iceSprites)
        for (Sprite*& ice : column)
            if (ice) {
                ice->release();
                ice = nullptr;
            }
    cells.clear();
    iceSprites.clear();
    eatFlowers.clear();
    // These point at cells released above; left set, the next touch or swap would read freed
    // memory.
    firstBox = secondBox = lastSecondBox = touchBeganBox = touchMovedBox = nullptr;
    fourSourceBox = crossSourceBox = nullptr;
}

// Frees the old board, then makes w columns of h empty slots, indexed column first as in
// cells[i][j]. The slots stay null until something fills them.
void MyTileMap::allocateGrids(int w, int h) {
    releaseBoard();
    // A negative size cast to size_t would become a huge count, so it is treated as an empty
    // board.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    cells.assign(static_cast<size_t>(w), std::vector<MySpTileBox*>(static_cast<size_t>(h), nullptr));
    iceSprites.assign(static_cast<size_t>(w), std::vector<Sprite*>(static_cast<size_t>(h), nullptr));
    eatFlowers.assign(static_cast<size_t>(w), std::vector<MyEatFlower*>(static_cast<size_t>(h), nullptr));
}

// Null means either outside the grid or a slot not filled yet. The bounds come from the vectors
// themselves, so a call before allocation also gives null.
MySpTileBox* MyTileMap::cellAt(int i, int j) const {
    if (i < 0 || j < 0 || i >= static_cast<int>(cells.size())) return nullptr;
    const auto& column = cells[static_cast<size_t>(i)];
    if (j >= static_cast<int>(column.size())) return nullptr;
    return column[static_cast<size_t>(j)];
}

// Row 0 is at the top while y grows upwards, so the row is flipped: with 9 rows, row 8 is centred
// half a tile above zero and row 0 eight and a half tiles above it.
Vec2 MyTileMap::cellCentre(int i, int j) {
    return Vec2(i * tileSizeWidth + tileSizeWidth / 2, (tileHeightNum - 1 - j) * tileSizeHeight + tileSizeHeight / 2);
}

// Same flipped rows as cellCentre, but multiplied by scale_Tile, which cellCentre leaves out.
Rect MyTileMap::cellRect(int i, int j) {
    return Rect(i * tileSizeWidth * scale_Tile, (tileHeightNum - 1 - j) * tileSizeHeight * scale_Tile,
                tileSizeWidth * scale_Tile, tileSizeHeight * scale_Tile);
}

// Expects a point with the map's position already subtracted, as the touch handlers do; gives null
// when no cell contains it.
MySpTileBox* MyTileMap::get_SpTileBoxBaseOnTouPos(Vec2 p) {
    // Bottom row first, then left to right: a point on a shared border goes to the first cell found.
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i)
            if (MySpTileBox* cell = cellAt(i, j); cell && cell->rect.containsPoint(p)) return cell;
    return nullptr;
}

bool MyTileMap::checkpTileBox_IJ_MySpriteDef_IsValid(int i, int j) {
    if (i < 0 || j < 0 || i >= tileWidthNum || j >= tileHeightNum) return false;
    MySpTileBox* cell = cellAt(i, j);
    return cell && cell->piece && cell->piece->node();
}

// Loads the atlas only when the frame is not cached, then looks again, so false means the frame is
// missing even after loading.
bool MyTileMap::checkSpriteFrameIsExistOrNot(const char* frame, const char* atlas, const char* texture) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (cache->hasSpriteFrame(frame)) return true;
    cache->addSpriteFramesWithFile(atlas, texture);
    return cache->getSpriteFrameByName(frame) != nullptr;
}

void MyTileMap::setRestoreOriginalFrameIfStopAniamtionInMidAniamte(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece || !cell->piece->node()) return;
    const kMySpType k = cell->piece->type;
    // Only types 0 to 4 are reset here; other pieces keep the picture they have.
    if (k < 0 || k > 4) return;
    char frame[32] = {};
    std::snprintf(frame, sizeof frame, "MySprite%d_0.png", k);
    if (checkSpriteFrameIsExistOrNot(frame, "MySpRamAnimate.plist", "MySpRamAnimate.pvr.ccz"))
        cell->piece->node()->setSpriteFrame(frame);
}

void MyTileMap::placeMySpriteToRightPosition() {
    for (int j = tileHeightNum - 1; j >= 0; --j)
        for (int i = 0; i < tileWidthNum; ++i)
            if (checkpTileBox_IJ_MySpriteDef_IsValid(i, j)) {
                MySpTileBox* cell = cellAt(i, j);
                cell->piece->node()->setPosition(cell->centre);
            }
}

void MyTileMap::mySpriteRandomAnimation() {
    // Guards the modulo below against a zero divisor.
    if (tileWidthNum <= 0 || tileHeightNum <= 0) return;
    Random& random = Random::instance();
    // Both numbers are drawn before the cell is looked at, so a call uses up two draws even when
    // no animation follows. Moving a check between them would shift the random sequence.
    const int i = static_cast<int>(random.random32() % static_cast<uint32_t>(tileWidthNum));
    const int j = static_cast<int>(random.random32() % static_cast<uint32_t>(tileHeightNum));
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || !cell->piece) return;
    MySprite* piece = cell->piece;
    if (!isFreeType(piece->type) || piece->hinting || cell->landform == kLandformBog) return;
    spriteFactory->MySpriteAnimation(piece, 0.f);
}

// Replaces whatever piece the cell holds with a new one of type k, 0 to 4. On false nothing has
// changed: the checks all come before the old piece is freed.
bool MyTileMap::putPiece(int i, int j, int k) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || cell->landform == kLandformHole || k < 0 || k > 4 || !tileMap) return false;
    if (cell->piece) spriteFactory->freeMySprite(cell->piece);
    cell->piece = spriteFactory->getSprite(k);
    cell->piece->node()->setPosition(cell->centre);
    tileMap->addChild(cell->piece->node(), 9);
    return true;
}

// Clears the hint flag, which lets mySpriteRandomAnimation pick this piece again.
void MyTileMap::isRunAnimation(MySprite* piece) {
    if (piece) piece->hinting = 0;
}

bool MyTileMap::isKeyContextExist(char* key) { return PlayerState::intKeyExists(key); }

bool MyTileMap::isKeyContextExistf(char* key) { return PlayerState::floatKeyExists(key); }

// Writes zero without checking for the key, so an existing value is overwritten; callers wanting
// to keep it must ask isKeyContextExistf first.
void MyTileMap::initKeyContext(char* key) { PlayerState::writeFloat(key, 0.0f); }

void MyTileMap::changeKeyAndSave(char* key, float value) { PlayerState::writeFloat(key, value); }

void MyTileMap::SaveDataForeverWhenQuitCurrentScene() {
    if (mainGame) mainGame->savePropInf();
}
