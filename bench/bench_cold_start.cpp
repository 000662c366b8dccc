// Starting cold: the title scene with its level-map preloads, then level 1's
// play scene, from empty caches and a fresh store (what a player waits for on
// the first start), against the floor of that work: libpng and zlib alone
// decoding the same image files from memory into buffers of their size.
//
// BM_ColdStart: one whole start per iteration (the loader thread's decodes
//   included: the title is left only when its preloads have come in).
// BM_DecodeFloor: the files BM_ColdStart loaded, decoded by libpng (PNG) and
//   by zlib into the length the CCZ header gives (.pvr.ccz).
// Compare the two times: the cold start's cost over the floor is ours.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "GameGlobals.h"
#include "MainGame.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

std::vector<std::string>& loadedFiles() {
    static std::vector<std::string> files;
    return files;
}

struct Start {
    Start() {
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths(
            {std::string(MEADOW_BINARY_DIR) + "/assets", std::string(MEADOW_SOURCE_DIR) + "/assets"});
        dir = (std::filesystem::temp_directory_path() / "meadow-bench-cold-start").string();
        setLogSink([](const std::string&) {});
    }
    ~Start() {
        clear();
        setLogSink(nullptr);
        KeyValueStore::setSharedDirectory("");
        FileUtils::instance().setSearchPaths(saved);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void clear() {
        Director::getInstance()->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        KeyValueStore::shared().close();
    }
    // Title until its preloads are in, then level 1's first frames. False when it got stuck.
    bool run() {
        clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
        KeyValueStore::setSharedDirectory(dir);
        Random::instance().seed(1);
        HeadlessHost host;
        AppDelegate app;
        if (!host.launch(app)) return false;
        host.step();
        // The preload tick runs every 0.1 s of the virtual clock; the loader
        // thread decodes in real time, so frames wait for it (at most 30 s).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int frame = 0; frame < 90 || TextureCache::getInstance()->pendingAsyncLoads() != 0; ++frame) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            host.step();
            if (frame >= 90) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        MyLevelNum = 1;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step(2);
        return mainGameLayerGoal != nullptr;
    }
    std::string dir;
    std::vector<std::string> saved;
};

void BM_ColdStart(benchmark::State& state) {
    Start s;
    for (auto _ : state)
        if (!s.run()) return state.SkipWithError("the start got stuck");
    loadedFiles() = TextureCache::getInstance()->keys();
    state.counters["files"] = static_cast<double>(loadedFiles().size());
}

// One file as libpng or zlib alone would decode it; the pixel bytes made.
size_t decode(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > 16 && std::memcmp(bytes.data(), "CCZ!", 4) == 0) {
        const uLongf want = uLongf(bytes[12]) << 24 | uLongf(bytes[13]) << 16 | uLongf(bytes[14]) << 8 | bytes[15];
        std::vector<uint8_t> out(want);
        uLongf got = want;
        if (uncompress(out.data(), &got, bytes.data() + 16, static_cast<uLong>(bytes.size() - 16)) != Z_OK) return 0;
        return got;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return 0;
    return out.size();
}

void BM_DecodeFloor(benchmark::State& state) {
    Start s;
    if (loadedFiles().empty()) {
        if (!s.run()) return state.SkipWithError("the start got stuck");
        loadedFiles() = TextureCache::getInstance()->keys();
    }
    std::vector<std::string> paths;
    for (const std::string& f : loadedFiles()) {
        const std::string path = FileUtils::instance().fullPathForFilename(f);
        if (!path.empty()) paths.push_back(path);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& path : paths) {
            // Read from the file each time, as the game does.
            std::vector<uint8_t> data;
            if (!FileUtils::instance().getData(path, data)) return state.SkipWithError("a file went missing");
            const size_t made = decode(data);
            if (made == 0) return state.SkipWithError(("cannot decode " + path).c_str());
            bytes += made;
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
    state.counters["pixel_MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

// Process CPU time: the loader thread decodes the map slices.
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
