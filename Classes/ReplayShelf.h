#pragma once
// Where the game keeps its replays: the last few plays of any level and the
// best win of every level, in "replays" beside the player's store. Each file is
// written whole or not at all (a new file takes the old one's place), and each
// is bounded (Replay::kMaxBytes), so the shelf stays small: at most
// kRecentPlays + one per level.
#include <string>

#include "Replay.h"

namespace ReplayShelf {

constexpr int kRecentPlays = 5;

// "replays" in the store's directory, or the directory set for it.
std::string directory();
// Another directory for the shelf ("" for the usual one): tools and tests.
void setDirectory(const std::string& dir);
// Whether finished plays are kept (on by default); tools that play a level
// thousands of times keep none.
void setKeeping(bool keeping);
bool keeping();

// A finished play: it becomes the newest of the recent plays, and the level's
// best win when it won more stars than the best kept (or as many, sooner), or
// when the best kept was recorded on level files that have changed since.
void keep(const Replay& play);

// A play still going when the game goes to the background, which the system
// may end there without a word: kept as it stands, and dropped again when the
// play completes. One left from a game that was ended so becomes the newest
// recent play when the next play begins.
void keepInProgress(const Replay& play);
void dropInProgress();
void keepInterrupted();

// The files: recent play n (1 the newest), the best win of a level, the play in progress.
std::string recentPath(int n);
std::string bestWinPath(int level);
std::string inProgressPath();
bool hasBestWin(int level);

// Reads a replay file: false with a one-line reason for one that cannot be
// read, is too large, or is not a well-formed replay.
bool load(const std::string& path, Replay& out, std::string& why);
// Writes `text` to `path` through a file next to it that then takes its place.
bool writeWhole(const std::string& path, const std::string& text);

}  // namespace ReplayShelf
