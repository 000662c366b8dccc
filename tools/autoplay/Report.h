#pragma once
// What the plays of each level add up to, as a table for people and as JSON
// for the level generator:
//
//   {"policy": "casual", "boosters": false, "seed": 1, "plays": 100,
//    "levels": [{"level": 1, "plays": 100, "wins": 97, "drains": 0, "out_of_moves": 3,
//                "moves_left_median": 9, "stars": [3, 60, 30, 7], "stuck": 0,
//                "crashed": 0, "reshuffles": 2, "disagreements": 0, "win_rate": 0.97}, …]}
//
// "drains" are plays that ended with moves left, won or lost (the board had
// nothing left to play and the game gave up on it), "out_of_moves" losses
// with no move left; "moves_left_median" is over the wins, the
// moves left when the last goal was met (-1 without wins); "stars" counts the
// plays that ended with 0 (every loss), 1, 2 or 3 stars; "reshuffles" adds up
// the reshuffles of all plays; "disagreements" counts the plays whose dialog
// did not tell what the board said once at rest (a fault of the game, never
// of the level); "print" names the level as it was played (its map and
// record), so that a level changed since can be told.
#include <array>
#include <string>
#include <vector>

#include "Play.h"

namespace autoplay {

struct LevelStats {
    int level = 0;
    int plays = 0;
    int wins = 0;
    int drains = 0;
    int outOfMoves = 0;
    int stuck = 0;
    int crashed = 0;
    int noBoard = 0;
    int reshuffles = 0;
    int disagreements = 0;  // plays whose dialog disagreed with the board at rest (Play.h)
    double movesLeftMedian = -1;
    std::array<int, 4> stars{};
    std::string print;  // the level the plays were played on (tools/levelgen/LevelPrint.h)
    double winRate() const { return plays ? static_cast<double>(wins) / plays : 0.0; }
};

// One entry per level, in level order.
std::vector<LevelStats> summarize(const std::vector<PlayResult>& results);

struct RunInfo {
    std::string policy;
    bool boosters = false;
    unsigned long long seed = 0;
    int plays = 0;
};

// The table: one line per level and a last line for all of them together.
std::string tableText(const std::vector<LevelStats>& levels);
std::string jsonText(const std::vector<LevelStats>& levels, const RunInfo& info);

}  // namespace autoplay
