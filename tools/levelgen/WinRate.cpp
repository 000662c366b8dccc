// The autoplayer's hook. There is no autoplayer yet: this measures nothing and
// says so, and the level check prints that no win rate was measured. When the
// autoplayer exists, this is the one function to fill in (and levelgen's
// CMakeLists.txt the one place to link it).
#include "WinRate.h"

namespace levelgen {

bool measureWinRate(int, const std::string&, const levels::LevelGoals&, WinRate& out, std::string& why) {
    out = WinRate{};
    why = "no autoplayer in this build";
    return false;
}

}  // namespace levelgen
