#pragma once
// The wall clock the game reads for time of day (hearts regenerate over real
// time). Hosts may replace its source: the headless runner lets it advance with
// the virtual frame clock.
#include <functional>

namespace engine {

// Seconds since the Unix epoch.
double wallClockSeconds();
// Replaces the source; an empty function restores the system clock.
void setWallClockSource(std::function<double()> source);

}  // namespace engine
