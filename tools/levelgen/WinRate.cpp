// The level check's win rate: plays of the human player of tools/autoplay on
// the level's own files, two at a time, always with the same seed, so that the
// figure can be set against the designed band in docs/levels.md.
#include "WinRate.h"

#include "Autoplay.h"

namespace levelgen {

bool measureWinRate(int level, const std::string& mapPath, const levels::LevelGoals& goals, int plays, WinRate& out,
                    std::string& why) {
    out = WinRate{};
    autoplay::Measure m;
    m.plays = plays;
    m.workers = 2;
    m.policy = autoplay::Policy::Human;
    m.seed = 1;
    autoplay::LevelStats stats;
    if (!autoplay::measureLevelRecord(mapPath, goals.elements, level, m, stats, why)) return false;
    out.games = stats.plays;
    out.wins = stats.wins;
    return true;
}

}  // namespace levelgen
