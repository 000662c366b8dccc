// The desktop game. With --headless it plays from a script instead (see Runner.h).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "GameInfo.h"
#include "Runner.h"

namespace {
// Generated art next to the executable, then the data kept in the source tree.
std::vector<std::string> shippedAssets() {
    std::vector<std::string> paths;
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, static_cast<size_t>(n));
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        paths.push_back(dir + "assets");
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
}  // namespace

int main(int argc, char** argv) {
    if (hasArg(argc, argv, "--headless")) {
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
    std::printf("%s %s: the desktop window is not built yet; try --headless.\n%s", meadow::kGameName,
                meadow::kGameVersion, runner::usage());
    return 0;
}
