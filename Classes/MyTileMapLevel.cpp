// What the board reads from a level's map file.
#include <string>

#include "LevelFileCodes.h"
#include "MyTileMap.h"
#include "PlayerState.h"

using namespace engine;

// Reads a group's type, the teaching flag and object targets from map data. A group type that is
// absent or outside kFirst to kLast becomes 0, so callers can treat 0 as no known type.
int MyTileMap::objectGroupType(const TmxObjectGroup& group) {
    const TmxProperty* type = group.properties.find(levelfile::kGroupTypeProperty);
    if (!type) return 0;
    const int t = type->asInt(0);
    return t >= levelfile::group::kFirst && t <= levelfile::group::kLast ? t : 0;
}

namespace {
// "0", "false" or an absent value mean false; anything else is true.
bool learnTypeIsTrue(const TmxObject& o) {
    const std::string& v = o.type;
    return !(v.empty() || v == "0" || v == "false");
}
}  // namespace

// A level teaches only while its star value reads as -1, the default for an absent key; a stored 0
// already ends it. The break leaves just the inner loop, so a later group's teach object overrides
// an earlier one.
bool MyTileMap::isTeachingLevel(const TileMap& map, int level) {
    bool teach = false;
    PlayerState::KeyName<32> star("MyLevel%dStar", level);
    const bool neverFinished = PlayerState::readFloat(star, -1.0f) == -1.0f;
    for (const TmxObjectGroup& group : map.getObjectGroups()) {
        for (const TmxObject& o : group.objects) {
            if (o.name != levelfile::kTeachObjectName) continue;
            if (neverFinished) teach = learnTypeIsTrue(o);
            break;
        }
    }
    return teach;
}

// Moves the point half a scaled cell right and up, so that a cell's lower left corner lands in its
// middle and not on a border shared with neighbours.
MySpTileBox* MyTileMap::targetCellOfObject(Vec2 p) {
    return get_SpTileBoxBaseOnTouPos(p + Vec2(tileSizeWidth * scale_Tile / 2, tileSizeHeight * scale_Tile / 2));
}
