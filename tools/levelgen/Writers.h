#pragma once
// Text of the files levelgen writes. Pure functions of the plans, so a run
// always produces byte-identical files.
#include <string>
#include <vector>

#include "LevelFileCodes.h"
#include "Planner.h"

namespace levelgen {

// Global ids of the shared board tileset (boardTiles.tsx, first gid 1).
namespace gid = levelfile::gid;

// Object group "Type" values read by the game.
namespace group = levelfile::group;

std::string tilesetText();                          // assets/boardTiles.tsx
std::string mapText(const LevelPlan& plan);         // assets/map<N>.tmx
std::string goalsText(const std::vector<LevelPlan>& plans);  // assets/tollgate.json
std::string designTableText(const std::vector<LevelPlan>& plans, const Tuning& tuning);  // docs/levels.md

}  // namespace levelgen
