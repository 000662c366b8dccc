#pragma once
// The board: the grid of cells and pieces of the play scene, and every rule
// that acts on it. One class whose methods live in several source files, one
// per concern (model, matching, ...), all including this header.
//
// Cells are addressed (i, j): i the column from the left, j the row from the
// top of the map file. The tile-map node's own coordinates have their origin at
// the map's lower-left corner, y up.
#include <vector>

#include "GameGlobals.h"
#include "MySpTileBox.h"
#include "MySprite.h"
#include "MySpriteFactory.h"
#include "engine/Sprite.h"
#include "engine/TileMap.h"

class MainGame;
class MyEatFlower;

class MyTileMap {
public:
    MyTileMap();
    ~MyTileMap();
    MyTileMap(const MyTileMap&) = delete;
    MyTileMap& operator=(const MyTileMap&) = delete;

    // ---- the grid --------------------------------------------------------------
    // The cell (i, j), or null off the board or where no cell was made.
    MySpTileBox* cellAt(int i, int j) const;
    // Makes the W × H grids, all entries empty, dropping any previous board.
    void allocateGrids(int w, int h);
    // Centre and rectangle of cell (i, j) in tile-map coordinates.
    static engine::Vec2 cellCentre(int i, int j);
    static engine::Rect cellRect(int i, int j);

    // ---- small operations ------------------------------------------------------
    MySpTileBox* get_SpTileBoxBaseOnTouPos(engine::Vec2 p);
    bool checkpTileBox_IJ_MySpriteDef_IsValid(int i, int j);
    // True if the frame is cached, else loads the atlas and tells whether it is there now.
    static bool checkSpriteFrameIsExistOrNot(const char* frame, const char* atlas, const char* texture);
    void setRestoreOriginalFrameIfStopAniamtionInMidAniamte(int i, int j);
    void placeMySpriteToRightPosition();
    void mySpriteRandomAnimation();
    void isRunAnimation(MySprite* piece);

    // ---- stored state ----------------------------------------------------------
    bool isKeyContextExist(char* key);
    bool isKeyContextExistf(char* key);
    void initKeyContext(char* key);
    void changeKeyAndSave(char* key, float value);
    void SaveDataForeverWhenQuitCurrentScene();

    // ---- match detection -------------------------------------------------------
    int check_row(int i, int j);
    int check_line(int i, int j);
    bool couldRow_MergeOrnot(int i, int j);
    bool couldLine_MergeOrnot(int i, int j);
    bool could_MergeOrnot(int i, int j);
    bool judgeRowOrLine_canMerge();

    // ---- level map -------------------------------------------------------------
    // A level is a teaching level when an object named "learn" with "type" true
    // sits in one of its map's object groups and the level was never finished
    // ("MyLevel%dStar" absent). The last group that holds such an object decides.
    static bool isTeachingLevel(const engine::TileMap& map, int level);
    // The "Type" of an object group, 1..7, or 0 when the group is to be ignored.
    static int objectGroupType(const engine::TmxObjectGroup& group);
    // The cell under the centre of a tile-sized object whose lower-left corner is p
    // (tile-map coordinates, already scaled), or null.
    MySpTileBox* targetCellOfObject(engine::Vec2 p);

    // ---- shared board state ------------------------------------------------------
    MainGame* mainGame = nullptr;
    MySpriteFactory* spriteFactory = nullptr;
    std::vector<std::vector<MySpTileBox*>> cells;          // [i][j]
    std::vector<std::vector<engine::Sprite*>> iceSprites;  // [i][j], retained
    std::vector<std::vector<MyEatFlower*>> eatFlowers;     // [i][j]

    MySpTileBox* firstBox = nullptr;
    MySpTileBox* secondBox = nullptr;
    MySpTileBox* lastSecondBox = nullptr;
    MySpTileBox* touchBeganBox = nullptr;
    MySpTileBox* touchMovedBox = nullptr;

    int rowCount = 0;
    int lineCount = 0;
    std::vector<MySpTileBox*> removeBoxArr[6];
    std::vector<MySprite*> removeSpArr[6];
    unsigned char beforeFirstTouch = 1;
    engine::Size visibleSize;
    engine::Vec2 mapPosition;
    engine::TileMap* tileMap = nullptr;          // child of the play layer (retained here too)
    engine::TileMapLayer* mapLayer = nullptr;    // the layer "map"
    int mergeWaitCount = 0;
    int landformWaitCount = 0;
    unsigned char teachLevel = 0;

private:
    void releaseBoard();
    // Two cells match for counting: both hold pieces, the centre's type is not 5, equal types.
    bool matches(const MySpTileBox* centre, const MySpTileBox* other) const;
};
