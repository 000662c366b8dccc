/*
 * Plays a recorded level in a real play scene under a control bar, or tells the player in a note
 * why it cannot. The entry points turn a shelf file, a path or a text into a Replay and pass it to
 * watch(), which refuses it or starts ReplayPlayer and adds this layer to the scene it hands back.
 * From then on tick() polls ReplayPlayer, moves the bar and the clock, and switches to the end
 * controls or the stop note. g_current and the dispatcher's watch root are set together on a
 * successful start, and both are given up before another watch or the map takes over.
 */
#include "MyReplayWatch.h"

#include <cstdio>

#include "GameGlobals.h"
#include "GameTexts.h"
#include "MenuHelpers.h"
#include "MyLevel.h"
#include "ReplayPlayer.h"
#include "ReplayShelf.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Jni.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"

using namespace engine;

namespace {

constexpr int kSpeeds[3] = {1, 2, 4};
constexpr float kBarHeight = 132;
// A plain pointer that owns nothing: the scene keeps the watch alive, so onExit() and the
// destructor must clear it.
MyReplayWatch* g_current = nullptr;

// The digit before the extension picks the look: speed 2 gives speed2x01.png when chosen and
// speed2x00.png otherwise.
std::string speedFrame(int speed, bool chosen) {
    char name[32];
    std::snprintf(name, sizeof name, "speed%dx0%d.png", speed, chosen ? 1 : 0);
    return name;
}

Label* words(const std::string& text, float size, const Color4B& colour) {
    Label* l = Label::createWithSystemFont(text, GameTexts::font(), size);
    l->setTextColor(colour);
    return l;
}

// A text of the player's language about a level.
std::string levelText(int level, const char* key) {
    return GameTexts::format(key, {{"level", std::to_string(level)}});
}

}  // namespace

MyReplayWatch* MyReplayWatch::current() { return g_current; }

// Covers a watch destroyed without onExit(). The comparison keeps an old watch from clearing a
// newer one.
MyReplayWatch::~MyReplayWatch() {
    if (g_current == this) g_current = nullptr;
}

void MyReplayWatch::onExit() {
    // Gone with its scene, however that went: the player's touches are the game's again.
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // By the time an old scene exits, another watch may already hold the root, so it is cleared
    // only when it is still this one.
    if (events->watchRoot() == this) events->setWatchRoot(nullptr);
    if (g_current == this) g_current = nullptr;
    Layer::onExit();
}

bool MyReplayWatch::canShare() {
    return Jni::javaVM() != nullptr;  // the Android host shares files; the desktop keeps them in its folder
}

bool MyReplayWatch::watchBestWin(int level, From from) {
    Replay r;
    std::string why;
    if (!ReplayShelf::load(ReplayShelf::bestWinPath(level), r, why)) {
        log("replay: the best win of level %d cannot be shown: %s", level, why.c_str());
        showNote(levelText(level, "replay.nowin"));
        return false;
    }
    return watch(r, from);
}

bool MyReplayWatch::watchFile(const std::string& path) {
    Replay r;
    std::string why;
    if (!ReplayShelf::load(path, r, why)) {
        log("replay: %s cannot be shown: %s", path.c_str(), why.c_str());
        showNote(GameTexts::get("replay.notreplay"));
        return false;
    }
    // From::Outside makes leave() end on the plain map, with no popup reopened.
    return watch(r, From::Outside);
}

bool MyReplayWatch::watchText(const std::string& text) {
    Replay r;
    std::string why;
    if (!Replay::parse(text, r, why)) {
        log("replay: the file handed over cannot be shown: %s", why.c_str());
        showNote(GameTexts::get("replay.notreplay"));
        return false;
    }
    return watch(r, From::Outside);
}

bool MyReplayWatch::watch(const Replay& replay, From from) {
    // Asked before anything is torn down, so a refused replay leaves a watch already on screen as
    // it was.
    const std::string why = ReplayPlayer::refusal(replay);
    if (!why.empty()) {
        log("replay: %s", why.c_str());
        // An empty print for the level's files means there is nothing to play, which gets the
        // "missing" text; any other refusal gets the "changed" text.
        showNote(Replay::filesPrint(replay.level).empty() ? levelText(replay.level, "replay.missing")
                                                          : levelText(replay.level, "replay.changed"));
        return false;
    }
    if (g_current) {
        Director::getInstance()->getEventDispatcher()->setWatchRoot(nullptr);
        g_current = nullptr;
    }
    auto* watch = new MyReplayWatch();
    // keep holds the watch once release() drops the reference from new. The scene takes its own in
    // addChild; if the watch is never added, it is freed when this method returns.
    RefPtr<MyReplayWatch> keep(watch);
    watch->release();
    std::string refused;
    const bool started = ReplayPlayer::start(replay, refused, [&](Scene* scene) {
        if (!watch->initWith(replay, from)) return;
        scene->addChild(watch, 1000);
    });
    if (!started) return false;
    // Made current only after a successful start, so a failed one never leaves touches directed at
    // a watch that is not on screen.
    g_current = watch;
    Director::getInstance()->getEventDispatcher()->setWatchRoot(watch);
    return true;
}

bool MyReplayWatch::initWith(const Replay& replay, From from) {
    if (!Layer::init()) return false;
    // A copy of its own: the caller's replay may be a local that ends with the call, while the
    // clock, the end text, again() and share() read it later.
    m_replay = replay;
    m_from = from;
    MenuHelpers::needFrame("replayBar.png", "MainGame.plist");
    buildBar();
    // Interval 0 runs tick() on every frame; leave() unschedules it.
    schedule([this](float dt) { tick(dt); }, 0.f, "watch");
    ReplayPlayer::setSettleListener(nullptr);
    return true;
}

void MyReplayWatch::buildBar() {
    const Size v = Director::getInstance()->getVisibleSize();
    Sprite* bar = MenuHelpers::frameOrBlank("replayBar.png", Size(v.width, kBarHeight));
    bar->setScale(v.width / bar->getContentSize().width, kBarHeight / bar->getContentSize().height);
    bar->setPosition(v.width * 0.5f, kBarHeight * 0.5f);
    addChild(bar, 0, kBarTag);
    m_bar = bar;
    // The bar takes every touch on it: the prop bar under it belongs to the replay.
    MenuHelpers::holdTouches(this);

    // Starts with no width and is widened by tick(). At 132 - 6 = 126 it lies along the top edge
    // of the bar.
    auto* progress = LayerColor::create(Color4B(255, 210, 58, 255), 0, 6);
    progress->setPosition(0, kBarHeight - 6);
    addChild(progress, 2);
    m_progress = progress;

    Label* title = words(levelText(m_replay.level, "replay.level"), 24, Color4B(255, 241, 207, 255));
    // Longer in some languages: it shrinks to its place left of the speeds.
    if (title->getContentSize().width > 276.f) title->setScale(276.f / title->getContentSize().width);
    title->setPosition(150, 86);
    addChild(title, 2);
    m_time = words(timeText(), 20, Color4B(214, 232, 190, 255));
    m_time->setPosition(150, 48);
    addChild(m_time, 2);

    // Centres fall at x 384, 484 and 584, so items 96 wide stand 4 apart. The pressed image is the
    // chosen look for all three; only the normal image depends on the current speed.
    for (int k = 0; k < 3; ++k) {
        const int speed = kSpeeds[k];
        MenuItemSprite* item = MenuHelpers::frameItem(speedFrame(speed, speed == m_speed).c_str(),
                                                      speedFrame(speed, true).c_str(),
                                                      [this, speed](Ref*) { setSpeed(speed); }, Size(96, 64));
        m_speedMenus[k] = MenuHelpers::menuOf(item, this, Vec2(384 + 100.f * k, 62), 3);
    }
    MenuItemSprite* close = MenuHelpers::frameItem("close00.png", "close01.png", [this](Ref*) { leave(); }, Size(64, 64));
    close->setBackRole(Node::BackRole::ClosesDialog);
    m_leaveMenu = MenuHelpers::menuOf(close, this, Vec2(v.width - 44, 62), 3);
}

std::string MyReplayWatch::timeText() const {
    // Held to the recorded length, so the time watched never reads past the total beside it.
    const uint32_t played = std::min(ReplayPlayer::framesPlayed(), m_replay.endFrame);
    auto clock = [](uint32_t frames, char* out, size_t n) {
        // Counts 60 frames to a second: 3725 frames are 62 whole seconds, shown as 1:02.
        const uint32_t s = frames / 60;
        std::snprintf(out, n, "%u:%02u", s / 60, s % 60);
    };
    char a[16], b[16];
    clock(played, a, sizeof a);
    clock(m_replay.endFrame, b, sizeof b);
    return GameTexts::format("replay.time", {{"played", a}, {"length", b}});
}

void MyReplayWatch::tick(float) {
    if (!ReplayPlayer::active()) return;
    // The part watched, from 0 to 1: 900 of 3600 frames fill a quarter of the width. A replay of
    // length 0 counts as complete, which avoids dividing by zero.
    const float share = m_replay.endFrame ? std::min(1.f, static_cast<float>(ReplayPlayer::framesPlayed()) / m_replay.endFrame) : 1.f;
    m_progress->setContentSize(Size(Director::getInstance()->getVisibleSize().width * share, 6));
    // Once the play is over this label holds the outcome, which the clock must not overwrite.
    if (!m_over) m_time->setString(timeText());
    // Move 0 means no difference so far. m_stopped lets the stop and its note happen once, though
    // the difference is still reported on later frames.
    if (const size_t move = ReplayPlayer::firstDifferentMove(); move && !m_stopped) stopAtDifference(move);
    if (!m_over && ReplayPlayer::finished()) showEnd();
}

// Changes the pace of the whole Director, not just of this layer, then redraws the three items so
// that the one matching m_speed looks chosen. Slots emptied by showEnd() are skipped.
void MyReplayWatch::setSpeed(int framesPerInterval) {
    m_speed = framesPerInterval;
    Director::getInstance()->setSpeed(m_speed);
    for (int k = 0; k < 3; ++k) {
        if (!m_speedMenus[k]) continue;
        auto* menu = dynamic_cast<Menu*>(m_speedMenus[k]);
        auto* item = menu && !menu->getOwnChildren().empty() ? dynamic_cast<MenuItemSprite*>(menu->getOwnChildren().front()) : nullptr;
        if (!item) continue;
        if (Sprite* shown = Sprite::createWithSpriteFrameName(speedFrame(kSpeeds[k], kSpeeds[k] == m_speed)))
            item->setNormalImage(shown);
    }
}

// Runs once, guarded by m_over in tick(). The speed goes back to 1 first, so that whatever follows
// the replay runs at the normal pace; then the speed and close items make way for again, share and
// leave.
void MyReplayWatch::showEnd() {
    m_over = true;
    setSpeed(1);
    // Taken by reference so that the array's own slots become null and a later setSpeed() does not
    // touch removed menus.
    for (Node*& menu : m_speedMenus) {
        if (menu) menu->removeFromParentAndCleanup(true);
        menu = nullptr;
    }
    if (m_leaveMenu) m_leaveMenu->removeFromParentAndCleanup(true);
    m_leaveMenu = nullptr;
    m_time->setString(GameTexts::get(m_replay.outcome == Replay::Outcome::Won ? "replay.won" : "replay.end"));
    const Size v = Director::getInstance()->getVisibleSize();
    // The again item moves from x 400 to 300 when the share item needs its place at 440.
    MenuHelpers::menuOf(MenuHelpers::frameItem("reset00.png", "reset01.png", [this](Ref*) { again(); }, Size(156, 72)),
                        this, Vec2(canShare() ? 300 : 400, 62), 3);
    if (canShare())
        MenuHelpers::menuOf(MenuHelpers::frameItem("watch00.png", "watch01.png", [this](Ref*) { share(); }, Size(80, 80)),
                            this, Vec2(440, 62), 3);
    MenuItemSprite* leaveItem = MenuHelpers::frameItem("leave00.png", "leave01.png", [this](Ref*) { leave(); }, Size(190, 64));
    leaveItem->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::menuOf(leaveItem, this, Vec2(v.width - 110, 62), 3);
}

void MyReplayWatch::stopAtDifference(size_t move) {
    // Also read by the note's OK, which then leaves the replay instead of just closing the note.
    m_stopped = true;
    ReplayPlayer::halt();
    log("replay: level %d no longer plays as recorded from move %zu; it stops there", m_replay.level, move);
    showNote(GameTexts::format("replay.stopped", {{"move", std::to_string(move)}}));
}

void MyReplayWatch::again() {
    // Both values are copied out because this watch goes away with its scene while the new one is
    // being started. The same origin is passed on, so leaving later still ends in the right place.
    const Replay r = m_replay;
    const From from = m_from;
    Director::getInstance()->getEventDispatcher()->setWatchRoot(nullptr);
    g_current = nullptr;
    ReplayPlayer::stop();
    watch(r, from);
}

void MyReplayWatch::leave() {
    // Keeps this object alive to the end of the method, since stopping the player and replacing
    // the scene can drop the other references to it.
    RefPtr<MyReplayWatch> keep(this);
    const int level = m_replay.level;
    const bool reopenPopup = m_from == From::Popup;
    Director* d = Director::getInstance();
    d->getEventDispatcher()->setWatchRoot(nullptr);
    if (g_current == this) g_current = nullptr;
    unscheduleAllCallbacks();
    ReplayPlayer::stop();
    Scene* map = MyLevel::createScene();
    // Only a replay opened from the level's popup gets it back. MyLevelNum must be set before
    // initMyLevelGoal(), and both are done on the new map before it is shown.
    if (reopenPopup)
        for (Node* child : map->getOwnChildren())
            if (auto* layer = dynamic_cast<MyLevel*>(child)) {
                MyLevelNum = level;
                layer->initMyLevelGoal();
            }
    d->replaceScene(map);
}

void MyReplayWatch::share() {
    const std::string path =
        FileUtils::join(ReplayShelf::directory(), "shared-level" + std::to_string(m_replay.level) + ".replay");
    // The file name depends on the level alone, so sharing a level again reuses the same path. If
    // the write fails, nothing is handed to the platform.
    if (!ReplayShelf::writeWhole(path, m_replay.text())) return;
    Jni::callStaticVoidMethod(NativeActivityClassName, "shareReplay", path);
}

void MyReplayWatch::showNote(const std::string& text) {
    // While a replay is watched only its controls take touches: the note goes among them.
    Node* scene = g_current && g_current->isRunning() ? static_cast<Node*>(g_current)
                                                      : Director::getInstance()->getRunningScene();
    if (!scene) return;
    // A new note replaces an older one under the same parent instead of stacking on it.
    if (Node* old = scene->getChildByTag(kNoteTag)) old->removeFromParentAndCleanup(true);
    const Size v = Director::getInstance()->getVisibleSize();
    const Color3B dim = MenuHelpers::kDimColor;
    LayerColor* veil = LayerColor::create(Color4B(dim.r, dim.g, dim.b, MenuHelpers::kDimOpacity), v.width, v.height);
    MenuHelpers::holdTouches(veil);
    scene->addChild(veil, 1001, kNoteTag);
    MenuHelpers::needFrame("replayNote.png", "MyStore.plist");
    Sprite* note = MenuHelpers::frameOrBlank("replayNote.png", Size(560, 380));
    // One factor for both directions keeps the panel's proportions at 80% of the screen's width.
    // The text and the OK are placed in the panel's unscaled size and scale along with it.
    note->setScale(v.width * 0.8f / note->getContentSize().width);
    note->setPosition(v.width * 0.5f, v.height * 0.5f);
    veil->addChild(note, 1);
    const float nw = note->getContentSize().width, nh = note->getContentSize().height;
    Label* said = words(text, 26, Color4B(90, 52, 24, 255));
    said->setHorizontalAlignment(Label::HAlign::Center);
    // The fixed width wraps the text; height 0 lets it take as many lines as it needs.
    said->setDimensions(nw * 0.78f, 0);
    said->setPosition(nw * 0.5f, nh * 0.52f);
    note->addChild(said, 3);
    MenuHelpers::needFrame("ok00.png", "MyStore.plist");
    MenuItemSprite* ok = MenuHelpers::frameItem("ok00.png", "ok01.png", [veil](Ref*) {
        // Looked up when OK is tapped, not when the note is made, because the watch may have
        // changed or gone in between.
        MyReplayWatch* watch = g_current;
        veil->removeFromParentAndCleanup(true);
        // A replay that stopped where it no longer plays as recorded is over.
        if (watch && watch->stopped()) watch->leave();
    }, Size(150, 64));
    ok->setBackRole(Node::BackRole::ClosesDialog);
    MenuHelpers::menuOf(ok, note, Vec2(nw * 0.5f, nh * 0.17f), 3);
}
