#pragma once
// What makes a level broken, unplayable or unfair, as far as it can be seen
// without playing it. Each check returns every problem it finds (none when the
// level is sound), so a failing test or a designer's check lists everything at
// once.
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "levelcheck/LevelFiles.h"

namespace levels {

// Limits of a fair level.
constexpr int kMaxSide = 9;           // cells, both ways
constexpr int kCellPixels = 72;       // tile width and height
constexpr int kMinOpenCells = 30;     // playable cells that are not sand traps
constexpr int kMinMoves = 5;
constexpr int kMaxMoves = 99;
// Goal pieces asked per move, over all goal kinds: beyond this no player keeps up.
constexpr double kMaxGoalPiecesPerMove = 8.0;
constexpr int kMaxMice = 2;
constexpr int kMaxFlowers = 3;
constexpr int kMaxSandTraps = 4;

// One thing wrong with a level, in a designer's words: the rule it breaks and,
// when it is about one cell, that cell as the editor shows it (column from the
// left, row from the top, both from 0).
struct Problem {
    std::string rule;
    int col = -1;  // -1: the level as a whole
    int row = -1;
    std::string text;  // what was found

    bool hasCell() const { return col >= 0; }
    // "cell (3, 4): the cell holds two objects of one kind [rule: ...]"
    std::string line() const;
};

// A level whose goals row could not be read (`why` from readLevelGoals).
Problem goalsRowUnread(const std::string& why);

// The whole goals file: a member for every level 1 to kLevelCount, nothing else.
std::vector<Problem> checkGoalsFile(const rapidjson::Value& root);

// One level: its record and its map, read by LevelFiles. A record that was not
// read (no elements) leaves out the goal rules; the reader has said why.
std::vector<Problem> checkLevel(int level, const LevelGoals& goals, const LevelMap& map);

// What the editor writes into a map file, so that Tiled opens and saves it as is:
// the usual <map> attributes, csv layer data, unique ids below the next-id counters.
std::vector<Problem> checkEditorAttributes(const std::string& tmxText);

// The shared board tileset (boardTiles.tsx) as the maps and the art expect it,
// and, when it was read from a file, its picture beside it.
std::vector<Problem> checkBoardTileset(const engine::TmxTileset& tileset);

// Piece kinds that can ever be on the board: all five once new pieces can drop
// in somewhere; otherwise only the fixed pieces of a teaching level.
std::vector<bool> kindsThatCanAppear(const LevelMap& map);

// Per cell, whether new pieces can reach it. The refill pulls a piece from
// the cell above, or, when that cell is a hole or a sand trap (which never
// lets go), from the cell up-right or up-left; the top row is fed directly.
std::vector<bool> refillReach(const LevelMap& map);

}  // namespace levels
