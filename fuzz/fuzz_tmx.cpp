// Feeds arbitrary text to the TMX reader. A scratch directory holds a few .tsx
// files (a good one, one that names itself, one that is really a map) so that
// inputs reach the external-tileset path as well.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TmxMap.h"

namespace {

// Empty until LLVMFuzzerInitialize has made the directory. The writer, the cleanup and the
// reader's base directory for external tilesets all take it from here.
std::string g_dir;

void writeFile(const std::string& name, const char* text) {
    if (FILE* f = std::fopen((g_dir + "/" + name).c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// Runs through atexit. The error_code overload keeps a failed removal from throwing during
// shutdown, and the empty test covers a run that got no directory.
void removeScratch() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});  // bad input is the norm here
    engine::FileUtils::instance().setSearchPaths({});
    std::string tmpl = (std::filesystem::temp_directory_path() / "meadow-fuzz-tmx-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) g_dir = made;
    if (g_dir.empty()) return 0;
    std::atexit(removeScratch);
    // The numbers agree with each other: three columns need 1 + 3*8 + 2*1 + 1 = 28 pixels across,
    // two rows need 1 + 2*8 + 1 + 1 = 19 down, and 3*2 gives the tilecount of 6. Change them
    // together.
    writeFile("good.tsx",
              "<tileset name='g' tilewidth='8' tileheight='8' spacing='1' margin='1' tilecount='6' columns='3'>"
              "<image source='g.png' width='28' height='19'/>"
              "<tile id='2' type='ice'><properties><property name='p' type='int' value='3'/></properties></tile>"
              "</tileset>");
    // With no tilecount or columns given, only the image size tells how many tiles there are: 24/8
    // by 16/8, so 6.
    writeFile("nocount.tsx",
              "<tileset name='n' tilewidth='8' tileheight='8'><image source='n.png' width='24' height='16'/></tileset>");
    // A reader that followed source without a limit would never come back from this one.
    writeFile("loop.tsx", "<tileset source='loop.tsx'/>");
    writeFile("map.tsx", "<map orientation='orthogonal' width='1' height='1' tilewidth='8' tileheight='8'/>");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::TmxMapInfo map;
    if (!map.loadFromString(std::string(reinterpret_cast<const char*>(data), size), g_dir)) return 0;
    // Walk what a tile-map node would read, so accessors run on whatever loaded.
    volatile float sink = 0;
    for (const engine::TmxTileLayer& layer : map.layers()) {
        for (int row = 0; row < layer.height; ++row) {
            for (int col = 0; col < layer.width; ++col) {
                // The gid goes to the lookups as loaded, whether or not a tileset covers it.
                // Results are added to the volatile sink so that the compiler can't drop the
                // reads.
                uint32_t gid = layer.gidAt(col, row);
                engine::Rect r;
                if (map.tileRect(gid, r)) sink = sink + r.origin.x + r.origin.y;
                // Both lookups may give null: a gid can lie outside the tilesets, and a tile can
                // have no entry of its own.
                if (const engine::TmxTileset* ts = map.tilesetForGid(gid)) {
                    if (const engine::TmxTileInfo* t = ts->tile(ts->localId(gid))) sink = sink + t->properties.size();
                }
                sink = sink + layer.flagsAt(col, row);
            }
        }
    }
    for (const engine::TmxObjectGroup& group : map.objectGroups()) {
        sink = sink + group.properties.getInt("Type");
        for (const engine::TmxObject& o : group.objects) {
            sink = sink + o.lowerLeft.x + o.lowerLeft.y + o.properties.getFloat("x") + o.properties.getBool("b");
            for (const engine::TmxProperty& p : o.properties.all()) {
                sink = sink + p.asColor().a + p.asInt() + static_cast<float>(p.members.size());
            }
        }
    }
    return 0;
}
