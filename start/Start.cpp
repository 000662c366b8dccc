#include "Start.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "AppDelegate.h"
#include "GameGlobals.h"
#include "GameInfo.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MyLevel.h"
#include "MyReplayWatch.h"
#include "MyTileMap.h"
#include "ReplayRecorder.h"
#include "SandboxStore.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#if MEADOW_START_WINDOW
#include <SDL.h>

#include "engine/sdl/SdlFiles.h"
#include "engine/sdl/SdlHost.h"
#endif

using namespace engine;

namespace meadow {
namespace {

// Starts at 1 to pass over the program name and matches whole arguments, so "--headless=1" does
// not count as "--headless".
bool hasArg(int argc, char** argv, const char* arg) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], arg) == 0) return true;
    return false;
}

// Points the store and the writable files at `dir` (created when missing).
void keepProgressIn(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    KeyValueStore::setSharedDirectory(dir);
    FileUtils::instance().setWritablePath(dir);
}

int runHeadless(const StartOptions& options) {
    runner::Options o = options.runner;
    o.shippedAssetDirs = options.shippedAssetDirs;
    // The runner takes an open stream, so standard input and a script file go through the same
    // code. Status 2 below sets an unreadable script apart from the runner's own 0 and 1.
    if (o.scriptFile.empty()) return runner::run(o, std::cin, std::cout);
    std::ifstream script(o.scriptFile);
    if (!script) {
        log("meadow: cannot read the script %s", o.scriptFile.c_str());
        return 2;
    }
    return runner::run(o, script, std::cout);
}

#if MEADOW_START_WINDOW
// A screenshot shows a fresh installation and must never touch the
// player's own progress: it gets a store of its own, gone afterwards.
struct ThrowawayStore {
    std::string dir;
    explicit ThrowawayStore(bool wanted) {
        if (!wanted) return;
        std::string pattern = (std::filesystem::temp_directory_path() / "meadow-shot-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer, which is why the pattern is a mutable
        // string. On failure `dir` stays empty; runWindowed checks for that, and the destructor
        // then has nothing to remove.
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~ThrowawayStore() {
        if (dir.empty()) return;
        // The store is pointed elsewhere before its directory is deleted.
        KeyValueStore::setSharedDirectory("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

int runScreenshot(SdlHost& host, AppDelegate& app, const HostOptions& options) {
    if (!host.openOffscreen() || !host.launch(app, false)) return 1;
    if (!options.replay.empty()) {
        host.advance(0.1);
        MyReplayWatch::watchFile(options.replay);
    } else if (options.level > 0) {
        // Straight into the level, as the pre-level popup would.
        host.advance(0.1);
        MyLevelNum = options.level;
        Director::getInstance()->replaceScene(MainGame::createScene());
    } else if (options.map) {
        host.advance(0.1);
        Director::getInstance()->replaceScene(MyLevel::createScene());
    }
    host.advance(options.after);
    return host.saveScreenshot(options.screenshot) ? 0 : 1;
}

int runWindowed(const StartOptions& options) {
#ifdef __ANDROID__
    // Back comes to the game as a key instead of closing the activity; the
    // game is played upright.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
#endif
    const HostOptions& o = options.host;
    const bool screenshot = !o.screenshot.empty();
    ThrowawayStore throwaway(o.dataDir.empty() && screenshot);
    if (!o.dataDir.empty()) {
        keepProgressIn(o.dataDir);
    } else if (screenshot) {
        if (throwaway.dir.empty()) {
            log("meadow: cannot make a scratch directory for the screenshot's store");
            return 1;
        }
        keepProgressIn(throwaway.dir);
    } else if (std::string platform = platformWritablePath(); !platform.empty()) {
        keepProgressIn(platform);
    }

#ifndef __ANDROID__
    // No billing service on the desktop: the diamond packs go through the sandbox.
    SandboxStore sandbox(FileUtils::instance().writablePath());
#endif
    AppDelegate app;
    int rc = 0;
    {
        SdlHost host(o);
        if (screenshot) {
            rc = runScreenshot(host, app, o);
        } else {
            if (!host.openWindow(kGameName) || !host.launch(app, options.withSound)) return 1;
            log("meadow: saving to %s", FileUtils::instance().writablePath().c_str());
            if (!o.replay.empty()) {
                host.frame(SdlHost::kFrame);  // the title comes on, as at any start
                MyReplayWatch::watchFile(o.replay);
            }
            rc = host.run();
        }
        Director::getInstance()->reset();
    }
    return rc;
}
#endif

}  // namespace

bool parseStartOptions(int argc, char** argv, StartOptions& out, std::string& error) {
    out = StartOptions();
    if (hasArg(argc, argv, "--headless")) {
        out.headless = true;
        if (!runner::parseOptions(argc, argv, out.runner, error)) return false;
    } else if (!parseHostOptions(argc, argv, out.host, error)) {
        return false;
    }
    const std::string& lang = out.headless ? out.runner.language : out.host.language;
    if (!lang.empty() && GameTexts::indexOf(lang) < 0) {
        error = "--lang: the game has no language \"" + lang + "\" (it has " + languageCodes() + ")";
        return false;
    }
    return true;
}

std::string languageCodes() {
    std::string codes;
    for (const GameTexts::Language& l : GameTexts::languages())
        codes += (codes.empty() ? "" : " ") + std::string(l.code);
    return codes;
}

std::vector<std::string> platformLocales() {
    std::vector<std::string> out;
#if MEADOW_START_WINDOW
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language; ++l)
            out.push_back(std::string(l->language) + (l->country ? std::string("-") + l->country : std::string()));
        SDL_free(locales);
    }
#endif
    return out;
}

std::string startUsage() { return std::string(hostUsage()) + runner::usage(); }

std::string platformWritablePath() {
#if MEADOW_START_WINDOW
#ifdef __ANDROID__
    const char* internal = SDL_AndroidGetInternalStoragePath();
    if (internal) return internal;
    log("meadow: Android gives no internal storage path (%s)", SDL_GetError());
    return "";
#else
    std::string path;
    // SDL allocates this string, so it is copied and then released with SDL_free.
    if (char* pref = SDL_GetPrefPath("", "meadow")) {
        path = pref;
        SDL_free(pref);
    }
    return path;
#endif
#else
    return "";
#endif
}

int startGame(const StartOptions& options) {
    // A validating build that goes down keeps the play that led there.
    if (MyTileMap::kValidating) ReplayRecorder::keepPlaysOnCrashes();
#if MEADOW_START_WINDOW
    // Every file through SDL: on Android it reads the assets packed in the app.
    FileUtils::instance().setFileSource(std::make_unique<SdlFileSource>());
#endif
    GameTexts::forget();
    GameTexts::setForcedLanguage(options.headless ? options.runner.language : options.host.language);
    // A window speaks the platform's language; a screenshot and the runner
    // show what the flags ask for (English by default), the same on every machine.
    if (!options.headless && options.host.screenshot.empty()) GameTexts::setPlatformLocaleSource(platformLocales);
    if (options.headless) return runHeadless(options);
    std::vector<std::string> paths = options.host.assetDirs;
    paths.insert(paths.end(), options.shippedAssetDirs.begin(), options.shippedAssetDirs.end());
    FileUtils::instance().setSearchPaths(paths);
#if MEADOW_START_WINDOW
    return runWindowed(options);
#else
    log("meadow: built without a window; only --headless runs");
    return 1;
#endif
}

}  // namespace meadow
