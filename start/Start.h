#pragma once
// The one start-up path of the game, shared by the desktop executable and the
// Android library: it points the files and the store at their places, makes
// the host (a window, an offscreen picture or the scripted runner), installs
// the director's view and the application delegate, and runs the frame loop
// until the game ends.
//
// The desktop main and the Android entry only read their flags into
// StartOptions and say where the shipped assets are.
#include <string>
#include <vector>

#include "Runner.h"
#include "engine/sdl/HostOptions.h"

namespace meadow {

struct StartOptions {
    bool headless = false;     // --headless: the scripted runner instead of a window
    engine::HostOptions host;  // window or screenshot (when not headless)
    runner::Options runner;    // the runner's own options (when headless)
    // Searched after the directories the flags name, in this order. On
    // Android the app's packed assets ("" is their root).
    std::vector<std::string> shippedAssetDirs;
    bool withSound = true;     // the window plays sound; screenshots and the runner never do
};

// Reads the command line (everything after the program name). False with a
// one-line reason for an unknown option or a bad value.
bool parseStartOptions(int argc, char** argv, StartOptions& out, std::string& error);
// The options, for --help and for a bad command line.
std::string startUsage();

// Runs the game as `options` ask and returns the process's exit status: 0, 1
// when the game could not start (no display, no renderer; logged) or a
// screenshot could not be written, the runner's status when headless.
int startGame(const StartOptions& options);

// The codes --lang takes, separated by spaces.
std::string languageCodes();
// The platform's preferred locales, best first ("de-AT", "en"): SDL's, which
// on Android are the system's (or the app's own language, where the player set one).
std::vector<std::string> platformLocales();

// Where the player's progress lives when no --data is given: the app's internal
// storage on Android, the user's data directory on the desktop. "" when the
// platform gives none (the engine then uses its own default).
std::string platformWritablePath();

}  // namespace meadow
