/*
 * Returns the time in seconds from a replaceable function, or from the system clock when none is
 * set; setting an empty function restores the clock.
 */
#include "engine/Clock.h"

#include <chrono>

namespace engine {
namespace {
std::function<double()>& source() {
    static std::function<double()> s;
    return s;
}
}  // namespace

double wallClockSeconds() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void setWallClockSource(std::function<double()> s) { source() = std::move(s); }

}  // namespace engine
