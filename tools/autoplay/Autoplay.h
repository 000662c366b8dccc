#pragma once
// Measuring levels by simulated play: the calls behind `autoplay`, for other
// tools too (a level checker that wants a level's measured win rate).
//
// Both calls set the game up in the calling process (log lines dropped unless
// verbose, art read for sizes only, a store in memory) and fork one child per
// play; call them from a single-threaded tool, once or many times.
#include <functional>
#include <string>
#include <vector>

#include "Policy.h"
#include "Report.h"

namespace autoplay {

struct Measure {
    std::vector<int> levels;
    int plays = 100;  // per level
    Policy policy = Policy::Casual;
    bool boosters = false;
    unsigned long long seed = 1;
    int workers = 1;
    std::vector<std::string> assetDirs;  // the game's files, searched in this order; empty: defaultAssetDirs()
    bool verbose = false;
    std::function<void(const PlayResult&, size_t done, size_t total)> progress;
};

// The generated art of this build, then the level data of the source tree.
std::vector<std::string> defaultAssetDirs();

// The seed of one play: the same run seed, level and play index always give the same play.
uint64_t playSeed(unsigned long long runSeed, int level, int play);

// Plays every level of `m`; false with a reason when the game's files are missing.
bool measure(const Measure& m, std::vector<LevelStats>& out, std::string& error);

// Plays one level kept outside the level set: the map `mapFile` with the record
// "MyLevel<level>" of the goals file `goalsFile` (the format of tollgate.json),
// as level `level`. The map's own directory is searched for its tileset.
// `m.levels` is ignored.
bool measureLevelFile(const std::string& mapFile, const std::string& goalsFile, int level, Measure m,
                      LevelStats& out, std::string& error);
// The same with the level's goals row given as it stands in a goals file:
// [level, moves, goal of kind 0, …, goal of kind 4, season].
bool measureLevelRecord(const std::string& mapFile, const std::vector<int>& record, int level, Measure m,
                        LevelStats& out, std::string& error);

}  // namespace autoplay
