#pragma once
// The files levelgen owns under a repository root, with the text each must
// hold: every map and goals row from the tables, except for the levels kept by
// hand (Tuning::handKept), whose map is left as it is and whose goals row and
// design-table row are read back from the committed files.
#include <filesystem>
#include <string>
#include <vector>

#include "Measured.h"
#include "Planner.h"
#include "Tuning.h"

namespace levelgen {

struct OwnedFile {
    std::filesystem::path path;
    std::string text;
};

struct LevelSet {
    std::vector<LevelPlan> plans;  // levels 1 to kLevelCount; kept ones as their files describe them
    std::vector<OwnedFile> files;  // what levelgen writes: no map of a kept level
    std::vector<PolicyMeasure> measures;  // what autoplay measured (docs/balance/)
    std::vector<std::string> stale;       // "policy level" of measurements of levels changed since
};

bool isKeptByHand(const Tuning& tuning, int level);

// The whole file; false when it cannot be read.
bool readFile(const std::filesystem::path& path, std::string& out);

// Plans the levels, reads the kept ones and the measurements from under
// `root`, and marks hard the generated levels whose measured human win rate
// says so. False and `error` on a table that cannot be honoured, a kept level
// outside 1 to kLevelCount, a kept level whose map or goals row cannot be read,
// or a measurement file that cannot be read.
bool buildLevelSet(const Tuning& tuning, const std::filesystem::path& root, LevelSet& out, std::string& error);

// Files whose content on disk is not what the set holds (missing ones too).
std::vector<std::filesystem::path> differingFiles(const LevelSet& set);

// Writes every file of the set; false and `error` on the first that fails.
bool writeLevelSet(const LevelSet& set, std::string& error);

}  // namespace levelgen
