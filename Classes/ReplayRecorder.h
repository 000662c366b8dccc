#pragma once
// Records every level play as a replay (Replay.h) and hands it to the shelf
// when the play scene goes. The play scene and the board say what happens; the
// dispatcher's touch observer hands over the touches, as the host delivered
// them. Nothing is recorded while a replay plays.
#include <string>

#include "Replay.h"

class MainGame;
class MyTileMap;

namespace ReplayRecorder {

// The play scene `game` is being built (before its board draws anything).
void playBuilding(const MainGame* game);
// It came on: its frame 0.
void playEntered(const MainGame* game);
// The board of the play settled after a move.
void boardSettled(const MyTileMap& board);
// The level's result: won with its star progress, or lost (given up). What
// follows is the way off the level, not the play: nothing more is recorded.
void playEnded(Replay::Outcome outcome, float star);
// The play scene `game` goes (null: whichever is recorded): the play is
// complete and kept.
void playLeft(const MainGame* game);

// The play was changed by other means than touches (a script put a piece, set
// a stored value, credited a purchase): it could not be replayed, so it is
// not kept.
void playAltered(const char* how);

// The game goes to the background: the play so far is kept as it stands.
void keepSoFar();

bool recording();
// The play so far as a replay that ends now; false when none is recorded.
bool current(Replay& out);

// Also writes the play in progress, or the next one to begin when none is,
// to `path` when it completes ("" for none): the runner's `record FILE`.
void alsoWriteTo(const std::string& path);

// A validating build that stops on a broken board or a crash keeps the play
// that led there in "failure.replay" on the shelf (or in the file set here).
void setFailureFile(const std::string& path);
// Writes the play so far to the failure file; its path, "" when no play is
// recorded. Called on the way down: it allocates, but takes no lock.
std::string keepForFailure();
// Validating builds: the crash signals write the failure file before the
// process goes down as it would have.
void keepPlaysOnCrashes();

}  // namespace ReplayRecorder
