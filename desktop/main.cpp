// The desktop game: a window with the game in it; with --screenshot, one
// picture drawn offscreen after some game time (for tests and for reviewing
// what a player sees); with --headless, the game played from a script (see
// Runner.h).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Gallery.h"
#include "GameGlobals.h"
#include "GameInfo.h"
#include "MainGame.h"
#include "MyLevel.h"
#include "Runner.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/sdl/HostOptions.h"
#include "engine/sdl/SdlHost.h"

using namespace engine;

namespace {

// Generated art next to the executable (build/assets), then the data kept in
// the source tree.
std::vector<std::string> shippedAssets() {
    std::vector<std::string> paths;
    if (char* base = SDL_GetBasePath()) {
        paths.push_back(std::string(base) + "assets");
        SDL_free(base);
    }
#ifdef MEADOW_SOURCE_ASSETS
    paths.push_back(MEADOW_SOURCE_ASSETS);
#endif
    return paths;
}

bool hasArg(int argc, char** argv, const char* arg) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], arg) == 0) return true;
    return false;
}

// Points the store at DIR (created when missing).
void keepProgressIn(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    KeyValueStore::setSharedDirectory(dir);
    FileUtils::instance().setWritablePath(dir);
}

// A screenshot shows a fresh installation and must never touch the
// player's own progress: it gets a store of its own, gone afterwards.
struct ThrowawayStore {
    std::string dir;
    explicit ThrowawayStore(bool wanted) {
        if (!wanted) return;
        std::string pattern = (std::filesystem::temp_directory_path() / "meadow-shot-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~ThrowawayStore() {
        if (dir.empty()) return;
        KeyValueStore::setSharedDirectory("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

int runHeadless(int argc, char** argv) {
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s", error.c_str(), runner::usage());
        return 2;
    }
    options.shippedAssetDirs = shippedAssets();
    if (options.scriptFile.empty()) return runner::run(options, std::cin, std::cout);
    std::ifstream script(options.scriptFile);
    if (!script) {
        std::fprintf(stderr, "meadow: cannot read the script %s\n", options.scriptFile.c_str());
        return 2;
    }
    return runner::run(options, script, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
    if (hasArg(argc, argv, "--headless")) return runHeadless(argc, argv);
    if (hasArg(argc, argv, "--gallery")) return gallery::main(argc, argv, shippedAssets());

    HostOptions options;
    std::string error;
    if (!parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s%s", error.c_str(), hostUsage(), runner::usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s %s\n%s%s%s", meadow::kGameName, meadow::kGameVersion, hostUsage(), gallery::usage(),
                    runner::usage());
        return 0;
    }
    std::vector<std::string> paths = options.assetDirs;
    for (const std::string& p : shippedAssets()) paths.push_back(p);
    FileUtils::instance().setSearchPaths(paths);

    ThrowawayStore throwaway(options.dataDir.empty() && !options.screenshot.empty());
    if (!options.dataDir.empty()) {
        keepProgressIn(options.dataDir);
    } else if (!options.screenshot.empty()) {
        if (throwaway.dir.empty()) {
            std::fprintf(stderr, "meadow: cannot make a scratch directory for the screenshot's store\n");
            return 1;
        }
        keepProgressIn(throwaway.dir);
    }

    AppDelegate app;
    int rc = 0;
    {
        SdlHost host(options);
        if (!options.screenshot.empty()) {
            if (!host.openOffscreen() || !host.launch(app, false)) return 1;
            if (options.level > 0) {
                // Straight into the level, as the pre-level popup would.
                host.advance(0.1);
                MyLevelNum = options.level;
                Director::getInstance()->replaceScene(MainGame::createScene());
            } else if (options.map) {
                host.advance(0.1);
                Director::getInstance()->replaceScene(MyLevel::createScene());
            }
            host.advance(options.after);
            rc = host.saveScreenshot(options.screenshot) ? 0 : 1;
        } else {
            if (!host.openWindow(meadow::kGameName) || !host.launch(app, true)) return 1;
            log("desktop: saving to %s", FileUtils::instance().writablePath().c_str());
            rc = host.run();
        }
        Director::getInstance()->reset();
    }
    return rc;
}
