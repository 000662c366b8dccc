/*
 * Stores replays as files in one directory: numbered recent plays, a best win for each level and
 * the play in progress. Writing goes through writeWhole, which fills a file beside the target and
 * renames it into place, and reading goes through load, which checks the size before it parses.
 * keep() shifts the recent plays and then decides about the best win, while keepInterrupted()
 * feeds a leftover play in progress through the same path. Failures are logged or returned, and
 * file system errors are taken as codes, not exceptions.
 */
#include "ReplayShelf.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace ReplayShelf {
namespace {
std::string g_directory;
bool g_keeping = true;
}  // namespace

std::string directory() {
    if (!g_directory.empty()) return g_directory;
    // Beside the player's store, wherever that is kept.
    return engine::FileUtils::directoryOf(engine::KeyValueStore::defaultPath()) + "replays";
}

void setDirectory(const std::string& dir) { g_directory = dir; }
void setKeeping(bool keeping) { g_keeping = keeping; }
bool keeping() { return g_keeping; }

std::string recentPath(int n) { return engine::FileUtils::join(directory(), "recent-" + std::to_string(n) + ".replay"); }

std::string bestWinPath(int level) {
    return engine::FileUtils::join(directory(), "best-level" + std::to_string(level) + ".replay");
}

std::string inProgressPath() { return engine::FileUtils::join(directory(), "playing.replay"); }

void keepInProgress(const Replay& play) {
    if (g_keeping) writeWhole(inProgressPath(), play.text());
}

void dropInProgress() {
    std::error_code ec;
    // A file that is not there is no error, so this can be called whether or not the play was ever
    // saved in progress.
    fs::remove(inProgressPath(), ec);
}

void keepInterrupted() {
    std::error_code ec;
    if (!g_keeping || !fs::exists(inProgressPath(), ec)) return;
    Replay play;
    std::string why;
    if (load(inProgressPath(), play, why)) {
        engine::log("replay: the play of level %d that was going when the game was ended is kept", play.level);
        keep(play);
    } else {
        engine::log("replay: the play that was going when the game was ended cannot be read (%s)", why.c_str());
    }
    // Dropped even when it could not be read, or the same file would be tried again at the start
    // of every play.
    dropInProgress();
}

bool hasBestWin(int level) {
    std::error_code ec;
    return fs::is_regular_file(bestWinPath(level), ec);
}

bool writeWhole(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered bytes out now, so that a full disk shows in the check below and not
        // unnoticed when the stream closes. The block closes the file before it is renamed.
        out.flush();
        if (!out) {
            engine::log("replay: cannot write %s", temporary.c_str());
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        engine::log("replay: cannot put %s in place (%s)", path.c_str(), ec.message().c_str());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool load(const std::string& path, Replay& out, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        why = "no replay file there";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > Replay::kMaxBytes) {
        why = ec ? "the file cannot be read" : "the file is larger than any replay";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end of file, and is caught here
    // too.
    if (!in.good() && !in.eof()) {
        why = "the file cannot be read";
        return false;
    }
    return Replay::parse(text, out, why);
}

void keep(const Replay& play) {
    if (!g_keeping) return;
    const std::string text = play.text();
    if (text.size() > Replay::kMaxBytes) {
        engine::log("replay: the play of level %d is too long to keep (%zu bytes)", play.level, text.size());
        return;
    }
    std::error_code ec;
    // Goes from the oldest down, so no play is overwritten before it has moved: 4 replaces 5, then
    // 3 becomes 4, until 1 becomes 2 and its place is free for the new play. Gaps are skipped.
    for (int n = kRecentPlays; n > 1; --n)
        if (fs::exists(recentPath(n - 1), ec)) fs::rename(recentPath(n - 1), recentPath(n), ec);
    writeWhole(recentPath(1), text);
    if (play.outcome != Replay::Outcome::Won) return;
    Replay best;
    std::string why;
    // A best win that is missing or unreadable loses to any win. With equal stars the earlier end
    // frame wins: 80 stars at frame 900 replace 80 at 1200, and a full tie keeps the old file.
    const bool better = !load(bestWinPath(play.level), best, why) || best.level != play.level ||
                        best.files != play.files || play.star > best.star ||
                        (play.star == best.star && play.endFrame < best.endFrame);
    if (better) writeWhole(bestWinPath(play.level), text);
}

}  // namespace ReplayShelf
