// Feeds arbitrary store files to the key-value store: a file as it stands, or a
// healthy store (with or without its write-ahead log) with the input's patches
// written over it. Whatever the file holds, the store opens (the file itself, a
// fresh one in place of a damaged one, or memory), reads, takes a write, and a
// flush that said yes is still there when the file is opened again.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

std::string g_dir;
std::string g_store;
std::vector<uint8_t> g_healthy;        // a closed store: everything in the file
std::vector<uint8_t> g_healthyBeforeLog;  // the file while its log holds the last commits ...
std::vector<uint8_t> g_healthyLog;        // ... and that log

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void clearDir() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g_dir, ec)) fs::remove_all(e.path(), ec);
}

void removeScratch() {
    std::error_code ec;
    if (!g_dir.empty()) fs::remove_all(g_dir, ec);
}

void fillLikeAPlayer(KeyValueStore& s, int round) {
    for (int level = 1; level <= 114; ++level) s.setFloatForKey("MyLevel" + std::to_string(level) + "Star", level + round);
    s.setIntegerForKey("heartNumName", 3);
    s.setDoubleForKey("SystemTime", 1767225600.0 + round);
}

// Patches from the input: (offset: 2 bytes, scaled to the image; length: 1 byte; bytes).
std::vector<uint8_t> patched(std::vector<uint8_t> image, const uint8_t* p, size_t n) {
    while (n >= 3 && !image.empty()) {
        const size_t at = ((static_cast<size_t>(p[0]) << 8 | p[1]) * image.size()) >> 16;
        size_t len = p[2];
        p += 3;
        n -= 3;
        if (len > n) len = n;
        for (size_t k = 0; k < len && at + k < image.size(); ++k) image[at + k] = p[k];
        p += len;
        n -= len;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});  // damaged files are the norm here
    std::string tmpl = (fs::temp_directory_path() / "meadow-fuzz-store-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) g_dir = made;
    if (g_dir.empty()) return 0;
    std::atexit(removeScratch);
    g_store = g_dir + "/" + KeyValueStore::kDefaultFileName;
    {
        KeyValueStore s;
        s.open(g_store);
        fillLikeAPlayer(s, 0);
        s.flush();
    }
    g_healthy = readAll(g_store);
    {
        KeyValueStore s;
        s.open(g_store);
        fillLikeAPlayer(s, 1);
        s.flush();
        g_healthyBeforeLog = readAll(g_store);
        g_healthyLog = readAll(g_store + "-wal");
        s.close();
    }
    clearDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty() || size == 0) return 0;
    clearDir();
    switch (data[0] % 3) {
        case 0: writeAll(g_store, std::vector<uint8_t>(data + 1, data + size)); break;
        case 1: writeAll(g_store, patched(g_healthy, data + 1, size - 1)); break;
        default:
            writeAll(g_store, g_healthyBeforeLog);
            writeAll(g_store + "-wal", patched(g_healthyLog, data + 1, size - 1));
            break;
    }
    bool kept = false;
    {
        KeyValueStore s;
        const bool onFile = s.open(g_store);
        check(s.isOpen());
        check(onFile != s.isInMemory());
        volatile double sink = 0;
        for (const KeyValueStore::Entry& e : s.entries()) sink = sink + e.value + static_cast<double>(e.key.size());
        sink = sink + s.getIntegerForKey("heartNumName", -1) + s.getFloatForKey("MyLevel1Star") +
               s.getDoubleForKey("SystemTime");
        s.setIntegerForKey("fuzz written", 7);
        kept = s.flush() && !s.isInMemory();
        check(s.getIntegerForKey("fuzz written") == 7);
    }
    if (kept) {
        KeyValueStore again;
        check(again.open(g_store));
        check(again.getIntegerForKey("fuzz written") == 7);  // acknowledged, so still there
    }
    return 0;
}
