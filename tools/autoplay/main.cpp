// autoplay: measures levels by playing them with a simulated player.
//
//   autoplay --levels 1-114 --plays N --policy casual|greedy|goal|lookahead|human [--boosters]
//            --threads T --seed S [--json FILE] [--assets DIR]... [-v]
//   autoplay --map FILE.tmx --goals tollgate.json --level N [same options]
//
// Prints one line per level (win rate, drains, losses out of moves, moves
// left at the goal, stars, reshuffles) and writes the same as JSON (Report.h).
// The same options always print the same table; progress and the time taken
// go to standard error. Exit status 1 when any play failed to run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Autoplay.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 after a
// misuse.
const char* kUsage =
    "usage: autoplay [--levels 1-114] [--plays N] [--policy casual|greedy|goal|lookahead|human] [--boosters]\n"
    "                [--threads T] [--seed S] [--json FILE] [--assets DIR]... [-v]\n"
    "                [--replays DIR [--keep findings|wins|all]]\n"
    "       autoplay --map FILE.tmx --goals FILE.json --level N [the same options]\n";

// Appends the levels of a comma-separated list in the order given, repeats included: "1-3,7,7"
// yields 1, 2, 3, 7, 7. On false, out may already hold the parts before the bad one, so the caller
// must not use it.
bool parseLevels(const std::string& text, std::vector<int>& out) {
    size_t at = 0;
    // The test is <= so that a trailing comma is caught: after "1," the position equals the size,
    // the part is empty and the list is refused. Without a further comma the position becomes size
    // + 1, which ends the loop.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        char* end = nullptr;
        const long a = std::strtol(part.c_str(), &end, 10);
        long b = a;
        if (*end == '-') b = std::strtol(end + 1, &end, 10);
        // "1-" reads its upper bound as 0 and "5-3" runs backwards, so both fail on b < a. The cap
        // keeps the cast to int exact and limits how many levels one range can add; numbers too
        // big for strtol are clamped to the limit of long and fail here as well.
        if (part.empty() || *end != '\0' || a < 1 || b < a || b > 100000) return false;
        for (long n = a; n <= b; ++n) out.push_back(static_cast<int>(n));
        at = comma + 1;
    }
    return !out.empty();
}

// The whole text must be one decimal number from lo to hi: "12x" and "" are refused. The number is
// stored in out even on failure, so callers look at the result first.
bool parseCount(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    autoplay::Measure m;
    // parseLevels appends, so the list has to start out empty.
    m.levels.clear();
    std::string json, mapFile, goalsFile, levelsText = "1-114", replaysDir;
    autoplay::KeepReplays keep = autoplay::KeepReplays::Findings;
    long level = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Hands over the next argument and moves i past it, so that the loop does not take the
        // value for an option. It ends the program with status 2 when nothing follows, hence
        // callers need no null test.
        auto value = [&]() -> const char* {
            if (i + 1 < argc) return argv[++i];
            std::fprintf(stderr, "autoplay: %s needs a value\n%s", a.c_str(), kUsage);
            std::exit(2);
        };
        long n = 0;
        if (a == "--levels") {
            levelsText = value();
        } else if (a == "--plays") {
            // The comma operator prints the message and then returns 2; the other one-line
            // refusals here work the same way.
            if (!parseCount(value(), 1, 1000000, n)) return std::fprintf(stderr, "autoplay: --plays 1..1000000\n"), 2;
            m.plays = static_cast<int>(n);
        } else if (a == "--policy") {
            const std::string p = value();
            if (!autoplay::parsePolicy(p, m.policy))
                return std::fprintf(stderr, "autoplay: unknown policy %s\n%s", p.c_str(), kUsage), 2;
        } else if (a == "--boosters") {
            m.boosters = true;
        } else if (a == "--threads") {
            if (!parseCount(value(), 1, 256, n)) return std::fprintf(stderr, "autoplay: --threads 1..256\n"), 2;
            m.workers = static_cast<int>(n);
        } else if (a == "--seed") {
            const char* s = value();
            char* end = nullptr;
            m.seed = std::strtoull(s, &end, 10);
            // An empty word or trailing characters are refused, as a partly read seed would
            // quietly measure different plays.
            if (!*s || *end) return std::fprintf(stderr, "autoplay: --seed needs a whole number\n"), 2;
        } else if (a == "--json") {
            json = value();
        } else if (a == "--replays") {
            replaysDir = value();
        } else if (a == "--keep") {
            const std::string k = value();
            if (k == "findings") keep = autoplay::KeepReplays::Findings;
            else if (k == "wins") keep = autoplay::KeepReplays::Wins;
            else if (k == "all") keep = autoplay::KeepReplays::All;
            else return std::fprintf(stderr, "autoplay: --keep findings, wins or all\n"), 2;
        } else if (a == "--assets") {
            m.assetDirs.push_back(value());
        } else if (a == "--map") {
            mapFile = value();
        } else if (a == "--goals") {
            goalsFile = value();
        } else if (a == "--level") {
            if (!parseCount(value(), 1, 100000, level)) return std::fprintf(stderr, "autoplay: --level N\n"), 2;
        } else if (a == "-v" || a == "--verbose") {
            m.verbose = true;
        } else if (a == "-h" || a == "--help") {
            std::printf("%s", kUsage);
            return 0;
        } else {
            std::fprintf(stderr, "autoplay: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // The given directories stay ahead of the default ones in the list. With no --assets the list
    // is passed on as it is.
    if (!m.assetDirs.empty())
        for (const std::string& d : autoplay::defaultAssetDirs()) m.assetDirs.push_back(d);
    // --map selects the single-file mode; --levels is then never parsed and has no effect.
    const bool oneFile = !mapFile.empty();
    // A level of 0 means that --level was not given, since parseCount accepts nothing below 1 for
    // it.
    if (oneFile && (goalsFile.empty() || level < 1))
        return std::fprintf(stderr, "autoplay: --map needs --goals and --level\n%s", kUsage), 2;
    if (!oneFile && !parseLevels(levelsText, m.levels))
        return std::fprintf(stderr, "autoplay: --levels takes numbers and ranges: 1-19,40\n"), 2;

    // Has to be set up before the measuring below starts the plays. Without --replays, a --keep
    // choice is parsed but not used.
    if (!replaysDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(replaysDir, ec);
        autoplay::keepReplays(replaysDir, keep);
    }
    const auto start = std::chrono::steady_clock::now();
    size_t lastShown = 0;
    const bool listPlays = m.verbose;
    m.verbose = false;  // the game's own log lines stay quiet; -v lists the plays instead
    // Captures main's locals by reference, m among them, so it must not be called after main has
    // returned. Both ways of measuring below receive it through m.
    m.progress = [&](const autoplay::PlayResult& r, size_t done, size_t total) {
        // The outcome word comes from the first flag set, in the order won, drained, out of moves,
        // stuck, crashed; with none set it is "no board".
        if (listPlays)
            std::fprintf(stderr,
                         "level %d play %d: %s, %d swaps, moves %d -> %d (goal met with %d), stars %d, "
                         "reshuffles %d, boosters %d, %.0f s of play\n",
                         r.level, r.play,
                         r.won ? "won" : r.drained ? "drained" : r.outOfMoves ? "out of moves" : r.stuck ? "stuck"
                                                                             : r.crashed ? "crashed" : "no board",
                         r.swaps, r.movesAtStart, r.movesLeftAtEnd, r.movesLeftAtGoal, r.stars, r.reshuffles,
                         r.boostersUsed, r.gameSeconds);
        if (listPlays && (r.drained || r.stuck)) std::fprintf(stderr, "  board at the end: %s\n", r.endBoard);
        // A dialog that disagrees with the board is a fault of the game: always told, with what replays it.
        if (r.disagreed)
            std::fprintf(stderr, "%sautoplay: FOUND on level %d, play %d of --seed %llu --policy %s%s: %s\n",
                         listPlays ? "" : "\n", r.level, r.play, m.seed, autoplay::policyName(m.policy),
                         m.boosters ? " --boosters" : "", r.finding);
        // Limits the progress line to about twenty updates: for 1000 plays the step is 51, and the
        // last play is shown whatever the step. With fewer than 20 plays the step is 1.
        if (done == total || done - lastShown >= total / 20 + 1) {
            lastShown = done;
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The carriage return makes each update overwrite the one before, which is why the
            // FOUND message starts with a line break when plays are not listed.
            if (!listPlays) std::fprintf(stderr, "\rautoplay: %zu of %zu plays, %.0f s", done, total, s);
        }
    };
    std::vector<autoplay::LevelStats> stats;
    std::string error;
    bool ok;
    if (oneFile) {
        autoplay::LevelStats one;
        ok = autoplay::measureLevelFile(mapFile, goalsFile, static_cast<int>(level), m, one, error);
        // A single file becomes a list of one, so the table, JSON and failure checks below serve
        // both modes.
        if (ok) stats.push_back(one);
    } else {
        ok = autoplay::measure(m, stats, error);
    }
    // Taken before any output, so that writing the results does not count as playing time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ends the progress line, which has no line break of its own.
    std::fprintf(stderr, "\n");
    if (!ok) {
        std::fprintf(stderr, "autoplay: %s\n", error.c_str());
        return 1;
    }
    std::fputs(autoplay::tableText(stats).c_str(), stdout);
    // Output is buffered, so a full disk or closed pipe may show only at the flush; ferror also
    // catches a write that failed earlier. The JSON is not written in that case.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "autoplay: cannot write the table to standard output\n");
        return 1;
    }
    long plays = 0;
    for (const auto& s : stats) plays += s.plays;
    // The time per play is worker time, not elapsed time: 2000 plays in 10 s on 4 workers give
    // 1000 * 10 * 4 / 2000 = 20 ms. With no plays it prints 0 rather than dividing by zero.
    std::fprintf(stderr, "autoplay: %ld plays of %s in %.1f s on %d worker%s (%.1f ms a play)\n", plays,
                 autoplay::policyName(m.policy), seconds, m.workers, m.workers == 1 ? "" : "s",
                 plays ? 1000.0 * seconds * m.workers / static_cast<double>(plays) : 0.0);
    // Written after the table, so a JSON file that cannot be written still leaves the table on
    // standard output.
    if (!json.empty()) {
        autoplay::RunInfo info{autoplay::policyName(m.policy), m.boosters, m.seed, m.plays};
        std::ofstream out(json, std::ios::binary | std::ios::trunc);
        out << autoplay::jsonText(stats, info);
        // What a full disk refuses shows only once the stream is flushed and closed.
        out.close();
        if (!out) {
            std::fprintf(stderr, "autoplay: cannot write %s\n", json.c_str());
            return 1;
        }
    }
    // A level that could not be played measures as lost: say so, and fail, rather than hand on a table of zeros.
    std::string failed;
    // Counted once the table and JSON are out: a failed run still delivers its figures, and the
    // exit status tells scripts not to rely on them.
    long failedPlays = 0;
    for (const auto& s : stats)
        if (s.crashed + s.noBoard > 0) {
            failedPlays += s.crashed + s.noBoard;
            failed += (failed.empty() ? "" : ", ") + std::to_string(s.level);
        }
    if (failedPlays) {
        // A comma in the joined list means more than one level: "3" gives "level 3", "3, 7" gives
        // "levels 3, 7".
        std::fprintf(stderr, "autoplay: %ld plays failed to run (no board, or the play's process died) on level%s %s\n",
                     failedPlays, failed.find(',') == std::string::npos ? "" : "s", failed.c_str());
        return 1;
    }
    // Reached only when no play failed to run. Disagreements also end in status 1, even though
    // each of these plays did finish.
    long disagreements = 0;
    for (const auto& s : stats) disagreements += s.disagreements;
    if (disagreements) {
        std::fprintf(stderr, "autoplay: %ld plays ended on a dialog that disagrees with the board at rest\n",
                     disagreements);
        return 1;
    }
    return 0;
}
