// The desktop game: a window with the game in it; with --screenshot, one
// picture drawn offscreen after some game time (for tests and for reviewing
// what a player sees); with --headless, the game played from a script (see
// start/Runner.h). Everything after reading the flags is the start-up path
// the Android library shares (start/Start.h).
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GameInfo.h"
#include "Start.h"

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

}  // namespace

int main(int argc, char** argv) {
    meadow::StartOptions options;
    std::string error;
    if (!meadow::parseStartOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s", error.c_str(), meadow::startUsage().c_str());
        return 2;
    }
    if (options.host.help) {
        std::printf("%s %s\n%s", meadow::kGameName, meadow::kGameVersion, meadow::startUsage().c_str());
        return 0;
    }
    options.shippedAssetDirs = shippedAssets();
    return meadow::startGame(options);
}
