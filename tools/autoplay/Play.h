#pragma once
// One play of a level in this process: the real play scene with its board,
// touches through the real dispatcher, the headless virtual clock, a player
// store that lives in memory and art read for its sizes only. The game keeps
// its state in globals and process-wide singletons, so one process plays one
// level at a time; Pool.h runs many plays side by side in child processes.
#include <cstdint>
#include <string>
#include <vector>

#include "Policy.h"

class MainGame;
class MyTileMap;

namespace autoplay {

// Once per process, before the first play: where the game's files are
// (searched in this order), no pixels decoded, the store in memory, log lines
// dropped (or passed on with `verbose`). False with a reason when the level
// data cannot be found.
bool setUpGame(const std::vector<std::string>& assetDirs, bool verbose, std::string& error);

// Loads what every play scene loads (sheets, layouts, singletons) once, so that
// plays forked from this process start warm. Leaves no scene running and an
// empty store.
void warmUp(int level);

struct PlayRequest {
    int level = 1;
    int play = 0;  // index among the level's plays (reports only)
    Policy policy = Policy::Casual;
    bool boosters = false;
    uint64_t seed = 0;  // the game's and the player's randomness both follow from it
};

// What came of one play. Plain values: it travels through a pipe.
struct PlayResult {
    int level = 0;
    int play = 0;
    bool won = false;
    bool outOfMoves = false;  // lost with no move left
    bool drained = false;     // ended (won or lost) with moves left: the board had nothing left to play
    bool stuck = false;       // no dialog within the time limit
    bool crashed = false;     // the play's process died (set by the pool)
    bool noBoard = false;     // the level's files could not be played at all
    int movesAtStart = 0;
    int movesLeftAtGoal = -1;  // moves left when every goal was met; -1 if never
    int movesLeftAtEnd = 0;
    int stars = 0;            // 0..3: the goals met once, twice, three times over; 0 for a loss
    int swaps = 0;            // swaps the board took
    int reshuffles = 0;       // reshuffles the game made (not counting booster 3)
    int boostersUsed = 0;
    float gameSeconds = 0;    // virtual time the play took
    // The dialog that ended the play disagrees with the board once it has come to rest (the
    // goals met under the out-of-moves dialog or not met under the win dialog, both dialogs
    // up, a loss that stored a star progress, a board that never came to rest): what was
    // found, else empty.
    bool disagreed = false;
    char finding[160] = {};
    // The board as the play ended, one text row per board row, rows ended by '/':
    // '0'..'4' a piece, 'a'..'e' frozen, 'X' blocked (taken by a creature),
    // 'T' trapped, '#' a hole, '.' empty. For finding out why a board drained.
    char endBoard[96] = {};
};

PlayResult playOnce(const PlayRequest& request);

// The first steps of a play: a fresh store, the game's randomness seeded, the play scene of
// the level entered. Null when the level has no board to play.
MainGame* startPlay(const PlayRequest& request);

// After the dialog that ends a play: runs the game on until the board has come to rest,
// judged by the board alone (idle, every piece on its cell, nothing more collected, for
// two seconds running), and notes in `r` (of level r.level) where the dialog disagrees.
void checkDialogAtRest(MyTileMap& board, PlayResult& r);

// Which plays keep their replay (the game's own file, Replay.h) in a directory:
// the findings (stuck, drained, a dialog that disagrees with the board at rest, and a
// play whose process died), every win, or
// every play. Named "level<N>-play<P>-<what>.replay". Set before the plays.
enum class KeepReplays { None, Findings, Wins, All };
void keepReplays(const std::string& dir, KeepReplays which);

// The print of level `level` as the game finds it (tools/levelgen/LevelPrint.h);
// "" when its map or record cannot be read.
std::string levelPrint(int level);

}  // namespace autoplay
