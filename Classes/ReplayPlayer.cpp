/*
 * Runs a recorded play in the real play scene and compares it with the recording as it goes.
 * start() sets the player's state aside and puts the replay's in its place; playEntered() then
 * fixes frame 0. From there frameStarts() feeds in the touches at the start of each frame, while
 * boardSettled() checks the board after each move. All of them work on the one Playing that now()
 * returns, and stop() restores what start() saved there before clearing it.
 */
#include "ReplayPlayer.h"

#include <memory>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MyGoalSchedule.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "ReplayRecorder.h"
#include "StorePlatform.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"

using namespace engine;

namespace ReplayPlayer {
namespace {

// A replay shows no advert and buys nothing.
class NoPlatform : public StorePlatform {
public:
    void showAdvert() override {}
    void openBillingStore() override {}
    void startPurchase(int) override { log("replay: a replay buys nothing"); }
};

struct Playing {
    bool active = false;
    // Separate from `active` because the new scene comes on after start() has returned. Until then
    // there is no frame 0 to count from, and no touch goes in.
    bool entered = false;
    Replay replay;
    MainGame* game = nullptr;
    // The director's frame total when the play scene came on; a replay frame is the total minus
    // this.
    uint64_t base = 0;
    // `nextTouch` is an index, while `nextSettle` is also the number of moves checked and may run
    // past the recorded list. `firstDifferent` counts from 1, so 0 can mean that none differed.
    size_t nextTouch = 0, nextSettle = 0, firstDifferent = 0;
    bool ended = false;
    bool halted = false;
    bool done = false;  // the last recorded frame has run to its end
    std::unique_ptr<KeyValueStore> store;
    // What the replay sets aside, to be put back.
    Random::State random;
    Size viewFrame;
    StorePlatform* platform = nullptr;
    int level = 0, moves = 0, goals[5] = {}, season = 1;
};

// Allocated once and never deleted, so no static destructor at exit can take the state or its
// store away while something still uses it.
Playing& now() {
    static Playing* p = new Playing();
    return *p;
}
NoPlatform g_noPlatform;
// Kept outside Playing, so it survives the resets in start() and stop().
SettleListener g_listener;

void copyKey(KeyValueStore& from, KeyValueStore& to, const char* key) {
    for (const KeyValueStore::Entry& e : from.entries())
        if (e.key == key) to.setIntegerForKey(key, static_cast<int>(e.value));
}

void frameStarts(uint64_t framesSoFar) {
    Playing& p = now();
    if (!p.active || !p.entered || p.halted) return;
    const uint64_t k = framesSoFar - p.base;
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // With a base of 1000, a total of 1184 gives k = 184 and delivers the touches of frame 184,
    // the ones that came in after that frame had run. Testing for "at most k" also picks up any
    // touch still waiting from an earlier frame.
    while (p.nextTouch < p.replay.touches.size() && p.replay.touches[p.nextTouch].frame <= k) {
        // The index moves on before the delivery, and `t` must not be used after it: the touch may
        // lead to stop(), which replaces the whole Playing and the list `t` points into.
        const Replay::Touch& t = p.replay.touches[p.nextTouch++];
        events->deliverRecorded(t.phase, t.id, Vec2(t.x, t.y));
        if (!p.active) return;  // the touch ended the replay
    }
    if (k >= p.replay.endFrame && !p.done) {
        // Between frames, with the last one wholly run: a move the recording has and this
        // play has not made by now is one it does not make.
        p.done = true;
        // With ten recorded moves and eight made, the ninth is the first that differs. An earlier
        // difference is kept.
        if (!p.firstDifferent && p.nextSettle < p.replay.settles.size()) p.firstDifferent = p.nextSettle + 1;
    }
}

}  // namespace

std::string refusal(const Replay& r) {
    const std::string print = Replay::filesPrint(r.level);
    if (print.empty()) return "level " + std::to_string(r.level) + " is not in this game";
    if (print != r.files)
        return "level " + std::to_string(r.level) + " has changed since this replay was recorded; it would not play the same";
    return "";
}

bool start(const Replay& r, std::string& why, const std::function<void(Scene*)>& decorate) {
    why = refusal(r);
    if (!why.empty()) {
        log("replay: %s", why.c_str());
        return false;
    }
    // A replay still running is stopped first, so that what is saved below is the player's state
    // and not that replay's.
    if (active()) stop();
    // The play in progress, if any, is done: it is kept, and its boosters' recharge stored, before the
    // store steps aside.
    if (MainGame* playing = mainGameLayerGoal) playing->savePropInf();
    ReplayRecorder::playLeft(nullptr);
    PlayerState::commitTogether();
    MyGoalSchedule::stop();
    MyLevelDone::sharedMyLevelDone()->forgetDialogs();

    Playing& p = now();
    p = Playing();
    p.replay = r;
    KeyValueStore& own = KeyValueStore::shared();
    p.store = std::make_unique<KeyValueStore>();
    p.store->open(":memory:");
    copyKey(own, *p.store, "MusicKey");
    copyKey(own, *p.store, "VoiceKey");
    for (const Replay::Key& k : r.keys) {
        switch (k.type) {
            case KeyValueStore::ValueType::Integer: p.store->setIntegerForKey(k.name, static_cast<int>(k.value)); break;
            case KeyValueStore::ValueType::Float: p.store->setFloatForKey(k.name, static_cast<float>(k.value)); break;
            case KeyValueStore::ValueType::Double: p.store->setDoubleForKey(k.name, k.value); break;
        }
    }
    p.store->flush();
    // The copying above needs the player's store, so the switch comes after it and before the
    // scene is built, which then finds the recorded values.
    KeyValueStore::setStandIn(p.store.get());
    p.platform = StorePlatform::installed();
    StorePlatform::install(&g_noPlatform);

    // Saved before MyLevelNum and the randomness are overwritten below; stop() writes these back
    // one by one.
    p.level = MyLevelNum;
    p.moves = MovesNum;
    const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
    for (int k = 0; k < 5; ++k) p.goals[k] = goals[k];
    p.season = MyLevelSeason;
    p.random = Random::instance().state();
    Director* d = Director::getInstance();
    if (!d->getView()) d->setView(View::create("replay"));
    p.viewFrame = d->getView()->getFrameSize();
    // The size has to be set before the scene is created, because the screen's shape decides the
    // layout and the recorded touches are points on that layout.
    d->getView()->setFrameSize(Size(r.viewWidth, r.viewHeight));

    p.active = true;
    MyLevelNum = r.level;
    // Restored right before the scene is made, so random draws during its building already come
    // from the recorded state. Anything drawing in between would shift the whole play.
    Random::instance().restore(r.seed);
    Scene* scene = MainGame::createScene();
    if (decorate) decorate(scene);
    // The hold is lifted just for this one change of scene and set again at once.
    d->holdScene(false);
    d->replaceScene(scene);
    d->holdScene(true);
    d->setFrameStart(frameStarts);
    return true;
}

bool active() { return now().active; }

// Only frameStarts() looks at this flag, so boards that still settle go on being checked. A replay
// halted before its last frame does not become finished().
void halt() { now().halted = true; }

void stop() {
    Playing& p = now();
    if (!p.active) return;
    // The replay's play scene goes while its own store is still the store: what it stores as it
    // goes stays there.
    if (MainGame* game = mainGameLayerGoal; game && game == p.game) game->removeFromParentAndCleanup(true);
    MyLevelDone::sharedMyLevelDone()->forgetDialogs();
    MyGoalSchedule::stop();  // a timer the replay started counts the replay's hearts
    Director* d = Director::getInstance();
    d->holdScene(false);
    d->setFrameStart(nullptr);
    d->setSpeed(1);
    d->getEventDispatcher()->setEnabled(true);
    // The store is detached here, while it still exists; the reset at the end of this method
    // destroys it. That reset has to stay last, since the saved values are read from `p` until
    // then.
    KeyValueStore::setStandIn(nullptr);
    StorePlatform::install(p.platform);
    Random::instance().restore(p.random);
    if (d->getView()) d->getView()->setFrameSize(p.viewFrame);
    MyLevelNum = p.level;
    MovesNum = p.moves;
    MySpGoal0 = p.goals[0];
    MySpGoal1 = p.goals[1];
    MySpGoal2 = p.goals[2];
    MySpGoal3 = p.goals[3];
    MySpGoal4 = p.goals[4];
    MyLevelSeason = p.season;
    p = Playing();
}

const Replay& replay() { return now().replay; }

uint32_t framesPlayed() {
    const Playing& p = now();
    if (!p.entered) return 0;
    return static_cast<uint32_t>(Director::getInstance()->getTotalFrames() - p.base);
}

bool finished() {
    const Playing& p = now();
    return p.active && p.done;
}

size_t movesChecked() { return now().nextSettle; }

size_t firstDifferentMove() { return now().firstDifferent; }

void setSettleListener(SettleListener listener) { g_listener = std::move(listener); }

// Only the first scene to enter counts. A second call would move the base and shift every touch
// that is still to come.
void playEntered(MainGame* game) {
    Playing& p = now();
    if (!p.active || p.entered) return;
    p.entered = true;
    p.game = game;
    p.base = Director::getInstance()->getTotalFrames();
}

// Forgets the scene as it goes, so boardSettled() and stop() do not use a pointer to one that is
// gone. Another scene's leaving changes nothing.
void playLeaving(const MainGame* game) {
    if (now().game == game) now().game = nullptr;
}

void playEnded() {
    if (now().active && now().entered) now().ended = true;
}

void boardSettled(const MyTileMap& board) {
    Playing& p = now();
    if (!p.active || !p.entered || p.ended || !p.game || p.game->board != &board) return;
    const uint32_t frame = framesPlayed();
    // After the recorded end the replay only shows what came of it.
    if (frame > p.replay.endFrame) return;
    // Counted from 1, hence the `move - 1` below. A move beyond the recorded list has nothing to
    // match and counts as different.
    const size_t move = ++p.nextSettle;
    // The frame has to agree as well as the print: the same board reached at frame 300 instead of
    // 298 is already a difference.
    const bool same = move <= p.replay.settles.size() && p.replay.settles[move - 1].frame == frame &&
                      p.replay.settles[move - 1].print == board.boardPrint();
    if (!same && !p.firstDifferent) p.firstDifferent = move;
    // Called after the counts are updated, so a listener that asks movesChecked() or
    // firstDifferentMove() gets answers that include this move.
    if (g_listener) g_listener(move, board, same);
}

PlayersOwnStore::PlayersOwnStore() : m_standIn(KeyValueStore::standIn()) { KeyValueStore::setStandIn(nullptr); }
PlayersOwnStore::~PlayersOwnStore() { KeyValueStore::setStandIn(static_cast<KeyValueStore*>(m_standIn)); }

}  // namespace ReplayPlayer
