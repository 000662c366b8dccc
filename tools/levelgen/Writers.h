#pragma once
// Text of the files levelgen writes. Pure functions of the plans, so a run
// always produces byte-identical files.
#include <string>
#include <vector>

#include "LevelFileCodes.h"
#include "Measured.h"
#include "Planner.h"

namespace levelgen {

// Global ids of the shared board tileset (boardTiles.tsx, first gid 1).
namespace gid = levelfile::gid;

// Object group "Type" values read by the game.
namespace group = levelfile::group;

std::string tilesetText();                          // assets/boardTiles.tsx
std::string mapText(const LevelPlan& plan);         // assets/map<N>.tmx
std::string goalsText(const std::vector<LevelPlan>& plans);  // assets/tollgate.json
// The map text without its hard mark, as a measurement's print is taken on it.
std::string mapTextUnmarked(const LevelPlan& plan);
// The record of a level as the goals file holds it: moves, five goals, season.
void recordOf(const LevelPlan& plan, int (&record)[7]);
// The measurement of level `plan` by one policy, when it was taken on the level
// as it is now (its print matches); null otherwise.
const LevelMeasure* freshMeasure(const PolicyMeasure& measure, const LevelPlan& plan);
// docs/levels.md: the design tables, the designed curve and what was measured on it.
std::string designTableText(const std::vector<LevelPlan>& plans, const Tuning& tuning,
                            const std::vector<PolicyMeasure>& measures);
// Where docs/levels.md finds the win-rate plot (levelgen draws it, Plot.h).
constexpr const char* kPlotPath = "docs/balance/winrate.png";

}  // namespace levelgen
