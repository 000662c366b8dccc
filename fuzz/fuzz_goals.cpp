// Feeds arbitrary text to the goals-file reader for a few level numbers. What
// it accepts must lie within the bounds a level can be played with.
#include <cstddef>
#include <cstdint>

#include "LevelGoals.h"
#include "engine/Log.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});  // bad input is the norm here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    for (int level : {1, 7, 114, -1}) {
        LevelGoals::Record r;
        r.moves = -12345;
        if (!LevelGoals::parse(text, size, level, r)) {
            check(r.moves == -12345);  // a refused file changes nothing
            continue;
        }
        check(r.moves >= LevelGoals::kMinMoves && r.moves <= LevelGoals::kMaxMoves);
        long long sum = 0;
        for (int g : r.goals) {
            check(g >= 0 && g <= LevelGoals::kMaxGoal);
            sum += g;
        }
        check(sum <= 5LL * LevelGoals::kMaxGoal);
    }
    return 0;
}
