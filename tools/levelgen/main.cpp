// levelgen: writes the level set from the tables in Tuning.cpp and what
// tools/autoplay measured on it (ROOT/docs/balance/<policy>.json), and checks
// level files as a designer saves them.
//
//   levelgen [--check] [ROOT]
//   levelgen --bands [ROOT]
//   levelgen --check-level FILE... [--level N] [--goals FILE] [--plays N]
//
// ROOT is the repository root (default: the working directory). Writes
// ROOT/assets/tollgate.json, ROOT/assets/boardTiles.tsx,
// ROOT/assets/map1.tmx … map114.tmx, ROOT/docs/levels.md and the plot
// ROOT/docs/balance/winrate.png, leaving alone the maps and goals rows of the
// levels kept by hand. With --check nothing is written: it reports the files
// that differ from what it would write, and measurements taken on levels that
// have changed since, and exits with 1 when there are any. (The plot is drawn
// with the system's fonts: --check only asks that it exists.)
//
// --bands prints each level's designed win-rate band (the human player's) and writes
// nothing: "level low high aim", "hard" after the designed hard levels,
// "teaching" after the teaching levels (whose budget no calibration changes).
//
// --check-level holds each map (.tmx) and goals file (.json) to the level
// rules and exits with 1 when any has a problem, and plays each sound level
// (100 times, or N; 0 plays none); see CheckLevel.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CheckLevel.h"
#include "LevelSet.h"
#include "Plot.h"
#include "Tuning.h"
#include "Writers.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: levelgen [--check | --bands] [ROOT]\n"
    "       levelgen --check-level FILE... [--level N] [--goals FILE] [--plays N]\n";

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
        } else if (!std::strcmp(argv[i], "--plays") && i + 1 < argc) {
            request.plays = std::atoi(argv[++i]);
            if (request.plays < 0) return usage();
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
    bool check = false, bands = false;
    fs::path root = ".";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--bands")) {
            bands = true;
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
    if (bands) {
        for (const levelgen::LevelPlan& p : set.plans) {
            const levelgen::Band b = levelgen::designedBand(tuning, p.number);
            std::printf("%d %.3f %.3f %.3f%s%s\n", p.number, static_cast<double>(b.low),
                        static_cast<double>(b.high), static_cast<double>(b.aim), b.hard ? " hard" : "",
                        p.teaching() ? " teaching" : "");
        }
        return 0;
    }
    if (!set.stale.empty())
        std::printf("%zu measurements were taken on levels that have changed since (%s%s): measure again with "
                    "build/tools/autoplay/autoplay --policy P --json docs/balance/P.json, then run levelgen\n",
                    set.stale.size(), set.stale.front().c_str(), set.stale.size() > 1 ? ", …" : "");
    const fs::path plot = root / levelgen::kPlotPath;
    if (check) {
        const std::vector<fs::path> differ = levelgen::differingFiles(set);
        for (const fs::path& p : differ) std::printf("differs: %s\n", p.string().c_str());
        if (!differ.empty()) std::printf("%zu of %zu files differ from the tables\n", differ.size(), set.files.size());
        std::error_code ec;
        const bool plotMissing = !set.measures.empty() && !fs::exists(plot, ec);
        if (plotMissing) std::printf("missing: %s\n", plot.string().c_str());
        return differ.empty() && !plotMissing && set.stale.empty() ? 0 : 1;
    }
    if (!levelgen::writeLevelSet(set, error) ||
        (!set.measures.empty() &&
         !levelgen::drawWinRatePlot(plot.string(), set.plans, tuning, set.measures, error))) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    std::printf("wrote %zu files for %zu levels", set.files.size() + (set.measures.empty() ? 0 : 1),
                set.plans.size());
    if (!tuning.handKept.empty()) std::printf(" (%zu kept by hand)", tuning.handKept.size());
    if (!set.stale.empty()) std::printf(" (some measurements are out of date)");
    std::printf("\n");
    return 0;
}
