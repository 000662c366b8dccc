// Building a level's board from its map.
#include <cstdio>
#include <memory>

#include "MainGame.h"
#include "MyLevelDone.h"
#include "MyScore.h"
#include "CreatureAnimations.h"
#include "LevelFileCodes.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Director.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// The largest board the play scene draws: 9 x 9 cells of 72 points between its
// panels. The shipped maps have one tile layer and at most 71 objects.
constexpr int kMaxColumns = 9, kMaxRows = 9;
// Both sides of a map's cell are tested against this one limit. Together with nine columns and
// nine rows it keeps an accepted board within 648 by 648 points.
constexpr int kMaxCellSize = 72;
constexpr size_t kMaxTileLayers = 8;
constexpr size_t kMaxObjects = 512;

// Reads the level's map and checks it against what the board holds before a
// single tile is made: null, with one log line, when it cannot be played.
TileMap* loadBoardMap(const char* mapName) {
    // The unique pointer owns the parsed map through the checks, so each early return below frees
    // it. Ownership moves to the tile map only once the checks have passed.
    auto info = std::make_unique<TmxMapInfo>();
    if (!info->load(mapName)) return nullptr;  // the reader said why
    if (info->width() > kMaxColumns || info->height() > kMaxRows) {
        log("board: map \"%s\" is %d x %d cells, more than the %d x %d a board holds", mapName, info->width(),
            info->height(), kMaxColumns, kMaxRows);
        return nullptr;
    }
    if (info->tileWidth() > kMaxCellSize || info->tileHeight() > kMaxCellSize) {
        log("board: map \"%s\" has %d x %d cells, larger than the %d points a cell is drawn at", mapName,
            info->tileWidth(), info->tileHeight(), kMaxCellSize);
        return nullptr;
    }
    if (info->layers().size() > kMaxTileLayers) {
        log("board: map \"%s\" has %zu tile layers, more than %zu", mapName, info->layers().size(), kMaxTileLayers);
        return nullptr;
    }
    // A layer carries its own width and height, apart from those of the map. A map declared as 9 x
    // 9 could still bring a layer of 12 x 9, so the size test above does not cover this.
    for (const TmxTileLayer& layer : info->layers()) {
        if (layer.width > kMaxColumns || layer.height > kMaxRows) {
            log("board: layer \"%s\" of map \"%s\" is %d x %d cells, more than the %d x %d a board holds",
                layer.name.c_str(), mapName, layer.width, layer.height, kMaxColumns, kMaxRows);
            return nullptr;
        }
    }
    // The limit applies to the sum over the groups: two groups of 300 objects make 600 and are
    // refused, though each alone would fit under 512.
    size_t objects = 0;
    for (const TmxObjectGroup& group : info->objectGroups()) objects += group.objects.size();
    if (objects > kMaxObjects) {
        log("board: map \"%s\" has %zu objects, more than %zu", mapName, objects, kMaxObjects);
        return nullptr;
    }
    return TileMap::createWithMapInfo(std::move(info));
}

}  // namespace

// The early returns come before tileMap is assigned, so a refused level leaves that member as it
// was. After that point the order matters: sizes, then counters and flags, then the grids, and
// last the call that fills the board and starts its first pass.
void MyTileMap::initMyTileMap(Vec2, MainGame* owner) {
    visibleSize = Director::getInstance()->getVisibleSize();
    const int level = MyLevelNum;
    if (level > 114) return;
    mainGame = owner;
    if (level < 1) {
        log("board: there is no level %d", level);
        return;
    }

    // With the level already held to 1 through 114, the longest name is "map114.tmx", 11 bytes
    // with its terminator, so 16 bytes never cut it short.
    char mapName[16] = {};
    std::snprintf(mapName, sizeof mapName, "map%d.tmx", level);
    TileMap* map = loadBoardMap(mapName);
    if (!map) {
        log("board: level %d has no playable map \"%s\"; no board is built", MyLevelNum, mapName);
        return;
    }
    // Tested before the map is kept, because filling the board reads this layer for each cell
    // without a null check.
    if (!map->getLayer("map")) {
        log("board: map \"%s\" has no layer \"map\"; no board is built", mapName);
        return;
    }
    tileMap = map;
    // The member needs its own reference: with no owner, the map is not added to any parent that
    // would hold it.
    tileMap->retain();
    tileMap->setAnchorPoint(Vec2(0, 0));
    scale_Tile = 1.0f;
    tileMap->setScale(1.0f);
    const Size content = tileMap->getContentSize();
    // The anchor is the lower left corner, so half the board's size is taken off the middle of the
    // screen. A board 576 points wide on a 640 point view starts at 320 - 288 = 32.
    tileMap->setPosition(visibleSize.width * 0.5f - content.width * scale_Tile * 0.5f,
                         visibleSize.height * 0.5f - content.height * scale_Tile * 0.5f);
    mapPosition = tileMap->getPosition();
    if (owner) owner->addChild(tileMap, 9);

    tileWidthNum = static_cast<int>(tileMap->getMapSize().width);
    tileHeightNum = static_cast<int>(tileMap->getMapSize().height);
    tileSizeWidth = tileMap->getTileSize().width;
    tileSizeHeight = tileMap->getTileSize().height;

    // While this is set, refilled pieces are put straight into their cells without the timed fall,
    // and cleared pieces are not added to the player's collected counts.
    beforeFirstTouch = 1;
    teachLevel = 0;
    boardSettled = 1;
    fourSourceBox = crossSourceBox = nullptr;
    numberDecayPending = 0;
    teachShown = 0;
    hintShown = 0;
    sandTrapReady = 1;
    bonusPhase = false;
    moveSpent = 0;
    levelActive = true;

    myScore = MyScore::create();
    if (owner) {
        owner->addChild(myScore, 3);
        myScore->initMyScore(owner->topBackground);
        myScore->initMyScoreAndProgress(owner->topBackground);
    }

    if (!specialSprite) specialSprite = new MySpecialSprite();
    // The filling code writes to the cell grid by index without a bounds check, so the grid has to
    // be sized from this map's columns and rows first.
    allocateGrids(tileWidthNum, tileHeightNum);
    for (int& c : collectedCount) c = 0;
    myLevelDone = MyLevelDone::sharedMyLevelDone();
    noMoveCount = 0;
    initLevelDone_BoolValue();

    // Must stay last: it ends by starting the first merge pass, which already works with the
    // counters, grids and flags set above.
    getMySpByRandomUnlessThisLevelIsTeach();
}

// Fills the board in stages: a cell object for each position, then the map's objects, then the
// landform conversions, then the first merge pass. A teaching level gets no random pieces in the
// first stage; its pieces come from the map's objects.
void MyTileMap::getMySpByRandomUnlessThisLevelIsTeach() {
    teachLevel = isTeachingLevel(*tileMap, MyLevelNum) ? 1 : 0;
    mapLayer = tileMap->getLayer("map");

    for (int j = tileHeightNum - 1; j >= 0; --j) {
        for (int i = 0; i < tileWidthNum; ++i) {
            auto* cell = new MySpTileBox(i, j);
            cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = cell;
            // In a TMX map, a tile id of 0 means that no tile is there. Such a position becomes a
            // hole in the board.
            if (mapLayer->getTileGIDAt(i, j) != 0) {
                Sprite* tile = mapLayer->getTileAt(i, j);
                const Vec2 corner = tile ? tile->getPosition() : mapLayer->getPositionAt(i, j);
                // The centre stays in the map's unscaled coordinates because pieces are children
                // of the map, while the rectangle is multiplied by the scale.
                cell->centre = corner + Vec2(tileSizeWidth / 2, tileSizeHeight / 2);
                cell->rect = Rect(corner.x * scale_Tile, corner.y * scale_Tile, tileSizeWidth * scale_Tile,
                                  tileSizeHeight * scale_Tile);
                cell->landform = kLandformOrdinary;
                if (!teachLevel) addMySpriteToTileWhenThisLevelIsNotTeach(i, j);
            } else {
                // A hole holds an invisible barrier piece instead of null. Refill and random
                // placement look for cells without a piece, so they pass it by.
                MySprite* barrier = spriteFactory->getSpriteBarrier();
                cell->piece = barrier;
                // Row 0 is the top row, while y grows upwards. With 9 rows of 72 points, row 8
                // gets y = 0 and row 0 gets y = 576.
                const Vec2 corner(i * tileSizeWidth, (tileHeightNum - j - 1) * tileSizeHeight);
                cell->centre = corner + Vec2(tileSizeWidth / 2, tileSizeHeight / 2);
                cell->rect = Rect(corner * scale_Tile, Size(tileSizeWidth, tileSizeHeight) * scale_Tile);
                barrier->node()->setPosition(cell->centre);
                tileMap->addChild(barrier->node(), 9);
                barrier->node()->setVisible(false);
            }
        }
    }
    completionBannerPending = true;
    // Objects are matched to cells, so this has to follow the loop that creates them.
    addIceLawnAndOthersToTileMapForReadTmx();

    // Conversion waits until the objects have been read, since a group later in the map may still
    // place or replace a piece on a cell that already has its landform.
    for (int j = tileHeightNum - 1; j >= 0; --j) {
        for (int i = 0; i < tileWidthNum; ++i) {
            const int landform = cellAt(i, j)->landform;
            if (landform == kLandformBog) changeMySpGreenToRot(i, j);
            if (landform == kLandformLawn) changeMySpRotToGreen(i, j);
        }
    }
    doMergeSameMySp_RowOrLine();
}

// Does nothing when the cell already holds a piece, a barrier included. Callers can therefore use
// it to make sure that a cell is occupied without disturbing what stands there.
void MyTileMap::addMySpriteToTileWhenThisLevelIsNotTeach(int i, int j) {
    MySpTileBox* cell = cellAt(i, j);
    if (!cell || cell->piece) return;
    // Drawn bottom row first and left to right, so the test sees what was placed below and to the left.
    cell->piece = spriteFactory->getRandomSprite();
    // At most 20 redraws follow the first draw, so a corner where each draw matches cannot loop
    // forever. The last candidate is then kept even if it makes a line.
    for (int draws = 1; draws < 21 && could_MergeOrnot(i, j); ++draws) {
        spriteFactory->freeMySprite(cell->piece);
        cell->piece = spriteFactory->getRandomSprite();
    }
    // Placing the node waits for the final choice, so rejected candidates are never added to the
    // map.
    cell->piece->node()->setPosition(cell->centre);
    tileMap->addChild(cell->piece->node(), 9);
}

// Handles the object groups in the order the map lists them, which decides the outcome when
// several objects share a cell. Depths keep the pictures apart: landform patches at 3, pieces at
// 9, ice at 12.
void MyTileMap::addIceLawnAndOthersToTileMapForReadTmx() {
    levelHasNoRobber = 1;
    const Vec2 halfCell(tileSizeWidth * scale_Tile / 2, tileSizeHeight * scale_Tile / 2);
    for (const TmxObjectGroup& group : tileMap->getObjectGroups()) {
        const int type = objectGroupType(group);
        if (type == levelfile::group::kMouse) levelHasNoRobber = group.objects.empty() ? 1 : 0;
        for (const TmxObject& o : group.objects) {
            const Vec2 p = o.lowerLeft * scale_Tile;
            MySpTileBox* target = targetCellOfObject(p);
            switch (type) {
                case levelfile::group::kTeach:
                    if (teachLevel && o.name == levelfile::kTeachObjectName) {
                        // Adding the map's position turns map coordinates into those of its
                        // parent. With scale 1 and the map at x = 32, an object at x = 72 gives a
                        // rectangle starting at 104.
                        teachRect = Rect(o.lowerLeft.x + mapPosition.x * scale_Tile,
                                         o.lowerLeft.y + mapPosition.y * scale_Tile, o.width * scale_Tile,
                                         o.height * scale_Tile);
                    }
                    break;
                case levelfile::group::kIce: {
                    checkSpriteFrameIsExistOrNot("ice.png", "MainGame.plist", "MainGame.pvr.ccz");
                    Sprite* ice = Sprite::createWithSpriteFrameName("ice.png");
                    // Without the frame an empty sprite is used, so the piece is still frozen and
                    // the slot still filled.
                    if (!ice) ice = Sprite::create();
                    ice->setPosition(p + halfCell);
                    tileMap->addChild(ice, 12);
                    if (target) {
                        ice->setPosition(target->centre);
                        // The frozen state is stored on the piece, not on the cell, so it reaches
                        // just the piece standing here at this moment.
                        if (target->piece) target->piece->cover = kMySpCoverFrozen;
                        Sprite*& slot = iceSprites[static_cast<size_t>(target->column)][static_cast<size_t>(target->row)];
                        // A second ice object on the same cell replaces the first. The old sprite
                        // leaves the map and gives up the reference the slot held, balancing the
                        // retain below.
                        if (slot) {
                            slot->removeFromParentAndCleanup(true);
                            slot->release();
                        }
                        slot = ice;
                        ice->retain();
                    } else {
                        ice->removeFromParentAndCleanup(true);  // an object off every cell is ignored
                    }
                    break;
                }
                case levelfile::group::kPieces:
                    if (teachLevel && o.gid >= levelfile::gid::kPiece0 && o.gid <= levelfile::gid::kPieceLast) {
                        // The kind is the distance from the first piece id: an object whose id is
                        // two above it yields kind 2.
                        MySprite* piece = spriteFactory->getSprite(static_cast<int>(o.gid) - levelfile::gid::kPiece0);
                        piece->node()->setPosition(p + halfCell);
                        tileMap->addChild(piece->node(), 9);
                        if (target) {
                            piece->node()->setPosition(target->centre);
                            // The piece being replaced goes back to the factory before its pointer
                            // is overwritten, so with two piece objects on one cell the later one
                            // stays.
                            if (target->piece) spriteFactory->freeMySprite(target->piece);
                            target->piece = piece;
                        } else {
                            spriteFactory->freeMySprite(piece);  // no stray piece outside every cell
                        }
                    }
                    break;
                case levelfile::group::kLandform:
                    if (o.gid == levelfile::gid::kLawn || o.gid == levelfile::gid::kBog) {
                        const bool lawn = o.gid == levelfile::gid::kLawn;
                        Sprite* patch = Sprite::createWithSpriteFrameName(lawn ? "lawn.png" : "bog.png");
                        if (!patch) patch = Sprite::create();
                        patch->setPosition(p + halfCell);
                        tileMap->addChild(patch, 3);
                        if (target) {
                            patch->setPosition(target->centre);
                            // The landform is a property of the cell and outlives the pieces on
                            // it; later passes read it to convert whatever piece has arrived.
                            target->landform = lawn ? kLandformLawn : kLandformBog;
                        } else {
                            patch->removeFromParentAndCleanup(true);
                        }
                    }
                    break;
                case levelfile::group::kMouse:
                    if (target) {
                        // On a teaching level the cell may still be empty here, so a piece is put
                        // in before the mouse is set up. Elsewhere the cell is already filled and
                        // this changes nothing. Flowers and sand traps below follow the same
                        // order.
                        addMySpriteToTileWhenThisLevelIsNotTeach(target->column, target->row);
                        robberInitial(target->column, target->row);
                    }
                    break;
                case levelfile::group::kFlower:
                    if (target) {
                        addMySpriteToTileWhenThisLevelIsNotTeach(target->column, target->row);
                        eatManFlowerInitial(target->column, target->row);
                    }
                    break;
                case levelfile::group::kSand:
                    if (target) {
                        addMySpriteToTileWhenThisLevelIsNotTeach(target->column, target->row);
                        sandTrapInitial(target->column, target->row);
                    }
                    break;
                default:
                    break;
            }
        }
    }
}
