/*
 * Folds single play results into one record per level and renders those records as a text table or
 * as JSON. The summary comes first, and both renderers take its output and only read it, so either
 * can be used alone. The level print is not filled in by the summary; a caller that wants it in
 * the JSON sets it in between.
 */
#include "Report.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/Json.h"

namespace autoplay {

namespace {

// Takes its own copy because it sorts. An even count gives the mean of the middle two, so {8, 3}
// yields 5.5; an empty list yields -1, which no list of move counts can produce as long as its
// values are not negative.
double median(std::vector<int> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The format must consume exactly one double; text beyond 31 characters is cut off.
std::string format(const char* f, double a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

}  // namespace

std::vector<LevelStats> summarize(const std::vector<PlayResult>& results) {
    // An ordered map, so the results may arrive in any order and the levels still come out
    // ascending.
    std::map<int, LevelStats> byLevel;
    std::map<int, std::vector<int>> movesLeft;
    for (const PlayResult& r : results) {
        LevelStats& s = byLevel[r.level];
        s.level = r.level;
        ++s.plays;
        s.wins += r.won;
        s.drains += r.drained;
        s.outOfMoves += r.outOfMoves;
        s.stuck += r.stuck;
        s.crashed += r.crashed;
        s.noBoard += r.noBoard;
        s.reshuffles += r.reshuffles;
        s.disagreements += r.disagreed;
        // A loss goes to slot 0 whatever its star count says, and the clamp keeps the index inside
        // the four slots.
        ++s.stars[static_cast<size_t>(std::clamp(r.won ? r.stars : 0, 0, 3))];
        // A win whose goal moment was never noted carries -1; it counts as 0 so that a median of
        // -1 keeps meaning "no wins".
        if (r.won) movesLeft[r.level].push_back(std::max(0, r.movesLeftAtGoal));
    }
    std::vector<LevelStats> out;
    for (auto& [level, s] : byLevel) {
        // For a level without wins the lookup creates an empty list, and the median becomes -1.
        s.movesLeftMedian = median(movesLeft[level]);
        out.push_back(s);
    }
    return out;
}

std::string tableText(const std::vector<LevelStats>& levels) {
    std::string s = "level  plays   win %  drains  out of moves  stuck  moves left  stars 0/1/2/3      reshuffles\n";
    LevelStats all;
    for (const LevelStats& l : levels) {
        char line[200];
        char stars[40];
        char disagree[48] = {};
        std::snprintf(stars, sizeof stars, "%d/%d/%d/%d", l.stars[0], l.stars[1], l.stars[2], l.stars[3]);
        if (l.disagreements) std::snprintf(disagree, sizeof disagree, "  (%d dialogs disagree)", l.disagreements);
        // The string made by format() lives until the whole call ends, so its c_str() is still
        // valid while the line is written.
        std::snprintf(line, sizeof line, "%5d  %5d  %6.1f  %6d  %12d  %5d  %10s  %-17s  %10d%s%s\n", l.level, l.plays,
                      100.0 * l.winRate(), l.drains, l.outOfMoves, l.stuck,
                      l.movesLeftMedian < 0 ? "-" : format("%.1f", l.movesLeftMedian).c_str(), stars, l.reshuffles,
                      l.crashed || l.noBoard ? "  (plays that failed to run)" : "", disagree);
        s += line;
        all.plays += l.plays;
        all.wins += l.wins;
        all.drains += l.drains;
        all.outOfMoves += l.outOfMoves;
        all.stuck += l.stuck;
        // The total row has one figure for plays that failed to run, so both kinds are added here
        // and all.noBoard stays 0.
        all.crashed += l.crashed + l.noBoard;
        all.reshuffles += l.reshuffles;
        all.disagreements += l.disagreements;
    }
    char line[240];
    std::snprintf(line, sizeof line,
                  "all    %5d  %6.1f  %6d  %12d  %5d  drains %.2f %% of plays, failed to run %d, reshuffles %d, "
                  "dialogs that disagree with the board %d\n",
                  all.plays, 100.0 * all.winRate(), all.drains, all.outOfMoves, all.stuck,
                  all.plays ? 100.0 * all.drains / all.plays : 0.0, all.crashed, all.reshuffles, all.disagreements);
    s += line;
    return s;
}

std::string jsonText(const std::vector<LevelStats>& levels, const RunInfo& info) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("policy");
    w.String(engine::json::validUtf8(info.policy).c_str());
    w.Key("boosters");
    w.Bool(info.boosters);
    w.Key("seed");
    w.Uint64(info.seed);
    w.Key("plays");
    w.Int(info.plays);
    w.Key("levels");
    w.StartArray();
    for (const LevelStats& l : levels) {
        w.StartObject();
        w.Key("level");
        w.Int(l.level);
        w.Key("plays");
        w.Int(l.plays);
        w.Key("wins");
        w.Int(l.wins);
        w.Key("drains");
        w.Int(l.drains);
        w.Key("out_of_moves");
        w.Int(l.outOfMoves);
        w.Key("moves_left_median");
        // Whole medians, -1 included, are written as integers (9, not 9.0); only halves such as
        // 5.5 need a double.
        if (l.movesLeftMedian == static_cast<int>(l.movesLeftMedian)) {
            w.Int(static_cast<int>(l.movesLeftMedian));
        } else {
            w.Double(l.movesLeftMedian);
        }
        w.Key("stars");
        w.StartArray();
        for (int n : l.stars) w.Int(n);
        w.EndArray();
        w.Key("stuck");
        w.Int(l.stuck);
        w.Key("crashed");
        w.Int(l.crashed + l.noBoard);
        w.Key("reshuffles");
        w.Int(l.reshuffles);
        w.Key("disagreements");
        w.Int(l.disagreements);
        if (!l.print.empty()) {
            w.Key("print");
            w.String(engine::json::validUtf8(l.print).c_str());
        }
        w.Key("win_rate");
        // Rounds to four decimals: 2 wins in 3 plays give 6666.67 + 0.5, cut to 6667, written as
        // 0.6667.
        w.Double(static_cast<double>(static_cast<long>(l.winRate() * 10000 + 0.5)) / 10000);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString()) + "\n";
}

}  // namespace autoplay
