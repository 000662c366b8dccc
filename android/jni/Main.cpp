// The entry SDL's Android port calls once the activity has loaded libmain.so
// (on SDL's own thread, attached to the Java VM). The arguments are the
// activity's (normally none: the game in its window); the desktop's flags
// work too, so the library can be started headless (--headless --script F).
#include <exception>
#include <string>

#include "Start.h"
#include "engine/Log.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char* argv[]) {
    meadow::StartOptions options;
    std::string error;
    if (!meadow::parseStartOptions(argc, argv, options, error)) {
        engine::log("meadow: %s", error.c_str());
        return 2;
    }
#ifdef __ANDROID__
    options.shippedAssetDirs = {""};  // the root of the assets packed in the app
#endif
    // Nothing may unwind into SDL's Java thread: a clear line in the log
    // instead of a process that ends without a word.
    try {
        return meadow::startGame(options);
    } catch (const std::exception& e) {
        engine::log("meadow: the game stopped: %s", e.what());
    } catch (...) {
        engine::log("meadow: the game stopped on an unknown error");
    }
    return 1;
}
