// levelgen: writes the level set from the tables in Tuning.cpp, and checks
// level files as a designer saves them.
//
//   levelgen [--check] [ROOT]
//   levelgen --check-level FILE... [--level N] [--goals FILE]
//
// ROOT is the repository root (default: the working directory). Writes
// ROOT/assets/tollgate.json, ROOT/assets/boardTiles.tsx,
// ROOT/assets/map1.tmx … map114.tmx and ROOT/docs/levels.md, leaving alone the
// maps and goals rows of the levels kept by hand. With --check nothing is
// written: it reports the files that differ from what it would write and exits
// with 1 when there are any.
//
// --check-level holds each map (.tmx) and goals file (.json) to the level
// rules and exits with 1 when any has a problem; see CheckLevel.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CheckLevel.h"
#include "LevelSet.h"
#include "Tuning.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: levelgen [--check] [ROOT]\n"
    "       levelgen --check-level FILE... [--level N] [--goals FILE]\n";

int usage() {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

int checkLevels(int argc, char** argv) {
    levelgen::CheckRequest request;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--level") && i + 1 < argc) {
            request.level = std::atoi(argv[++i]);
            if (request.level <= 0) return usage();
        } else if (!std::strcmp(argv[i], "--goals") && i + 1 < argc) {
            request.goalsPath = argv[++i];
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            request.files.push_back(argv[i]);
        }
    }
    if (request.files.empty()) return usage();
    return levelgen::checkLevelFiles(request, levelgen::tuning(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--check-level")) return checkLevels(argc, argv);
    bool check = false;
    fs::path root = ".";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("%s", kUsage);
            return 0;
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            root = argv[i];
        }
    }

    const levelgen::Tuning& tuning = levelgen::tuning();
    levelgen::LevelSet set;
    std::string error;
    if (!levelgen::buildLevelSet(tuning, root, set, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    if (check) {
        const std::vector<fs::path> differ = levelgen::differingFiles(set);
        for (const fs::path& p : differ) std::printf("differs: %s\n", p.string().c_str());
        if (!differ.empty()) std::printf("%zu of %zu files differ from the tables\n", differ.size(), set.files.size());
        return differ.empty() ? 0 : 1;
    }
    if (!levelgen::writeLevelSet(set, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    std::printf("wrote %zu files for %zu levels", set.files.size(), set.plans.size());
    if (!tuning.handKept.empty()) std::printf(" (%zu kept by hand)", tuning.handKept.size());
    std::printf("\n");
    return 0;
}
