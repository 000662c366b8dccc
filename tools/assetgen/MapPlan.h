#pragma once
// Where the 114 level buttons and the five level bars sit on the level map, and
// the path through them. The map picture and the map layout both read this, so
// the buttons always stand on the painted path.
//
// Coordinates are map points with y up: (0, 0) is the lower-left corner of
// slice "1024_0.png", the map is kMapSliceWidth × kMapSlices·kMapSliceHeight.
#include <vector>

#include "engine/Types.h"

namespace assetgen {

constexpr float kLevelButtonSize = 92.f;
constexpr float kGateWidth = 150.f;
constexpr float kGateHeight = 110.f;

struct MapPlan {
    std::vector<engine::Vec2> levels;  // centre of level n's button at [n - 1]
    std::vector<engine::Vec2> gates;   // centre of each level bar, in levelBars() order
    std::vector<engine::Vec2> path;    // a dense polyline from the bottom edge to the top
};

const MapPlan& mapPlan();

}  // namespace assetgen
