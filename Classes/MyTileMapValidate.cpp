// The board's invariants, checked by validating builds, and the board drawn as text
// for their reports.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "MainGame.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "ReplayRecorder.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// The handler lives in a function-local static, so it is built on first use and shared by all
// boards. The reference returned lets the setter replace the same object that validate() tests and
// calls.
MyTileMap::FailureHandler& failureHandler() {
    static MyTileMap::FailureHandler handler;
    return handler;
}

// One character for a cell's piece, as the rules' text boards draw it.
char pieceChar(const MySpTileBox* cell) {
    if (!cell) return '_';
    const MySprite* p = cell->piece;
    if (!p) return '.';
    if (p->type == kMySpTypeTrapped) return 'T';
    if (p->type == kMySpTypeBlocked) return p->cover == kMySpCoverBarrier ? '#' : 'X';
    if (p->type < 0 || p->type > 4) return '?';
    // Marked is tested before frozen, so a piece that is both shows as a capital. Type 2 gives 'C'
    // when marked, 'c' when only frozen and '2' otherwise.
    if (p->marked) return static_cast<char>('A' + p->type);
    if (p->cover == kMySpCoverFrozen) return static_cast<char>('a' + p->type);
    return static_cast<char>('0' + p->type);
}

}  // namespace

// Setting an empty handler brings back validate()'s own ending, which logs the report and aborts.
void MyTileMap::setInvariantFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

std::string MyTileMap::drawBoard() const {
    char line[200];
    int queuedPieces = 0;
    for (const auto& list : removeSpArr) queuedPieces += static_cast<int>(list.size());
    std::snprintf(line, sizeof line,
                  "phase %s, input %s; waits: merge %d, landform %d (pass %u), fall %d, four-line %d, "
                  "clearing %d, move %d, reshuffle %d; queued %d; moves %d\n",
                  phaseName(m_phase), Director::getInstance()->getEventDispatcher()->isEnabled() ? "on" : "off",
                  mergeWaitCount.value(), landformWaitCount.value(), mergeWaitCount.round(), fallWaitCount.value(),
                  fourEffectsRunning.value(), clearingWaitCount.value(), moveWaitCount.value(),
                  reshuffleWaitCount.value(), queuedPieces, MovesNum);
    std::string s = line;
    s += "piece: 0-4 kind, a-e frozen, A-E taken or ice breaking, X blocked, # hole, T trapped, . empty, _ none;"
         " then l lawn / b bog, r rotten, v falling\n    ";
    // Each column number is padded to four characters because each cell below prints four: piece,
    // landform, rot and fall. With the four-character margin, column 3 starts at offset 16 in both
    // the heading and the rows.
    for (int i = 0; i < tileWidthNum; ++i) {
        std::snprintf(line, sizeof line, "%-4d", i);
        s += line;
    }
    s += "\n";
    // Rows are the outer loop here so that the text reads like the screen, while cellAt() still
    // takes the column first.
    for (int j = 0; j < tileHeightNum; ++j) {
        std::snprintf(line, sizeof line, "%2d  ", j);
        s += line;
        for (int i = 0; i < tileWidthNum; ++i) {
            const MySpTileBox* cell = cellAt(i, j);
            const MySprite* p = cell ? cell->piece : nullptr;
            s += pieceChar(cell);
            s += cell && cell->landform == kLandformLawn ? 'l' : cell && cell->landform == kLandformBog ? 'b' : ' ';
            s += p && p->rot == kMySpRotRotten ? 'r' : ' ';
            s += p && p->landingPending ? 'v' : ' ';
        }
        s += "\n";
    }
    return s;
}

// Gathers the broken rules instead of stopping at the first, so one report shows how they relate.
// An empty result means that no check failed. The order matters in one place: the queue pass fills
// `queued`, which the cell pass then needs.
std::vector<std::string> MyTileMap::invariantProblems() const {
    std::vector<std::string> out;
    char text[200];
    // Formats may use up to three %d; printf ignores the arguments left over. The shared buffer
    // can be reused at once because push_back stores a copy as a string.
    auto add = [&](const char* format, int a = 0, int b = 0, int c = 0) {
        std::snprintf(text, sizeof text, format, a, b, c);
        out.push_back(text);
    };

    const bool idle = m_phase == BoardPhase::Idle;
    // For a board that owns the input, the dispatcher must be enabled exactly when the phase is
    // Idle. The goal banner therefore counts as busy here, though further down it must be as quiet
    // as an idle board.
    if (ownsInput() && Director::getInstance()->getEventDispatcher()->isEnabled() != idle)
        add(idle ? "input is off while the board is idle" : "input is on while the board is busy");
    if (m_phase == BoardPhase::GoalBanner && !m_goalBannerShown) add("the goal-banner phase without a banner");
    for (const engine::WaitCount* w : {&mergeWaitCount, &landformWaitCount, &fallWaitCount, &fourEffectsRunning,
                                       &clearingWaitCount, &moveWaitCount, &reshuffleWaitCount})
        if (w->value() < 0) add("a wait count is below zero (%d)", w->value());

    // Every queued piece is marked and still in the cell queued with it.
    std::set<const MySprite*> queued;
    for (int k = 0; k < 6; ++k) {
        if (removeSpArr[k].size() != removeBoxArr[k].size()) add("the removal lists of kind %d differ in length", k);
        // The two lists are parallel: entry n of one belongs to entry n of the other. When their
        // lengths differ, only the part they share is compared, which keeps both indexes in range.
        for (size_t n = 0; n < removeSpArr[k].size() && n < removeBoxArr[k].size(); ++n) {
            const MySprite* p = removeSpArr[k][n];
            const MySpTileBox* cell = removeBoxArr[k][n];
            queued.insert(p);
            if (!p->marked) add("a queued piece of kind %d is not marked", k);
            if (!cell || cell->piece != p) {
                // A queue entry without a cell is reported as (-1, -1). The animation test below
                // runs only for a piece still in its cell, so `cell` is not null there.
                add("a queued piece of kind %d has left its cell (%d, %d)", k, cell ? cell->column : -1,
                    cell ? cell->row : -1);
            } else if (!p->node() || p->node()->getNumberOfRunningActions() == 0) {
                add("the queued piece of (%d, %d) has no removal animation", cell->column, cell->row);
            }
        }
    }

    std::set<const MySprite*> seen;
    for (int i = 0; i < tileWidthNum; ++i) {
        for (int j = 0; j < tileHeightNum; ++j) {
            const MySpTileBox* cell = cellAt(i, j);
            const MySprite* p = cell ? cell->piece : nullptr;
            if (!p) continue;
            // insert() reports false when the pointer is already in the set, so the cell named is
            // the later one in column order.
            if (!seen.insert(p).second) add("the piece of (%d, %d) is in another cell too", i, j);
            if (!p->node()) add("the piece of (%d, %d) has no picture", i, j);
            // (Ice from the level file may lie on a hole: its barrier then counts as frozen.)
            if (cell->landform == kLandformHole && p->type != kMySpTypeBlocked)
                add("the hole (%d, %d) holds a piece that is not its barrier", i, j);
            // Both sizes are tested before indexing, since the ice grid may be smaller than the
            // board or empty; a position outside it counts as having no breaking ice.
            const bool iceBreaking = iceSprites.size() > static_cast<size_t>(i) &&
                                     iceSprites[static_cast<size_t>(i)].size() > static_cast<size_t>(j) &&
                                     iceSprites[static_cast<size_t>(i)][static_cast<size_t>(j)] != nullptr;
            if (p->marked && !queued.count(p) && !iceBreaking)
                add("the piece of (%d, %d) is marked but neither queued nor breaking its ice", i, j);
            // A landing piece needs both halves: a fall count above zero and an action running on
            // its own node. The count alone could belong to other pieces.
            if (p->landingPending) {
                if (fallWaitCount <= 0) add("the piece of (%d, %d) waits to land, but no refill is falling", i, j);
                if (!p->node() || p->node()->getNumberOfRunningActions() == 0)
                    add("the piece of (%d, %d) waits to land without a running fall", i, j);
            }
        }
    }

    if (idle || m_phase == BoardPhase::GoalBanner) {
        if (passRunning()) add("the board is idle while a pass is running");
        if (fallWaitCount > 0) add("the board is idle while %d pieces fall", fallWaitCount.value());
        if (reshuffleWaitCount > 0) add("the board is idle while a reshuffle runs");
    } else if (myLevelDone && mainGame && myLevelDone->getParent() == mainGame) {
        add("a result dialog is up while the board still plays");
    }
    // The converse of the idle checks: these two phases must have something left to wait for.
    if (m_phase == BoardPhase::Falling && fallWaitCount <= 0) add("the falling phase without a falling piece");
    if (m_phase == BoardPhase::Reshuffling && reshuffleWaitCount <= 0) add("the reshuffling phase without a reshuffle");
    return out;
}

// Folds the size, moves, collected counts and cells into one number, so equal boards give equal
// prints. The phase, wait counts and landingPending stay out, so a pending landing alone does not
// change it. The order of the eat() calls is part of the result; changing it changes the prints.
uint32_t MyTileMap::boardPrint() const {
    uint32_t h = 2166136261u;  // FNV-1a, 32 bits
    auto eat = [&h](int v) {
        // Bytes go in lowest first, whatever the machine's own byte order: 258 is fed as 2, 1, 0,
        // 0, and -1 as four times 255.
        for (int b = 0; b < 4; ++b) {
            h ^= static_cast<uint32_t>(v >> (8 * b)) & 0xffu;
            h *= 16777619u;
        }
    };
    eat(tileWidthNum);
    eat(tileHeightNum);
    eat(MovesNum);
    for (int c : collectedCount) eat(c);
    for (int i = 0; i < tileWidthNum; ++i)
        for (int j = 0; j < tileHeightNum; ++j) {
            const MySpTileBox* cell = cellAt(i, j);
            if (!cell) {
                // A missing cell feeds -1 alone, while an empty one feeds its landform and then
                // -2, which keeps the two apart in the print.
                eat(-1);
                continue;
            }
            eat(cell->landform);
            const MySprite* p = cell->piece;
            if (!p) {
                eat(-2);
                continue;
            }
            for (int v : {p->type, p->cover, p->rot, p->number, static_cast<int>(p->marked), static_cast<int>(p->stolen),
                          static_cast<int>(p->eaten), static_cast<int>(p->trapped)})
                eat(v);
        }
    return h;
}

void MyTileMap::validate(const char* where) const {
    if (!kValidating) return;
    const std::vector<std::string> problems = invariantProblems();
    if (problems.empty()) return;
    std::string report = std::string("board invariant broken (") + where + "):";
    for (const std::string& p : problems) report += "\n  - " + p;
    report += "\n" + drawBoard();
    // With a handler set, the report goes to it and the caller carries on with the board as it is;
    // nothing is logged and the run does not abort.
    if (failureHandler()) {
        failureHandler()(report);
        return;
    }
    // To standard error even while a test captures the log: the run stops here.
    const LogSink captured = setLogSink(nullptr);
    log("%s", report.c_str());
    setLogSink(captured);
    ReplayRecorder::keepForFailure();
    // abort() need not write out buffered stdio output, so the open streams are flushed first;
    // otherwise the end of the report could be lost.
    std::fflush(nullptr);
    std::abort();
}
