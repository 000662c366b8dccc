#pragma once
// Plays a replay (Replay.h) in the real play scene: the recorded touches go in
// through the dispatcher at their frames, and the board's print is checked
// after every move. While it plays:
// - the player's store is set aside for one of the replay's own in memory
//   (its recorded values, the player's own sound switches): nothing the
//   replay does touches the wallet, the hearts, the stars or any stored value;
// - the platform shows no advert and sells nothing; nothing is recorded;
// - the screen takes the shape the play was recorded on, and the scene is held:
//   a recorded touch that would lead off the play leads nowhere;
// - the game's randomness starts from the replay's state.
// stop() puts everything back as it was, but the running scene: the caller
// shows what comes next.
#include <functional>
#include <string>

#include "Replay.h"

class MainGame;
class MyTileMap;
namespace engine {
class Scene;
}

namespace ReplayPlayer {

// Why a replay cannot be played here, "" when it can: a level that does not
// exist here, or whose files have changed since the recording.
std::string refusal(const Replay& replay);

// Starts `replay`: the play scene of its level replaces the running scene at
// the next frame; `decorate` gets that scene first (the watching controls go
// on it). False, with the reason, when refusal() has one; nothing changes then.
bool start(const Replay& replay, std::string& why, const std::function<void(engine::Scene*)>& decorate = {});
bool active();
// No more recorded touches go in: the play stays where it is.
void halt();
// Ends the replay (see above); nothing without one.
void stop();

const Replay& replay();
// Frames played since the play scene came on.
uint32_t framesPlayed();
// Every recorded touch is in and the last recorded frame has run to its end
// (known at the start of the frame after it).
bool finished();
// Moves checked so far; the first one whose board differs from the
// recording's (from 1), or that the recording has and the play did not make
// by its last frame; 0 while every one agreed.
size_t movesChecked();
size_t firstDifferentMove();

// Called with every settle as it is checked: its number (from 1), the board,
// and whether its print is the recorded one.
using SettleListener = std::function<void(size_t move, const MyTileMap& board, bool same)>;
void setSettleListener(SettleListener listener);

// From the play scene and the board.
void playEntered(MainGame* game);
void playLeaving(const MainGame* game);
// The replayed level came to its result: as on the recording, the moves after it are not checked.
void playEnded();
void boardSettled(const MyTileMap& board);

// Makes the player's own store the store for the length of a scope, while a
// replay plays (a purchase the platform reports then is the player's).
class PlayersOwnStore {
public:
    PlayersOwnStore();
    ~PlayersOwnStore();
    PlayersOwnStore(const PlayersOwnStore&) = delete;
    PlayersOwnStore& operator=(const PlayersOwnStore&) = delete;

private:
    void* m_standIn;
};

}  // namespace ReplayPlayer
