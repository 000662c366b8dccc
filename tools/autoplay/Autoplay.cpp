/*
 * Turns a request for levels and plays into statistics for each level. measure sets the game up,
 * builds one request per level and play index, lets the pool run them and condenses the results.
 * The two entry points for a level outside the set check its goals first, then share
 * measureInScratch, which lays the level out in a temporary directory and calls measure with that
 * directory searched first. A failure comes back as false with the reason in error.
 */
#include "Autoplay.h"

#include <unistd.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Pool.h"

namespace fs = std::filesystem;

namespace autoplay {

std::vector<std::string> defaultAssetDirs() {
    std::vector<std::string> dirs;
#ifdef MEADOW_BINARY_DIR
    dirs.push_back(std::string(MEADOW_BINARY_DIR) + "/assets");
#endif
#ifdef MEADOW_SOURCE_DIR
    dirs.push_back(std::string(MEADOW_SOURCE_DIR) + "/assets");
#endif
    return dirs;
}

// The seed depends on these three values alone, so a play keeps its seed when levels are added or
// the number of plays or workers changes.
uint64_t playSeed(unsigned long long runSeed, int level, int play) {
    return mixSeed(runSeed, static_cast<uint64_t>(level), static_cast<uint64_t>(play));
}

bool measure(const Measure& m, std::vector<LevelStats>& out, std::string& error) {
    out.clear();
    if (!setUpGame(m.assetDirs.empty() ? defaultAssetDirs() : m.assetDirs, m.verbose, error)) return false;
    // No levels is a success with an empty result; front() below needs at least one.
    if (m.levels.empty()) return true;
    // This runs before the plays are forked, so the children inherit what loading a level left in
    // memory.
    warmUp(m.levels.front());
    std::vector<PlayRequest> requests;
    for (int level : m.levels)
        for (int k = 0; k < m.plays; ++k) {
            PlayRequest rq;
            rq.level = level;
            rq.play = k;
            rq.policy = m.policy;
            rq.boosters = m.boosters;
            rq.seed = playSeed(m.seed, level, k);
            requests.push_back(rq);
        }
    PoolOptions pool;
    pool.workers = m.workers;
    pool.progress = m.progress;
    out = summarize(runPlays(requests, pool));
    // The print is read from the level's files through the search paths, so they must still exist
    // here: measureInScratch removes its directory only after measure returns.
    for (LevelStats& s : out) s.print = levelPrint(s.level);
    return true;
}

namespace {

// The game keeps its old level values when a record is missing: check first.
bool hasRecord(const std::string& goalsFile, int level, std::string& error) {
    std::ifstream in(goalsFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
    const std::string name = "MyLevel" + std::to_string(level);
    // An unreadable file leaves the text empty, which fails to parse and ends here too.
    if (doc.HasParseError() || !doc.IsObject()) {
        error = goalsFile + " is not a JSON object";
        return false;
    }
    const auto it = doc.FindMember(name.c_str());
    // The type is tested before Size(), and the loop below starts only when ok holds, so a missing
    // member is not dereferenced. A longer row passes if its extra values are whole numbers too.
    bool ok = it != doc.MemberEnd() && it->value.IsArray() && it->value.Size() >= 8;
    for (rapidjson::SizeType k = 0; ok && k < it->value.Size(); ++k) ok = it->value[k].IsInt();
    if (!ok) error = goalsFile + " has no record \"" + name + "\" of eight whole numbers";
    return ok;
}

}  // namespace

namespace {

// Plays `mapFile` as level `level` with the goals file written by `writeGoals` into the scratch directory.
template <class WriteGoals>
bool measureInScratch(const std::string& mapFile, int level, Measure& m, LevelStats& out, std::string& error,
                      WriteGoals writeGoals) {
    std::error_code ec;
    if (!fs::is_regular_file(mapFile, ec)) {
        error = "cannot read " + mapFile;
        return false;
    }
    // The game asks for "map<level>.tmx" and "tollgate.json" by name: a scratch
    // directory searched first holds them under those names.
    std::string scratch = (fs::temp_directory_path() / "autoplay-level-XXXXXX").string();
    // mkdtemp replaces the X's in place, so scratch holds the real directory name from here on.
    if (!mkdtemp(scratch.data())) {
        error = "cannot make a scratch directory";
        return false;
    }
    bool ok = fs::copy_file(mapFile, fs::path(scratch) / ("map" + std::to_string(level) + ".tmx"), ec) &&
              writeGoals(fs::path(scratch) / "tollgate.json");
    if (!ok) error = "cannot copy the level into " + scratch;
    if (ok) {
        // The path is made absolute because a bare name such as "a.tmx" has an empty parent path.
        std::vector<std::string> dirs = {scratch, fs::absolute(mapFile, ec).parent_path().string()};
        for (const std::string& d : m.assetDirs.empty() ? defaultAssetDirs() : m.assetDirs) dirs.push_back(d);
        // Assigned after the loop, which still reads the caller's list.
        m.assetDirs = dirs;
        m.levels = {level};
        std::vector<LevelStats> stats;
        ok = measure(m, stats, error);
        // front() needs an entry, and with m.plays at 0 no request is made.
        if (ok && stats.empty()) {
            ok = false;
            error = "no plays";
        }
        if (ok) out = stats.front();
        // One play that got a board is enough to accept the level.
        if (ok && out.noBoard == out.plays) {
            ok = false;
            error = "the game could not build a board from " + mapFile;
        }
    }
    // Success and failure both come through here, and a failed removal does not change the result.
    fs::remove_all(scratch, ec);
    return ok;
}

}  // namespace

bool measureLevelFile(const std::string& mapFile, const std::string& goalsFile, int level, Measure m,
                      LevelStats& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(goalsFile, ec)) {
        error = "cannot read " + goalsFile;
        return false;
    }
    if (!hasRecord(goalsFile, level, error)) return false;
    return measureInScratch(mapFile, level, m, out, error, [&](const fs::path& to) {
        std::error_code e;
        return fs::copy_file(goalsFile, to, e);
    });
}

bool measureLevelRecord(const std::string& mapFile, const std::vector<int>& record, int level, Measure m,
                        LevelStats& out, std::string& error) {
    if (record.size() < 8) {
        error = "a goals row has eight whole numbers";
        return false;
    }
    return measureInScratch(mapFile, level, m, out, error, [&](const fs::path& to) {
        std::ofstream f(to, std::ios::binary);
        // The key comes from level, not from record[0]: level 12 writes {"MyLevel12": [ and then
        // the row, which is the name the game looks up.
        f << "{\"MyLevel" << level << "\": [";
        for (size_t k = 0; k < record.size(); ++k) f << (k ? ", " : "") << record[k];
        f << "]}\n";
        return static_cast<bool>(f);
    });
}

}  // namespace autoplay
