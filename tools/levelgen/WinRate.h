#pragma once
// How often the human player wins a level, as tools/autoplay measures it by
// playing the real game on the level's files.
#include <string>

#include "levelcheck/LevelFiles.h"

namespace levelgen {

struct WinRate {
    int games = 0;
    int wins = 0;
    double rate() const { return games > 0 ? static_cast<double>(wins) / games : 0.0; }
};

// Plays level `level` from the map at `mapPath` with `goals`, `plays` times. False, with
// `why`, when nothing was measured (the game could not be set up or could not
// build a board from the files).
bool measureWinRate(int level, const std::string& mapPath, const levels::LevelGoals& goals, int plays, WinRate& out,
                    std::string& why);

}  // namespace levelgen
