/*
 * Collects the start state, touches, settled-board prints and result of one level play in a Replay
 * and hands it to ReplayShelf when the play scene goes. The functions share one Recording:
 * playBuilding opens it, playEntered starts its frame count and sets the touch observer, playEnded
 * fixes the result, and playLeft resets it and passes the play on. Background saves and failure
 * files take a copy through current() and leave the recording running. A play marked overflowed
 * takes no more touches or settles, and playLeft drops it.
 */
#include "ReplayRecorder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>

#include "GameGlobals.h"
#include "GameInfo.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "ReplayPlayer.h"
#include "ReplayShelf.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEADOW_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MEADOW_ASAN)
#define MEADOW_ASAN 1
#endif
#ifdef MEADOW_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

using namespace engine;

namespace ReplayRecorder {
namespace {

struct Recording {
    bool active = false;   // a play is being recorded
    bool entered = false;  // its scene came on: frames count
    bool ended = false;    // its result is in: nothing more is recorded
    // playAltered sets this as well, so it stands for any reason to keep the play off the shelf,
    // not just for length.
    bool overflowed = false;
    const MainGame* game = nullptr;
    // The Director's frame total when the scene came on; recorded frames count from here.
    uint64_t base = 0;
    std::set<int> down;  // touches that began during the play
    std::string alsoTo;  // a file of its own besides the shelf
    Replay replay;
};

Recording& rec() {
    static Recording* r = new Recording();  // the crash path may still reach it at exit
    return *r;
}

std::string g_alsoTo;  // for the next play to begin
std::string g_failureFile;

// With a base of 1000 and a total of 1250 this gives 250. Very long plays stay at kMaxFrames, so
// the narrowing to 32 bits loses nothing.
uint32_t frameNow() {
    const uint64_t f = Director::getInstance()->getTotalFrames() - rec().base;
    return f > Replay::kMaxFrames ? Replay::kMaxFrames : static_cast<uint32_t>(f);
}

void tooLong(const char* what) {
    Recording& r = rec();
    if (!r.overflowed) log("replay: the play of level %d has more %s than a replay holds; it is not kept", r.replay.level, what);
    r.overflowed = true;
}

void onTouch(TouchPhase phase, int id, const Vec2& view) {
    Recording& r = rec();
    if (!r.active || !r.entered || r.ended || r.overflowed) return;
    if (phase == TouchPhase::Began) {
        r.down.insert(id);
    } else if (!r.down.count(id)) {
        return;  // began before the play: it reaches nothing of it
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // The ending event is still recorded below. Later events with this id are dropped until it
        // begins again.
        r.down.erase(id);
    }
    if (r.replay.touches.size() >= Replay::kMaxTouches) return tooLong("touches");
    r.replay.touches.push_back({frameNow(), phase, id, view.x, view.y});
}

// A result already in is copied as it stands. A play still going becomes Left at the current
// frame, with the board's star progress held to 0..100. Before the scene came on, frame and stars
// are 0 and the game is not read.
void finishAt(Replay& out) {
    const Recording& r = rec();
    out = r.replay;
    if (!r.ended) {
        out.outcome = Replay::Outcome::Left;
        out.endFrame = r.entered ? frameNow() : 0;
        const MainGame* g = r.entered ? r.game : nullptr;
        out.star = g && g->board ? std::max(0.f, std::min(100.f, g->board->starProgress)) : 0.f;
    }
}

}  // namespace

void playBuilding(const MainGame* game) {
    Recording& r = rec();
    // The old play has to close first: playLeft drops its in-progress file, so what
    // keepInterrupted finds below was left by a game that was ended.
    if (r.active) playLeft(nullptr);
    if (ReplayPlayer::active()) return;
    ReplayShelf::keepInterrupted();
    r = Recording();
    r.active = true;
    r.game = game;
    r.alsoTo = g_alsoTo;
    g_alsoTo.clear();
    Replay& p = r.replay;
    p.game = meadow::kGameVersion;
    p.level = MyLevelNum;
    p.files = Replay::filesPrint(MyLevelNum);
    if (const View* v = Director::getInstance()->getView()) {
        p.viewWidth = v->getFrameSize().width;
        p.viewHeight = v->getFrameSize().height;
    }
    // Read before the board draws anything, so that a replay can start from the same random state.
    p.seed = Random::instance().state();
    p.keys = Replay::playKeys(MyLevelNum);
}

void playEntered(const MainGame* game) {
    Recording& r = rec();
    if (!r.active || r.entered || r.game != game) return;
    r.entered = true;
    r.base = Director::getInstance()->getTotalFrames();
    Director::getInstance()->getEventDispatcher()->setTouchObserver(onTouch);
}

void boardSettled(const MyTileMap& board) {
    Recording& r = rec();
    if (!r.active || !r.entered || r.ended || r.overflowed) return;
    // A board other than the recorded game's would put foreign prints among the settles.
    if (!r.game || r.game->board != &board) return;
    if (r.replay.settles.size() >= Replay::kMaxSettles) return tooLong("moves");
    r.replay.settles.push_back({frameNow(), board.boardPrint()});
}

void playEnded(Replay::Outcome outcome, float star) {
    Recording& r = rec();
    if (!r.active || !r.entered || r.ended) return;
    r.ended = true;
    r.replay.outcome = outcome;
    r.replay.star = std::max(0.f, std::min(100.f, star));
    r.replay.endFrame = frameNow();
}

void playLeft(const MainGame* game) {
    Recording& r = rec();
    if (!r.active || (game && game != r.game)) return;
    Replay done;
    finishAt(done);
    const bool keep = r.entered && !r.overflowed;
    // Copied out before the reset below, which clears the path together with the rest of the
    // recording.
    const std::string alsoTo = r.alsoTo;
    r = Recording();
    Director::getInstance()->getEventDispatcher()->setTouchObserver(nullptr);
    ReplayShelf::dropInProgress();
    if (!keep) return;
    ReplayShelf::keep(done);
    if (!alsoTo.empty()) ReplayShelf::writeWhole(alsoTo, done.text());
}

void playAltered(const char* how) {
    Recording& r = rec();
    if (!r.active || r.overflowed) return;
    log("replay: the play of level %d was changed by %s; it is not kept", r.replay.level, how);
    r.overflowed = true;
}

void keepSoFar() {
    Replay r;
    if (!rec().overflowed && current(r)) ReplayShelf::keepInProgress(r);
}

bool recording() { return rec().active; }

bool current(Replay& out) {
    if (!rec().active || !rec().entered) return false;
    finishAt(out);
    return true;
}

void alsoWriteTo(const std::string& path) {
    if (rec().active) {
        rec().alsoTo = path;
    } else {
        g_alsoTo = path;
    }
}

void setFailureFile(const std::string& path) { g_failureFile = path; }

// Unlike keepSoFar this does not ask about overflowed, so a play the shelf would turn down is
// still written, with what was recorded until then.
std::string keepForFailure() {
    Replay r;
    if (!current(r)) return "";
    const std::string path =
        g_failureFile.empty() ? engine::FileUtils::join(ReplayShelf::directory(), "failure.replay") : g_failureFile;
    if (!ReplayShelf::writeWhole(path, r.text())) return "";
    std::fprintf(stderr, "meadow: the play that led here is kept in %s\n", path.c_str());
    std::fflush(stderr);
    return path;
}

namespace {
void onCrash(int sig) {
    // Default handling comes back first, so that raising the signal again ends the process as it
    // would have ended without this handler.
    std::signal(sig, SIG_DFL);
    keepForFailure();
    std::raise(sig);
}
}  // namespace

void keepPlaysOnCrashes() {
#ifdef MEADOW_ASAN
    // The sanitizer reports what it found, then ends the run through this.
    __sanitizer_set_death_callback([] { keepForFailure(); });
    // The other crash signals are not taken over here: a handler of our own would replace the
    // sanitizer's and lose its report.
    std::signal(SIGABRT, onCrash);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, onCrash);
#endif
}

}  // namespace ReplayRecorder
