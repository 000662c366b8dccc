/*
 * Looks up a level's hard mark in its map file and remembers the answer by level number until
 * forget is called.
 */
#include "HardLevels.h"

#include <cstdio>
#include <map>

#include "engine/TmxMap.h"

namespace HardLevels {

namespace {
std::map<int, bool>& known() {
    static std::map<int, bool> answers;
    return answers;
}
}  // namespace

bool isHard(int level) {
    auto it = known().find(level);
    if (it != known().end()) return it->second;
    char name[16] = {};
    std::snprintf(name, sizeof name, "map%d.tmx", level);
    engine::TmxMapInfo map;
    const bool hard = map.load(name) && map.properties().getBool(kProperty, false);
    // A failed load is stored as false too, so it is not retried.
    known()[level] = hard;
    return hard;
}

void forget() { known().clear(); }

}  // namespace HardLevels
