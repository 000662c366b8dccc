#pragma once
// Levels marked hard: the level generator writes the map property "hard" (a
// bool) into the map file of every level that players lose often, as measured
// by simulated play. The level map shows a badge on such a level's button and
// the pre-level popup a line saying so.

namespace HardLevels {

// Name of the map property.
constexpr const char* kProperty = "hard";

// Whether "map<level>.tmx" carries the mark. Each map is read once and its
// answer kept; a level whose map cannot be read is not hard.
bool isHard(int level);

// Forgets the answers kept (after the level files change; tests).
void forget();

}  // namespace HardLevels
