/*
 * Checks the level files named in a request, prints a line for each problem and yields 0 when all
 * are sound, else 1. Files are taken in order: a .json file goes through the goals rules, anything
 * else is treated as a map. A map that cannot be read ends its own check at once; after that,
 * problems from the editor, goals, tileset and level rules are gathered in one list, so a single
 * run shows them together. A note then compares the map with what the planner would write, and a
 * sound map can have its win rate measured; neither changes the result.
 */
#include "CheckLevel.h"

#include <filesystem>

#include "LevelPrint.h"
#include "LevelSet.h"
#include "Planner.h"
#include "WinRate.h"
#include "Writers.h"
#include "levelcheck/LevelFiles.h"
#include "levelcheck/LevelRules.h"

namespace fs = std::filesystem;

namespace levelgen {

namespace {

// The level of "map<n>.tmx", or 0.
int levelFromName(const fs::path& path) {
    const std::string name = path.filename().string();
    // Eight characters is the shortest possible name, "map1.tmx"; the length test also keeps the
    // suffix comparison from starting before the beginning of the string.
    if (name.size() < 8 || name.compare(0, 3, "map") != 0 || name.compare(name.size() - 4, 4, ".tmx") != 0) return 0;
    // The 7 is "map" plus ".tmx": "map12.tmx" has 9 characters, which leaves 2 digits.
    const std::string digits = name.substr(3, name.size() - 7);
    // At most four digits keeps stoi from overflowing. Refusing a leading zero rules out
    // "map01.tmx" as a second name for level 1 and leaves 0 free to mean no level.
    if (digits.empty() || digits.size() > 4 || digits[0] == '0') return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    return std::stoi(digits);
}

// Lists kind:count for the goals above zero: counts 20, 0, 15, 0, 0 read "0:20 2:15".
std::string goalsSummary(const levels::LevelGoals& g) {
    std::string s;
    for (int k = 0; k < levels::kKinds; ++k) {
        const int n = g.goals[static_cast<size_t>(k)];
        if (n > 0) s += (s.empty() ? "" : " ") + std::to_string(k) + ":" + std::to_string(n);
    }
    return s.empty() ? "none" : s;
}

const char* seasonWord(int season) {
    static const char* const kNames[] = {"spring", "summer", "autumn", "winter"};
    return season >= 1 && season <= 4 ? kNames[season - 1] : "no season";
}

// Keeps references to the request and the tuning, so both must outlive it.
class Checker {
public:
    Checker(const CheckRequest& request, const Tuning& tuning, std::FILE* out)
        : m_request(request), m_tuning(tuning), m_out(out) {}

    int run() {
        bool sound = true;
        for (const std::string& f : m_request.files) {
            const fs::path path(f);
            // The check runs before its result is combined, so a bad file does not stop later ones
            // from being checked.
            const bool ok = path.extension() == ".json" ? checkGoalsFile(f) : checkMap(f);
            sound = sound && ok;
        }
        return sound ? 0 : 1;
    }

private:
    // Prints the problems and returns true when there are none.
    bool report(const std::string& file, const std::vector<levels::Problem>& problems) {
        for (const levels::Problem& p : problems) std::fprintf(m_out, "%s: %s\n", file.c_str(), p.line().c_str());
        return problems.empty();
    }

    bool checkGoalsFile(const std::string& file) {
        rapidjson::Document doc;
        std::string why;
        if (!levels::readGoalsFile(file, doc, why)) {
            std::fprintf(m_out, "%s: %s\n", file.c_str(), why.c_str());
            return false;
        }
        const std::vector<levels::Problem> problems = levels::checkGoalsFile(doc);
        report(file, problems);
        if (problems.empty())
            std::fprintf(m_out, "%s: every level has its goals row\n", file.c_str());
        else
            std::fprintf(m_out, "%s: %zu problem%s\n", file.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
        return problems.empty();
    }

    bool checkMap(const std::string& file) {
        std::fflush(m_out);  // the map reader logs to standard error: keep the lines in order
        const fs::path path = fs::absolute(file);
        // A level given in the request wins over the name, and applies to each map in the request.
        const int level = m_request.level > 0 ? m_request.level : levelFromName(path);
        if (level <= 0) {
            std::fprintf(m_out, "%s: cannot tell the level from the name: call it map<n>.tmx or give --level N\n",
                         file.c_str());
            return false;
        }
        std::string text;
        levels::LevelMap map;
        std::string why;
        std::error_code ec;
        // On error file_size returns the largest value, so the test of ec keeps a missing file
        // from being called too big; it goes on to the read below, which reports it.
        if (fs::file_size(path, ec) > engine::TmxMapInfo::kMaxTextBytes && !ec) {
            std::fprintf(m_out, "%s: more than the %zu bytes a map may have\n", file.c_str(),
                         engine::TmxMapInfo::kMaxTextBytes);
            return false;
        }
        // The raw text is needed besides the parsed map: the editor attributes are checked on it,
        // and noteTables compares it with the planned text.
        if (!readFile(path, text)) {
            std::fprintf(m_out, "%s: cannot read the file\n", file.c_str());
            return false;
        }
        if (!levels::readLevelMap(path.string(), map, why)) {
            std::fprintf(m_out, "%s: does not read as a TMX map (the \"tmx:\" line says why)\n", file.c_str());
            return false;
        }

        std::vector<levels::Problem> problems = levels::checkEditorAttributes(text);
        // By default the goals file is looked for in the map's own folder.
        const fs::path goalsPath =
            m_request.goalsPath.empty() ? path.parent_path() / "tollgate.json" : fs::absolute(m_request.goalsPath);
        levels::LevelGoals goals;
        // An unreadable goals row is added as a problem instead of ending the check, so the map's
        // own faults are still listed.
        if (!readGoals(goalsPath, level, goals, why)) problems.push_back(levels::goalsRowUnread(why));
        for (const engine::TmxTileset& t : map.info.tilesets())
            if (t.source == "boardTiles.tsx")
                for (levels::Problem& p : levels::checkBoardTileset(t)) problems.push_back(std::move(p));
        for (levels::Problem& p : levels::checkLevel(level, goals, map)) problems.push_back(std::move(p));

        const bool sound = report(file, problems);
        if (sound) {
            int cells = 0;
            // Each playable flag adds 0 or 1.
            for (const levels::BoardCell& c : map.cells) cells += c.playable;
            std::fprintf(m_out, "%s: level %d is sound: %d x %d board, %d playable cells, %d moves, goals %s, %s%s\n",
                         file.c_str(), level, map.width, map.height, cells, goals.moves, goalsSummary(goals).c_str(),
                         seasonWord(goals.season), map.teaching ? ", teaching" : "");
        } else {
            std::fprintf(m_out, "%s: level %d: %zu problem%s\n", file.c_str(), level, problems.size(),
                         problems.size() == 1 ? "" : "s");
        }
        noteTables(file, level, text, goals);
        // Games are played only on a sound map, and only when the request asks for some.
        if (sound && m_request.plays > 0) measure(file, level, path.string(), goals);
        return sound;
    }

    static bool readGoals(const fs::path& path, int level, levels::LevelGoals& goals, std::string& why) {
        rapidjson::Document doc;
        // The lookup needs an object as root, so it runs only after a successful read. The values
        // are copied into goals, which lets the document go at the end of the call.
        return levels::readGoalsFile(path.string(), doc, why) && levels::readLevelGoals(doc, level, goals, why);
    }

    // What the next levelgen run does with the level.
    void noteTables(const std::string& file, int level, const std::string& text, const levels::LevelGoals& goals) {
        if (level > kLevelCount) return;
        // Answered before planning, as a level kept by hand needs no comparison.
        if (isKeptByHand(m_tuning, level)) {
            std::fprintf(m_out, "%s: level %d is kept by hand: levelgen leaves its map and goals row alone\n",
                         file.c_str(), level);
            return;
        }
        // Planning is done on first need and the result is kept for the other maps of the run. An
        // empty result leaves nothing to compare with, so no note is printed.
        if (m_plans.empty()) {
            std::string error;
            m_plans = planLevels(m_tuning, error);
            if (m_plans.empty()) return;
        }
        // Plans are looked up from level 1 at index 0, so level 12 is at index 11.
        const LevelPlan& p = m_plans[static_cast<size_t>(level - 1)];
        // Same order as a goals record: number, moves, five goals, season. The vectors are
        // compared with their lengths, so a record with a ninth element counts as different.
        const std::vector<int> row = {p.number,   p.moves,    p.goals[0], p.goals[1],
                                      p.goals[2], p.goals[3], p.goals[4], p.season};
        // The hard mark comes from measured play, not from the tables.
        if (levelprint::withoutHardMark(text) == mapTextUnmarked(p) && goals.elements == row) {
            std::fprintf(m_out, "%s: level %d is what the tables write\n", file.c_str(), level);
            return;
        }
        std::fprintf(m_out,
                     "%s: note: level %d differs from what the tables write and the next levelgen run overwrites "
                     "it; to keep it, add %d to handKept in tools/levelgen/Tuning.cpp\n",
                     file.c_str(), level, level);
    }

    // Purely informative: neither a low rate nor a failed measurement makes the level unsound.
    void measure(const std::string& file, int level, const std::string& path, const levels::LevelGoals& goals) {
        WinRate rate;
        std::string why;
        if (measureWinRate(level, path, goals, m_request.plays, rate, why))
            std::fprintf(m_out, "%s: win rate %.0f%% (%d of %d games)\n", file.c_str(), rate.rate() * 100.0, rate.wins,
                         rate.games);
        else
            std::fprintf(m_out, "%s: win rate not measured: %s\n", file.c_str(), why.c_str());
    }

    const CheckRequest& m_request;
    const Tuning& m_tuning;
    std::FILE* m_out;
    // Empty until noteTables first needs it.
    std::vector<LevelPlan> m_plans;
};

}  // namespace

int checkLevelFiles(const CheckRequest& request, const Tuning& tuning, std::FILE* out) {
    return Checker(request, tuning, out).run();
}

}  // namespace levelgen
