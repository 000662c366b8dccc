#pragma once
// Reads a level's two files the way the game reads them: the record
// "MyLevel<n>" of tollgate.json, and map<n>.tmx as the board construction sees
// it (the tile layer "map", the object groups by their "Type", each object's
// target cell, the teaching-level test and the fixed pieces).
//
// This is the only place where the level checks touch the files. It mirrors the
// game's rules on top of the engine's TMX reader and rapidjson; once the game's
// own readers can be driven headless, these functions are the ones to switch.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "LevelFileCodes.h"
#include "engine/TmxMap.h"

namespace levels {

constexpr int kLevelCount = 114;
constexpr int kKinds = 5;

// ---- tollgate.json ----------------------------------------------------------

struct LevelGoals {
    std::vector<int> elements;  // the whole array
    int moves = 0;              // element 1
    std::array<int, kKinds> goals{};  // elements 2 to 6: kinds 0 to 4
    int season = 0;             // element 7
};

// Parses the file's text as the game does (standard JSON, read iteratively,
// at most levelfile::kMaxGoalsFileBytes); false and `why` when it is larger,
// does not parse or its root is not an object.
bool parseGoalsFile(const std::string& text, rapidjson::Document& doc, std::string& why);
// The same from a file, whose size is looked at before it is read.
bool readGoalsFile(const std::string& path, rapidjson::Document& doc, std::string& why);

// The member "MyLevel<level>": false and `why` when it is missing, is not an
// array, has fewer than eight elements or an element that is not a plain
// integer (the cases in which the game would keep the previous level's values).
bool readLevelGoals(const rapidjson::Value& root, int level, LevelGoals& out, std::string& why);

// ---- map<n>.tmx ---------------------------------------------------------------

// Group "Type" values and what they hold.
enum GroupType {
    kTeach = levelfile::group::kTeach,
    kIce = levelfile::group::kIce,
    kPieces = levelfile::group::kPieces,
    kLandform = levelfile::group::kLandform,
    kMouse = levelfile::group::kMouse,
    kFlower = levelfile::group::kFlower,
    kSand = levelfile::group::kSand,
};

// Landform codes of a cell.
enum Landform { kHole = 0, kPlain = 50, kLawn = 51, kBog = 52 };

struct MapObject {
    int groupType = 0;   // 1 to 7
    int groupOrder = 0;  // index of the group among all object groups of the file
    const engine::TmxObject* source = nullptr;  // owned by LevelMap::info
    int col = -1;  // target cell; -1 when the object is outside every cell
    int row = -1;
    bool hasTarget() const { return col >= 0; }
};

// A cell after the board has been built from the map on a first attempt.
struct BoardCell {
    bool playable = false;   // a tile with a non-zero gid in the layer "map"
    bool hasPiece = false;   // random (ordinary level), fixed (teaching level) or a hole's barrier
    int fixedKind = -1;      // kind 0 to 4 of a fixed piece (teaching levels), else -1
    bool frozen = false;     // the piece is under ice
    bool iceSprite = false;  // an ice sprite lies on the cell
    int landform = kHole;
    int creature = 0;        // kMouse, kFlower or kSand when one is set up on the cell
};

struct LevelMap {
    engine::TmxMapInfo info;
    int width = 0;   // cells
    int height = 0;
    int tileWidth = 0;  // pixels
    int tileHeight = 0;
    const engine::TmxTileLayer* layer = nullptr;  // the layer "map", or null
    // Objects of the groups the game reads (Type 1 to 7), groups and objects in file order.
    std::vector<MapObject> objects;
    // Object groups the game ignores (no "Type", or a value outside 1 to 7).
    std::vector<const engine::TmxObjectGroup*> ignoredGroups;
    // Teaching-level test as on a first attempt (no star stored yet): an object
    // named "learn" whose "type" reads true; the last group holding one decides.
    bool teaching = false;
    // Every object named "learn", in any group.
    std::vector<const engine::TmxObject*> learnObjects;
    // The rectangle read from a Type 1 group's "learn" object: lower-left corner,
    // y up, map coordinates. Valid when hasTeachRect.
    bool hasTeachRect = false;
    engine::Rect teachRect;
    std::vector<BoardCell> cells;  // row-major, row 0 on top

    const BoardCell& cell(int col, int row) const { return cells[static_cast<size_t>(row * width + col)]; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < width && row < height; }
};

// "type" of the learn object as a boolean: "0", "false" or absent mean false.
bool learnTypeIsTrue(const std::string& type);

// The cell under the centre of a tile-sized object whose lower-left corner is
// `lowerLeft` (map coordinates, y up): rows from the bottom up, columns from
// the left, the first cell whose rectangle (edges included) holds the point.
bool targetCell(const LevelMap& map, engine::Vec2 lowerLeft, int& col, int& row);

// Loads a map file (its tileset is found next to it) and builds the board.
// False and `why` when the file cannot be read; a map without the layer
// "map" still loads (layer stays null) so that the checks can say so.
bool readLevelMap(const std::string& path, LevelMap& out, std::string& why);
// The same from text; `baseDir` is where the tileset is looked for.
bool readLevelMapFromString(const std::string& text, const std::string& baseDir, LevelMap& out, std::string& why);

}  // namespace levels
