// Feeds arbitrary bytes to the level tools' readers, as levelgen --check-level
// meets a designer's files: as a goals file (every level's record) and as a map
// (the board built from it, its tileset looked up beside the shipped levels).
// Whatever they accept must hold together; nothing may crash or run away.
// Seeds: tests/fixtures/fuzz/fuzz_level_files/.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "levelcheck/LevelFiles.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
const std::string kAssets = MEADOW_SOURCE_DIR "/assets";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});  // bad input is the norm here
    engine::FileUtils::instance().setSearchPaths({kAssets});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    rapidjson::Document doc;
    std::string why;
    if (levels::parseGoalsFile(text, doc, why)) {
        for (int level : {1, 7, 114, 0, -3}) {
            levels::LevelGoals g;
            if (!levels::readLevelGoals(doc, level, g, why)) {
                check(!why.empty());
                continue;
            }
            check(g.elements.size() >= 8);
            check(g.moves == g.elements[1] && g.season == g.elements[7]);
        }
    } else {
        check(!why.empty());
    }

    levels::LevelMap map;
    if (levels::readLevelMapFromString(text, kAssets, map, why)) {
        check(map.width > 0 && map.height > 0);
        check(map.cells.size() == static_cast<size_t>(map.width) * static_cast<size_t>(map.height));
        for (const levels::MapObject& o : map.objects) {
            check(o.groupType >= 1 && o.groupType <= 7);
            check(!o.hasTarget() || map.inside(o.col, o.row));
        }
        for (const levels::BoardCell& c : map.cells) check(c.fixedKind >= -1 && c.fixedKind <= 4);
    }
    return 0;
}
