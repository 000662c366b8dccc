#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

// Placeholder until the sheet reader lands.
bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string*) {
    log("sprite frames: cannot read \"%s\" yet", plist.c_str());
    return false;
}

}  // namespace engine
