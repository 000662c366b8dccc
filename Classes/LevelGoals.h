#pragma once
// Reading a level's record from "tollgate.json" into the level globals.
#include <cstddef>

namespace LevelGoals {

// Bounds on what a record may ask for; a value outside them is clamped with a
// log line (no sum over the goals can overflow; a negative move count, which
// stops every level-end decision, would make a level that never ends).
constexpr int kMinMoves = 0;  // no move: the first swap ends the level
constexpr int kMaxMoves = 999;
constexpr int kMaxGoal = 9999;

// One level's record: moves, the five goals, the season.
struct Record {
    int moves = 0;
    int goals[5] = {};
    int season = 1;
};

// Parses the text of a goals file and takes the record "MyLevel<level>" from it,
// clamped into the bounds above. A text larger than the goals file may be or
// that is not valid JSON, a root that is not an object, a missing member, a
// member that is not an array of at least eight integers gives false and one
// log line; `out` is then left alone.
bool parse(const char* text, size_t length, int level, Record& out);

// Reads "tollgate.json" through the search paths and fills MovesNum and
// MySpGoal0..4, and MyLevelSeason too when withSeason is set. On any failure of
// parse() (or a file that cannot be read) the globals keep their values, one
// line is logged, and false is returned: the level is then not to be played
// (the values left are another level's, or none at all).
bool read(int level, bool withSeason);

}  // namespace LevelGoals
