#pragma once
// The scripted headless runner: plays the real game (real scenes, real touch
// dispatch, virtual clock) from a script of one command per line and prints
// what it is asked for as one line of JSON each. How bugs are reproduced,
// levels tried and whole-game tests written.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace runner {

struct Options {
    bool seeded = false;
    uint64_t seed = 0;
    std::string dataDir;                 // the key-value store lives here; empty: the usual place
    std::vector<std::string> assetDirs;  // searched before the shipped assets, in this order
    std::vector<std::string> shippedAssetDirs;
    std::string scriptFile;              // empty: standard input
    std::string language;                // --lang: the game's language; empty: the stored choice, else English
    bool window = false;                 // through the desktop's SDL host, offscreen (RunnerHost.h)
};

// Runs the commands of `in`, writing JSON lines to `out`. Returns the exit status:
// 0, or 1 when any command was unknown or had a bad argument.
int run(const Options& options, std::istream& in, std::ostream& out);

// Reads the runner's options (everything after the program name); false and a
// message for an unknown or incomplete option.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The options and commands, for --help.
const char* usage();

}  // namespace runner
