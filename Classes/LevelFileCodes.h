#pragma once
// The codes of a level's map file ("map%d.tmx"): what an object group holds, the
// tiles its objects are drawn with, and the teaching rectangle's name. The game
// reads them, the level generator writes them and the level checks validate them,
// all from here.
namespace levelfile {

// The goals file "tollgate.json" holds a few hundred bytes a level: anything
// near this size is not one, and is refused before it is parsed.
constexpr unsigned long kMaxGoalsFileBytes = 1024ul * 1024ul;

// The int property of an object group that says what its objects are.
constexpr const char* kGroupTypeProperty = "Type";

// Object group "Type" values.
namespace group {
constexpr int kTeach = 1;     // the rectangle of a teaching level's move (the "learn" object)
constexpr int kIce = 2;       // ice on the cell's piece
constexpr int kPieces = 3;    // a teaching level's fixed pieces
constexpr int kLandform = 4;  // lawn and bog
constexpr int kMouse = 5;     // robber mice
constexpr int kFlower = 6;    // eat-man flowers
constexpr int kSand = 7;      // sand traps
constexpr int kFirst = kTeach;
constexpr int kLast = kSand;
}  // namespace group

// Global ids of the board tileset ("boardTiles.tsx", first gid 1).
namespace gid {
constexpr int kCellLight = 1;
constexpr int kCellDark = 2;
constexpr int kPiece0 = 3;     // a fixed piece of kind k is kPiece0 + k
constexpr int kPieceLast = 7;  // kind 4
constexpr int kIce = 8;
constexpr int kLawn = 9;
constexpr int kBog = 10;
constexpr int kMouse = 11;
constexpr int kFlower = 12;
constexpr int kSand = 13;
constexpr int kSpareCellFirst = 14;  // the tileset's last three tiles are cells too
constexpr int kSpareCellLast = 16;
}  // namespace gid

// The object of a teaching group that holds the move's rectangle (and, in its
// "type", whether the level teaches).
constexpr const char* kTeachObjectName = "learn";

}  // namespace levelfile
