// The desktop game: a window with the game in it, or, with --screenshot, one
// picture drawn offscreen after some game time (for tests and for reviewing
// what a player sees).
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameInfo.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/sdl/HostOptions.h"
#include "engine/sdl/SdlHost.h"

using namespace engine;

namespace {

// Generated art next to the executable (build/assets), then the data kept in
// the source tree.
std::vector<std::string> assetSearchPaths(const HostOptions& options) {
    std::vector<std::string> paths = options.assetDirs;
    if (char* base = SDL_GetBasePath()) {
        paths.push_back(std::string(base) + "assets");
        SDL_free(base);
    }
#ifdef MEADOW_SOURCE_ASSETS
    paths.push_back(MEADOW_SOURCE_ASSETS);
#endif
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s", error.c_str(), hostUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s %s\n%s", meadow::kGameName, meadow::kGameVersion, hostUsage());
        return 0;
    }
    FileUtils::instance().setSearchPaths(assetSearchPaths(options));

    AppDelegate app;
    int rc = 0;
    {
        SdlHost host(options);
        if (!options.screenshot.empty()) {
            if (options.level > 0)
                log("desktop: --level %d noted; there is no play scene yet, so the picture shows what the game "
                    "opens with", options.level);
            if (!host.openOffscreen() || !host.launch(app, false)) return 1;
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
