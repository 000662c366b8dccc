#include "Play.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "GameGlobals.h"
#include "LevelGoals.h"
#include "LevelPrint.h"
#include "MainGame.h"
#include "MouseSprite.h"
#include "MyEatFlower.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "ReplayRecorder.h"
#include "ReplayShelf.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace autoplay {

namespace {

// A player looks before moving: the board must have been still this long.
constexpr double kReactionSeconds = 0.25;
// With no swap on the board the game reshuffles on its own (or ends the level);
// the player looks again after this long.
constexpr double kLookAgainSeconds = 1.0;
// Without a dialog by then the play counts as stuck: a generous bound on a
// level's length, and on the time between two things the player could do.
constexpr double kBaseSeconds = 120.0, kSecondsPerMove = 20.0, kIdleSeconds = 90.0;
// After the dialog the board counts as come to rest once it has been idle, with every
// piece on its cell and nothing more collected, for this long; it has this long to get there.
constexpr double kStillSeconds = 2.0, kRestLimitSeconds = 60.0;

HeadlessHost& host() {
    static HeadlessHost* h = new HeadlessHost();  // lives as long as the process
    return *h;
}

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

bool dialogShown(int tag) {
    MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
    return d->getParent() && d->getChildByTag(tag);
}

int goalOf(int k) {
    const int goals[kKinds] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
    return goals[k];
}

Needs needsOf(const MyTileMap& b) {
    Needs n{};
    for (int k = 0; k < kKinds; ++k) n[static_cast<size_t>(k)] = std::max(0, goalOf(k) - b.collectedCount[k]);
    return n;
}

bool goalsMet(const MyTileMap& b) {
    for (int k = 0; k < kKinds; ++k)
        if (goalOf(k) > 0 && b.collectedCount[k] < goalOf(k)) return false;
    return true;
}

// The star marks on the win dialog's bar stand where the goals are met once, twice and three times over.
int starsOf(const MyTileMap& b) {
    long required = 0, collected = 0;
    for (int k = 0; k < kKinds; ++k)
        if (goalOf(k) > 0) {
            required += goalOf(k);
            collected += b.collectedCount[k];
        }
    if (required == 0) return 1;
    return static_cast<int>(std::min<long>(3, collected / required));
}

// The player's view of the board right now. Cells a swap may not start from
// (outside the tutorial's window, say) are passed as `pinned`: they still line
// up but do not move.
Board snapshot(MyTileMap& b, const std::vector<uint8_t>& pinned) {
    Board m(tileWidthNum, tileHeightNum);
    auto markAround = [&](const MySpTileBox* c) {
        if (!c) return;
        for (auto [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            if (m.inside(c->column + di, c->row + dj)) m.at(c->column + di, c->row + dj).creatureNear = true;
    };
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) {
            const MySpTileBox* cell = b.cellAt(i, j);
            Cell& c = m.at(i, j);
            c.playable = cell && cell->landform != kLandformHole;
            if (!cell || !cell->piece) continue;
            const MySprite* p = cell->piece;
            c.type = p->marked ? kBlocked : p->type;
            c.frozen = p->cover == kMySpCoverFrozen || pinned[static_cast<size_t>(j * tileWidthNum + i)];
            c.rotten = p->rot == kMySpRotRotten;
            c.number = p->number >= kMySpNumberFirst && p->number <= kMySpNumberLast ? p->number - kMySpNumberNone : 0;
        }
    for (MouseSprite* mouse : b.robberList)
        if (mouse && mouse->node()) markAround(b.get_SpTileBoxBaseOnTouPos(mouse->node()->getPosition()));
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j)
            if (const MyEatFlower* f = b.eatFlowerAt(i, j); f && f->stage == kEatFlowerStageTwo) markAround(b.cellAt(i, j));
    return m;
}

bool piecesHome(const MyTileMap& b) {
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) {
            const MySpTileBox* cell = b.cellAt(i, j);
            if (!cell || !cell->piece || !cell->piece->node() || !isFreeType(cell->piece->type)) continue;
            const Vec2 d = cell->piece->node()->getPosition() - cell->centre;
            if (std::fabs(d.x) > 0.5f || std::fabs(d.y) > 0.5f) return false;
        }
    return true;
}

// The board is idle (input on), no booster is offered and every piece stands on its cell.
bool atRest(MyTileMap& b, const MainGame& game) {
    if (b.phase() != MyTileMap::BoardPhase::Idle || !dispatcher()->isEnabled() || game.isUsingProp) return false;
    return piecesHome(b);
}


void describe(const MyTileMap& b, char* out, size_t size) {
    size_t n = 0;
    for (int j = 0; j < tileHeightNum && n + tileWidthNum + 2 < size; ++j) {
        for (int i = 0; i < tileWidthNum; ++i) {
            const MySpTileBox* cell = b.cellAt(i, j);
            const MySprite* p = cell ? cell->piece : nullptr;
            char c = '.';
            if (cell && cell->landform == kLandformHole) c = '#';
            else if (p && p->type == kMySpTypeTrapped) c = 'T';
            else if (p && p->type == kMySpTypeBlocked) c = 'X';
            else if (p && p->type >= 0 && p->type <= 4)
                c = static_cast<char>((p->cover == kMySpCoverFrozen ? 'a' : '0') + p->type);
            out[n++] = c;
        }
        out[n++] = '/';
    }
    out[n] = '\0';
}

Vec2 cellInView(const MyTileMap& b, int i, int j) { return host().sceneToView(b.cellAt(i, j)->centre + b.mapPosition); }

void tapNode(Node* n) {
    const Size s = n->getContentSize();
    const Rect box = n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
    host().tap(host().sceneToView(Vec2(box.midX(), box.midY())));
}

// The first enabled button inside `root` (a card's OK), or null.
MenuItem* buttonIn(Node* root) {
    MenuItem* found = nullptr;
    root->walkInDrawOrder(
        [&](Node* n) {
            if (auto* item = dynamic_cast<MenuItem*>(n); !found && item && item->isEnabled()) found = item;
        },
        true);
    return found;
}

// The player's store for a level: a player who has reached it, with full
// hearts, and (for booster plays) one of each booster as a new player has.
void resetStore(int level, bool boosters) {
    KeyValueStore& store = KeyValueStore::shared();
    for (const KeyValueStore::Entry& e : store.entries()) store.removeKey(e.key);
    PlayerState::writeInt("MyLevelLatestNum", level);
    PlayerState::writeInt("heartNumName", 5);
    char key[32];
    for (int k = 1; k <= 5; ++k) {
        std::snprintf(key, sizeof key, "prop%dKeyName", k);
        PlayerState::writeInt(key, boosters ? 1 : 0);
    }
}

// ---- boosters -------------------------------------------------------------------

// A booster is kept for when the goals are close and the moves run out, as players do.
struct BoosterPlan {
    int prop = 0;  // 1..5, 0 for none
    int i = -1, j = -1;
};

int owned(int prop) {
    char key[32];
    std::snprintf(key, sizeof key, "prop%dKeyName", prop);
    return PlayerState::readInt(key, 0);
}

BoosterPlan planBooster(const Board& m, const Needs& needs, bool noSwap) {
    BoosterPlan plan;
    int wanted = 0;
    for (int n : needs) wanted += n;
    if (noSwap && owned(3) > 0) return {3, -1, -1};
    if (wanted == 0) return plan;
    if (MovesNum == 1 && owned(5) > 0) return {5, -1, -1};
    // The cell whose piece serves the goals most: for a kind, the most wanted kind on the
    // board; for a row, the row with the most wanted pieces.
    auto wants = [&](int i, int j) {
        const Cell& c = m.at(i, j);
        return c.type >= 0 && c.type < kKinds && !c.rotten && needs[static_cast<size_t>(c.type)] > 0;
    };
    if (MovesNum <= 3 && owned(4) > 0) {
        int bestKind = -1;
        for (int k = 0; k < kKinds; ++k)
            if (needs[static_cast<size_t>(k)] > 0 && (bestKind < 0 || needs[static_cast<size_t>(k)] > needs[static_cast<size_t>(bestKind)]))
                bestKind = k;
        for (int j = m.height() - 1; j >= 0 && bestKind >= 0; --j)
            for (int i = 0; i < m.width(); ++i)
                if (m.at(i, j).type == bestKind && !m.at(i, j).frozen) return {4, i, j};
    }
    if (MovesNum <= 5 && owned(2) > 0) {
        int bestRow = -1, bestCount = 0;
        for (int j = 0; j < m.height(); ++j) {
            int n = 0;
            for (int i = 0; i < m.width(); ++i) n += wants(i, j);
            if (n > bestCount) bestCount = n, bestRow = j;
        }
        for (int i = 0; bestRow >= 0 && i < m.width(); ++i)
            if (m.at(i, bestRow).type >= 0 && m.at(i, bestRow).type < kKinds) return {2, i, bestRow};
    }
    if (MovesNum <= 2 && owned(1) > 0)
        for (int j = m.height() - 1; j >= 0; --j)
            for (int i = 0; i < m.width(); ++i)
                if (wants(i, j)) return {1, i, j};
    return plan;
}

// Presses the booster's button on the prop bar, aims it and confirms it, as a
// player's finger would. False when the bar does not offer it.
bool useBooster(MainGame& game, MyTileMap& b, const BoosterPlan& plan) {
    const int tag = MainGame::propMenuTag(plan.prop);
    Node* menu = game.bottomBackground ? game.bottomBackground->getChildByTag(tag) : nullptr;
    Node* use = menu ? menu->getChildByTag(tag + 1) : nullptr;
    if (!use || !use->isVisible()) return false;
    tapNode(use);
    if (plan.prop == 5) return true;
    host().advance(0.6);  // the offer slides in
    if (plan.i >= 0 && b.cellAt(plan.i, plan.j)) host().tap(cellInView(b, plan.i, plan.j));
    Node* popup = game.usePropPopup;
    if (!popup) return false;
    // The offer's buttons: "use" is the one on the right.
    MenuItem* confirm = nullptr;
    float rightmost = -1e9f;
    for (Node* child : popup->getOwnChildren())
        if (auto* m = dynamic_cast<Menu*>(child); m && m->getPositionX() > rightmost && !m->getOwnChildren().empty()) {
            rightmost = m->getPositionX();
            confirm = dynamic_cast<MenuItem*>(m->getOwnChildren().front());
        }
    if (!confirm) return false;
    tapNode(confirm);
    return true;
}

}  // namespace

namespace {
std::string g_replaysDir;
KeepReplays g_keep = KeepReplays::None;

std::string replayName(const PlayRequest& rq, const char* what) {
    return g_replaysDir + "/level" + std::to_string(rq.level) + "-play" + std::to_string(rq.play) + "-" + what +
           ".replay";
}
}  // namespace

void keepReplays(const std::string& dir, KeepReplays which) {
    g_replaysDir = dir;
    g_keep = dir.empty() ? KeepReplays::None : which;
    if (g_keep != KeepReplays::None) ReplayRecorder::keepPlaysOnCrashes();
}

bool setUpGame(const std::vector<std::string>& assetDirs, bool verbose, std::string& error) {
    ReplayShelf::setKeeping(false);  // thousands of plays: only those asked for are kept
    setLogSink(verbose ? LogSink() : LogSink([](const std::string&) {}));
    FileUtils::instance().setSearchPaths(assetDirs);
    if (!FileUtils::instance().isFileExist("tollgate.json")) {
        error = "no tollgate.json in the asset directories";
        return false;
    }
    TextureCache::getInstance()->setDecodePixels(false);
    KeyValueStore::shared().open(":memory:");
    host();
    Director* d = Director::getInstance();
    d->setAnimationInterval(1.0 / 60);
    d->runWithScene(Scene::create());
    host().step();
    return true;
}

void warmUp(int level) {
    resetStore(level, false);
    MyLevelNum = level;
    Director::getInstance()->replaceScene(MainGame::createScene());
    host().step(2);
    Director::getInstance()->replaceScene(Scene::create());
    host().step(2);
    dispatcher()->setEnabled(true);
    KeyValueStore& store = KeyValueStore::shared();
    for (const KeyValueStore::Entry& e : store.entries()) store.removeKey(e.key);
    store.flush();
}

std::string levelPrint(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "map%d.tmx", level);
    std::string tmx;
    if (!FileUtils::instance().isFileExist(name) || !FileUtils::instance().getString(name, tmx)) return "";
    if (!LevelGoals::read(level, true)) return "";
    const int record[7] = {MovesNum, MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4, MyLevelSeason};
    return levelprint::print(tmx, record);
}

void checkDialogAtRest(MyTileMap& b, PlayResult& r) {
    std::array<int, kKinds> collected{};
    double stillFor = 0, waited = 0;
    const double frame = Director::getInstance()->getAnimationInterval();
    while (stillFor < kStillSeconds && waited < kRestLimitSeconds) {
        std::array<int, kKinds> now{};
        for (int k = 0; k < kKinds; ++k) now[static_cast<size_t>(k)] = b.collectedCount[k];
        const MyTileMap::BoardPhase p = b.phase();
        const bool idle = p == MyTileMap::BoardPhase::Idle || p == MyTileMap::BoardPhase::GoalBanner;
        stillFor = idle && piecesHome(b) && now == collected ? stillFor + frame : 0;
        collected = now;
        host().step();
        waited += frame;
    }
    const bool won = dialogShown(MyLevelDone::kWinTag), lost = dialogShown(MyLevelDone::kBuyMovesTag);
    const bool met = goalsMet(b);
    char counts[64] = {};
    size_t n = 0;
    for (int k = 0; k < kKinds && n < sizeof counts - 16; ++k)
        if (goalOf(k) > 0)
            n += static_cast<size_t>(std::snprintf(counts + n, sizeof counts - n, "%s%d/%d", n ? " " : "",
                                                   b.collectedCount[k], goalOf(k)));
    char key[32];
    std::snprintf(key, sizeof key, "MyLevel%dStar", r.level);
    const float stored = PlayerState::readFloat(key, -1.0f);
    const char* what = nullptr;
    if (stillFor < kStillSeconds) what = "the board did not come to rest under the dialog";
    else if (won && lost) what = "the win and the out-of-moves dialogs are both up";
    else if (lost && met) what = "the out-of-moves dialog, with the goals met";
    else if (won && !met) what = "the win dialog, with the goals not met";
    else if (!won && r.won) what = "the win dialog went";
    else if (lost && stored > 0) what = "a loss that stored a star progress";
    if (!what) return;
    r.disagreed = true;
    std::snprintf(r.finding, sizeof r.finding, "%s (collected %s at rest, %d moves left)", what, counts, MovesNum);
}

MainGame* startPlay(const PlayRequest& rq) {
    Random::instance().seed(rq.seed);
    resetStore(rq.level, rq.boosters);
    dispatcher()->setEnabled(true);
    MyLevelNum = rq.level;
    Director::getInstance()->replaceScene(MainGame::createScene());
    host().step();
    MainGame* game = mainGameLayerGoal;
    if (!game || !game->board || !game->board->tileMap || tileWidthNum <= 0 || tileHeightNum <= 0) return nullptr;
    return game;
}

PlayResult playOnce(const PlayRequest& rq) {
    if (g_keep != KeepReplays::None) ReplayRecorder::setFailureFile(replayName(rq, "crashed"));
    PlayResult r;
    r.level = rq.level;
    r.play = rq.play;
    MainGame* game = startPlay(rq);
    if (!game) {
        r.noBoard = true;
        return r;
    }
    MyTileMap& b = *game->board;
    r.movesAtStart = MovesNum;
    Player player(rq.policy, mixSeed(rq.seed, 0x706c61796572ull));
    const double t0 = host().virtualTime();
    double readyAt = -1, lastAct = 0;
    int boosterReshuffles = 0;
    std::vector<uint8_t> pinned(static_cast<size_t>(tileWidthNum * tileHeightNum), 0);
    bool refusedLast = false;
    // The last swap and the moves before it: a swap the board played back spends no move.
    std::optional<Swap> last;
    int movesBefore = 0;
    for (;;) {
        host().step();
        const double now = host().virtualTime() - t0;
        if (r.movesLeftAtGoal < 0 && goalsMet(b)) r.movesLeftAtGoal = MovesNum;
        if (dialogShown(MyLevelDone::kWinTag)) {
            r.won = true;
            break;
        }
        if (dialogShown(MyLevelDone::kBuyMovesTag)) {
            (MovesNum > 0 ? r.drained : r.outOfMoves) = true;  // a loss, with moves left or without
            break;
        }
        if (now > kBaseSeconds + kSecondsPerMove * std::max(r.movesAtStart, MovesNum) || now - lastAct > kIdleSeconds) {
            r.stuck = true;
            break;
        }
        // A card that introduces something new on the board waits for its OK, as a player reads and taps it.
        if (b.introCard) {
            if (readyAt < 0) readyAt = now + kReactionSeconds;
            if (now >= readyAt) {
                if (MenuItem* ok = buttonIn(b.introCard.get())) tapNode(ok);
                readyAt = -1;
            }
            continue;
        }
        if (!atRest(b, *game)) {
            readyAt = -1;
            continue;
        }
        if (readyAt < 0) readyAt = now + kReactionSeconds;
        if (now < readyAt) continue;

        if (last) {
            refusedLast = MovesNum >= movesBefore;
            if (refusedLast) pinned[static_cast<size_t>(last->j * tileWidthNum + last->i)] = 1;
            r.swaps += !refusedLast;
            last.reset();
        }
        // Only the tutorial's window takes a swap while it is up.
        if (!refusedLast) std::fill(pinned.begin(), pinned.end(), 0);
        if (b.teachLevel)
            for (int i = 0; i < tileWidthNum; ++i)
                for (int j = 0; j < tileHeightNum; ++j)
                    if (!teachRect.containsPoint(b.cellAt(i, j)->centre + b.mapPosition))
                        pinned[static_cast<size_t>(j * tileWidthNum + i)] = 1;
        const Board m = snapshot(b, pinned);
        const Needs needs = needsOf(b);
        const std::optional<Swap> s = player.choose(m, needs);
        if (rq.boosters && !b.teachLevel) {
            const BoosterPlan plan = planBooster(m, needs, !s);
            if (plan.prop && useBooster(*game, b, plan)) {
                ++r.boostersUsed;
                if (plan.prop == 3) ++boosterReshuffles;
                lastAct = now;
                readyAt = -1;
                continue;
            }
        }
        if (!s) {
            readyAt = now + kLookAgainSeconds;  // the game reshuffles an idle board, or ends the level
            continue;
        }
        movesBefore = MovesNum;
        host().touchBegan(cellInView(b, s->i, s->j));
        host().touchMoved(cellInView(b, s->i2, s->j2));
        host().touchEnded(cellInView(b, s->i2, s->j2));
        readyAt = -1;
        refusedLast = dispatcher()->isEnabled();  // a swap that starts locks the board at once
        if (refusedLast) {
            pinned[static_cast<size_t>(s->j * tileWidthNum + s->i)] = 1;
            continue;
        }
        last = s;
        lastAct = now;
    }
    if (last && MovesNum < movesBefore) ++r.swaps;
    r.movesLeftAtEnd = MovesNum;
    // Moves left when the level ended: the board ran out of swaps before the player ran out of moves.
    r.drained = (r.won || r.drained) && MovesNum > 0;
    r.stars = r.won ? starsOf(b) : 0;
    r.reshuffles = b.reshuffleCount - boosterReshuffles;
    r.gameSeconds = static_cast<float>(host().virtualTime() - t0);
    describe(b, r.endBoard, sizeof r.endBoard);
    if (r.won || r.drained || r.outOfMoves) checkDialogAtRest(b, r);
    const bool finding = r.stuck || r.drained || r.disagreed;
    if (g_keep == KeepReplays::All || (g_keep == KeepReplays::Wins && r.won) ||
        (g_keep == KeepReplays::Findings && finding)) {
        Replay replay;
        if (ReplayRecorder::current(replay))
            ReplayShelf::writeWhole(replayName(rq, r.disagreed ? "disagreed" : r.won ? "won" : r.stuck ? "stuck" : r.drained ? "drained" : "lost"),
                                    replay.text());
    }
    return r;
}

}  // namespace autoplay
