// levelgen: writes the level set from the tables in Tuning.cpp.
//
//   levelgen [--check] [ROOT]
//
// ROOT is the repository root (default: the working directory). Writes
// ROOT/assets/tollgate.json, ROOT/assets/boardTiles.tsx,
// ROOT/assets/map1.tmx … map114.tmx and ROOT/docs/levels.md. With --check
// nothing is written: it reports the files that differ from what it would
// write and exits with 1 when there are any.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Planner.h"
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
    bool check = false;
    fs::path root = ".";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("usage: levelgen [--check] [ROOT]\n");
            return 0;
        } else {
            root = argv[i];
        }
    }

    const levelgen::Tuning& tuning = levelgen::tuning();
    std::string error;
    const std::vector<levelgen::LevelPlan> plans = levelgen::planLevels(tuning, error);
    if (plans.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
    }

    std::vector<std::pair<fs::path, std::string>> files;
    files.emplace_back(root / "assets" / "tollgate.json", levelgen::goalsText(plans));
    files.emplace_back(root / "assets" / "boardTiles.tsx", levelgen::tilesetText());
    for (const levelgen::LevelPlan& p : plans)
        files.emplace_back(root / "assets" / ("map" + std::to_string(p.number) + ".tmx"), levelgen::mapText(p));
    files.emplace_back(root / "docs" / "levels.md", levelgen::designTableText(plans, tuning));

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
    if (check) {
        if (differing) std::printf("%d of %zu files differ from the tables\n", differing, files.size());
        return differing ? 1 : 0;
    }
    std::printf("wrote %zu files for %zu levels\n", files.size(), plans.size());
    return 0;
}
