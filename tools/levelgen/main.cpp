// levelgen: writes the level set from the tables in Tuning.cpp and what
// tools/autoplay measured on it (ROOT/docs/balance/<policy>.json).
//
//   levelgen [--check] [ROOT]
//   levelgen --bands [ROOT]
//
// ROOT is the repository root (default: the working directory). Writes
// ROOT/assets/tollgate.json, ROOT/assets/boardTiles.tsx,
// ROOT/assets/map1.tmx … map114.tmx, ROOT/docs/levels.md and the plot
// ROOT/docs/balance/winrate.png. With --check nothing is written: it reports
// the files that differ from what it would write, and measurements taken on
// levels that have changed since, and exits with 1 when there are any. (The
// plot is drawn with the system's fonts: --check only asks that it exists.)
// --bands prints each level's designed casual win-rate band and writes
// nothing: "level low high aim", "hard" after the designed hard levels, "teaching"
// after the teaching levels (whose budget no calibration changes).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Measured.h"
#include "Planner.h"
#include "Plot.h"
#include "Tuning.h"
#include "Writers.h"

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool writeFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false, bands = false;
    fs::path root = ".";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--bands")) {
            bands = true;
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("usage: levelgen [--check | --bands] [ROOT]\n");
            return 0;
        } else {
            root = argv[i];
        }
    }

    const levelgen::Tuning& tuning = levelgen::tuning();
    std::string error;
    std::vector<levelgen::LevelPlan> plans = levelgen::planLevels(tuning, error);
    if (plans.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    if (bands) {
        for (const levelgen::LevelPlan& p : plans) {
            const levelgen::Band b = levelgen::designedBand(tuning, p.number);
            std::printf("%d %.3f %.3f %.3f%s%s\n", p.number, static_cast<double>(b.low),
                        static_cast<double>(b.high), static_cast<double>(b.aim), b.hard ? " hard" : "",
                        p.teaching() ? " teaching" : "");
        }
        return 0;
    }
    std::vector<levelgen::PolicyMeasure> measures;
    if (!levelgen::readMeasures(root.string(), measures, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    // The hard mark follows the casual player's measured win rate; a level changed since it was
    // measured is listed (and loses its mark) until it is measured again.
    std::vector<std::string> stale;
    for (const levelgen::PolicyMeasure& pm : measures)
        for (levelgen::LevelPlan& p : plans) {
            const levelgen::LevelMeasure* m = levelgen::freshMeasure(pm, p);
            if (!m) {
                stale.push_back(pm.policy + " " + std::to_string(p.number));
                continue;
            }
            if (pm.policy == "casual") p.hard = m->winRate() < tuning.designed.markHardBelow;
        }

    std::vector<std::pair<fs::path, std::string>> files;
    files.emplace_back(root / "assets" / "tollgate.json", levelgen::goalsText(plans));
    files.emplace_back(root / "assets" / "boardTiles.tsx", levelgen::tilesetText());
    for (const levelgen::LevelPlan& p : plans)
        files.emplace_back(root / "assets" / ("map" + std::to_string(p.number) + ".tmx"), levelgen::mapText(p));
    files.emplace_back(root / "docs" / "levels.md", levelgen::designTableText(plans, tuning, measures));

    int differing = 0;
    for (const auto& f : files) {
        if (check) {
            std::string current;
            if (!readFile(f.first, current) || current != f.second) {
                std::printf("differs: %s\n", f.first.string().c_str());
                ++differing;
            }
        } else if (!writeFile(f.first, f.second)) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", f.first.string().c_str());
            return 2;
        }
    }
    const fs::path plot = root / levelgen::kPlotPath;
    if (!stale.empty()) {
        std::printf("%zu measurements were taken on levels that have changed since (%s%s): measure again with "
                    "build/tools/autoplay/autoplay --policy P --json docs/balance/P.json, then run levelgen\n",
                    stale.size(), stale.front().c_str(), stale.size() > 1 ? ", …" : "");
    }
    if (check) {
        std::error_code ec;
        const bool plotMissing = !measures.empty() && !fs::exists(plot, ec);
        if (plotMissing) std::printf("missing: %s\n", plot.string().c_str());
        if (differing) std::printf("%d of %zu files differ from the tables\n", differing, files.size());
        return differing || plotMissing || !stale.empty() ? 1 : 0;
    }
    if (!measures.empty() && !levelgen::drawWinRatePlot(plot.string(), plans, tuning, measures, error)) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }
    std::printf("wrote %zu files for %zu levels%s\n", files.size() + (measures.empty() ? 0 : 1), plans.size(),
                stale.empty() ? "" : " (some measurements are out of date)");
    return 0;
}
