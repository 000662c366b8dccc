#pragma once
// Text of the files levelgen writes. Pure functions of the plans, so a run
// always produces byte-identical files.
#include <string>
#include <vector>

#include "Measured.h"
#include "Planner.h"

namespace levelgen {

// Global ids of the shared board tileset (boardTiles.tsx, first gid 1).
namespace gid {
constexpr int kCellLight = 1;
constexpr int kCellDark = 2;
constexpr int kPiece0 = 3;  // kinds 0 to 4: 3 to 7
constexpr int kIce = 8;
constexpr int kLawn = 9;
constexpr int kBog = 10;
constexpr int kMouse = 11;
constexpr int kFlower = 12;
constexpr int kSand = 13;
}  // namespace gid

// Object group "Type" values read by the game.
namespace group {
constexpr int kTeach = 1;
constexpr int kIce = 2;
constexpr int kPieces = 3;
constexpr int kLandform = 4;
constexpr int kMouse = 5;
constexpr int kFlower = 6;
constexpr int kSand = 7;
}  // namespace group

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
