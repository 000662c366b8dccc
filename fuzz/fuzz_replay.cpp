// Feeds arbitrary bytes to the replay reader. What it accepts lies within a
// replay's bounds and writes back as text it reads again to the same replay; what
// it refuses leaves the replay it was given as it was and says why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Replay.h"
#include "engine/Log.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay r;
    r.level = -5;
    std::string why;
    if (!Replay::parse(text, r, why)) {
        check(r.level == -5 && !why.empty());
        return 0;
    }
    check(r.level >= 1 && r.touches.size() <= Replay::kMaxTouches && r.settles.size() <= Replay::kMaxSettles);
    check(r.keys.size() <= Replay::kMaxKeys && r.endFrame <= Replay::kMaxFrames);
    uint32_t last = 0;
    for (const Replay::Touch& t : r.touches) {
        check(t.frame >= last && t.frame <= r.endFrame && t.id >= 0 && t.id <= Replay::kMaxTouchId);
        check(t.x == t.x && t.y == t.y && t.x <= Replay::kMaxCoordinate && t.x >= -Replay::kMaxCoordinate);
        last = t.frame;
    }
    // Written again, it reads back to the same text.
    const std::string again = r.text();
    Replay back;
    check(Replay::parse(again, back, why));
    check(back.text() == again);
    return 0;
}
