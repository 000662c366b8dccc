#pragma once
// The picture docs/levels.md shows: win rate by level for each measured
// policy, over the designed band, with the locked bars and the hard levels.
#include <string>
#include <vector>

#include "Measured.h"
#include "Planner.h"

namespace levelgen {

// Writes a PNG to `path`; false with a reason when it cannot.
bool drawWinRatePlot(const std::string& path, const std::vector<LevelPlan>& plans, const Tuning& tuning,
                     const std::vector<PolicyMeasure>& measures, std::string& error);

}  // namespace levelgen
