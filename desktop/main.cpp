// The desktop game: a window with the game in it; with --screenshot, one
// picture drawn offscreen after some game time (for tests and for reviewing
// what a player sees); with --gallery, every screen drawn and its texts
// checked; with --headless, the game played from a script (see
// start/Runner.h). Everything after reading the flags is the start-up path
// the Android library shares (start/Start.h).
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Gallery.h"
#include "GameInfo.h"
#include "Start.h"
#include "engine/Log.h"

namespace {

bool hasArg(int argc, char** argv, const char* arg) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], arg) == 0) return true;
    return false;
}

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

// "--verbose" anywhere turns the game's debug lines on; the other flags are read without it.
std::vector<char*> withoutVerbose(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && argv[i] && std::strcmp(argv[i], "--verbose") == 0) {
            engine::setDebugLines(true);
            continue;
        }
        rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    return rest;
}

const char* verboseUsage() {
    return "  --verbose              also print the game's debug lines (its steps, touches and dialogs)\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = withoutVerbose(argc, argv);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    if (hasArg(argc, argv, "--gallery")) return gallery::main(argc, argv, shippedAssets());

    meadow::StartOptions options;
    std::string error;
    if (!meadow::parseStartOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "meadow: %s\n%s", error.c_str(), meadow::startUsage().c_str());
        return 2;
    }
    if (options.host.help) {
        std::printf("%s %s\n%s%s%s", meadow::kGameName, meadow::kGameVersion, meadow::startUsage().c_str(),
                    gallery::usage(), verboseUsage());
        return 0;
    }
    options.shippedAssetDirs = shippedAssets();
    return meadow::startGame(options);
}
