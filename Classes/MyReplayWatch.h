#pragma once
// Watching a replay in the game. The replayed play runs in the real play scene
// (ReplayPlayer.h) under a bar of controls across the bottom: the level, the
// time watched, 1x / 2x / 4x and leave; when the play is over the bar offers to
// watch it again or leave (and, where the platform can, to share it). Only the
// player's touches reach the bar, and none reaches the play; Back leaves.
//
// A replay that cannot be shown (no file, one that is not a replay, a level
// that has changed since) is a note over the screen it was asked from, saying
// why, with an OK that closes it. So is a replay that stops playing as it was
// recorded: it stops there.
//
// Leaving goes to the level map, with the level's popup open again when the
// replay was watched from it.
#include <string>

#include "Replay.h"
#include "engine/Scene.h"

namespace engine {
class Label;
class Menu;
}  // namespace engine

class MyReplayWatch : public engine::Layer {
public:
    enum class From { Map, WinDialog, Popup, Outside };
    static constexpr int kBarTag = 811, kNoteTag = 812;

    // The best win kept for `level`.
    static bool watchBestWin(int level, From from);
    // A file from outside the game: the desktop's --replay, a file the phone
    // was handed. It is read as any replay is, and never reaches the shelf.
    static bool watchFile(const std::string& path);
    static bool watchText(const std::string& text);
    static bool watch(const Replay& replay, From from);
    // The note over the running scene, with an OK that closes it.
    static void showNote(const std::string& text);
    // The watch on screen now, or null.
    static MyReplayWatch* current();
    // Whether the platform can hand a replay file to another app.
    static bool canShare();

    void setSpeed(int framesPerInterval);
    int speed() const { return m_speed; }
    bool over() const { return m_over; }
    bool stopped() const { return m_stopped; }
    void again();
    void leave();
    void share();

    const Replay& replay() const { return m_replay; }

    ~MyReplayWatch() override;
    void onExit() override;

private:
    MyReplayWatch() = default;
    bool initWith(const Replay& replay, From from);
    void tick(float dt);
    void buildBar();
    void showEnd();
    void stopAtDifference(size_t move);
    std::string timeText() const;

    Replay m_replay;
    From m_from = From::Map;
    int m_speed = 1;
    bool m_over = false, m_stopped = false;
    engine::Node* m_bar = nullptr;
    engine::Node* m_progress = nullptr;
    engine::Label* m_time = nullptr;
    engine::Node* m_speedMenus[3] = {};
    engine::Node* m_leaveMenu = nullptr;
};
