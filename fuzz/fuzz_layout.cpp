// Feeds arbitrary bytes to the layout reader. Whatever it accepts must survive
// the writer and read back as the same tree, and its text must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/LayoutDef.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    engine::LayoutDef def;
    if (!def.loadFromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz")) return 0;

    std::string text;
    if (!def.toJson(text, size % 2 == 0)) std::abort();  // the reader accepted it, so it must be writable
    engine::LayoutDef back;
    if (!back.loadFromString(text, "fuzz round trip")) std::abort();
    if (!(back.root() == def.root())) std::abort();
    std::string again;
    if (!back.toJson(again, size % 2 == 0) || again != text) std::abort();
    return 0;
}
