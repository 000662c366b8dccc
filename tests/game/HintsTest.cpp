// The possible-move search, the idle hint and the reshuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainGame.h"
#include "MyGoalSchedule.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Random.h"
#include "engine/SpriteFrameCache.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

using Cell = std::pair<int, int>;
using Cells = std::vector<Cell>;

// Tests the search for a possible move, the pulse that shows it, and the reshuffle that follows
// when there is none. The first tests call single steps on bare boards built from rows of text;
// the later ones run the play scene on the host's clock and wait for the board to reach a given
// state. Cells are written as column, then row, with row 0 at the top. Most checks compare an
// inventory of the pieces from before and after a step, and a brute-force search supplies the
// expected answer where the pieces are random.
const char* const kGoals = "[1, 20, 10, 10, 0, 0, 0, 1, 0]";  // kinds 0 and 1, 20 moves
// The tests learn of a reshuffle or a ready-made line by counting these log lines, so they must
// match the game's own text.
const char* const kReshuffleLog = "domerge.......6::...";
const char* const kReadyLineLog = "domerge.......5::...";

// One move only: the 4 at (2,1) down onto (2,2) makes 4 4 4 in row 2.
const std::vector<std::string> kOneMove = {"01234", "23401", "44123", "12340", "34012"};
// The order is that of the walk from the target (2,2): leftwards to (1,2) and (0,2), then the
// moved piece, which still stands in its source cell (2,1).
const Cells kOneMovePulse = {{1, 2}, {0, 2}, {2, 1}};
// Swapping (0,1) up onto (0,0) makes 0 0 0 in the top row.
const std::vector<std::string> kTopRow = {"10023", "02341", "23412", "34123", "41234"};
// Never a line, however the pieces are arranged: no kind appears three times.
const std::vector<std::string> kHopeless = {"001", "122", "334"};

// Keeps the order of the boxes, which the pulse tests compare as well. A null box becomes (-1, -1)
// and so fails a comparison instead of crashing.
Cells cellsOf(const std::vector<MySpTileBox*>& boxes) {
    Cells out;
    for (const MySpTileBox* b : boxes) out.emplace_back(b ? b->column : -1, b ? b->row : -1);
    return out;
}

Cell cellOf(const MySpTileBox* b) { return b ? Cell(b->column, b->row) : Cell(-1, -1); }

// Neither blocked nor trapped, not frozen, not a barrier: what a swap or a reshuffle may move.
bool freePiece(const MySprite* p) {
    // The type alone is not enough: a piece frozen by its cover keeps its kind from 0 to 4, so
    // both covers are checked too.
    return p && p->type >= 0 && p->type <= 4 && p->cover != kMySpCoverFrozen && p->cover != kMySpCoverBarrier;
}

// Cells whose piece carries the hint flag, or runs an action under any cell's hint tag.
Cells pulsingCells(const MyTileMap& b) {
    Cells out;
    for (int j = 0; j < tileHeightNum; ++j)
        for (int i = 0; i < tileWidthNum; ++i) {
            const MySpTileBox* c = b.cellAt(i, j);
            if (!c || !c->piece) continue;
            bool pulsing = c->piece->hinting;
            // A reshuffle carries a piece to another cell while its action keeps the tag of the
            // cell it began in. Looking under the present cell's tag alone would miss such a
            // pulse, so the tags of all cells are tried.
            for (int a = 0; a < tileWidthNum && !pulsing; ++a)
                for (int d = 0; d < tileHeightNum && !pulsing; ++d)
                    pulsing = c->piece->node() && c->piece->node()->getActionByTag(MyTileMap::hintActionTag(a, d));
            if (pulsing) out.emplace_back(i, j);
        }
    // The cells come out row by row from the top, and left to right within a row; expected lists
    // must be sorted the same way.
    return out;
}

// The movable pieces' kinds, and where each fixed piece sits.
struct Inventory {
    // A multiset, because the number of pieces of each kind counts, not just which kinds there
    // are.
    std::multiset<int> freeKinds;
    std::set<const MySprite*> freePieces;
    std::map<Cell, const MySprite*> fixed;
    // Free pieces are compared without their cells and fixed ones with them. Two inventories are
    // therefore equal after a correct reshuffle, but not after a piece was cleared, replaced or
    // changed in kind.
    bool operator==(const Inventory& o) const {
        return freeKinds == o.freeKinds && freePieces == o.freePieces && fixed == o.fixed;
    }
};

Inventory inventory(const MyTileMap& b) {
    Inventory inv;
    for (int j = 0; j < tileHeightNum; ++j)
        for (int i = 0; i < tileWidthNum; ++i) {
            const MySpTileBox* c = b.cellAt(i, j);
            if (!c || !c->piece) continue;
            if (freePiece(c->piece)) {
                inv.freeKinds.insert(c->piece->type);
                inv.freePieces.insert(c->piece);
            } else {
                // Whatever freePiece turns down lands here, holes that are held as pieces
                // included, so a hole that moved would show as well.
                inv.fixed[{i, j}] = c->piece;
            }
        }
    return inv;
}

// Brute force: is there a swap of two neighbouring movable pieces after which a line runs
// through one of the two cells?
bool anyMove(MyTileMap& b) {
    auto movable = [&b](int i, int j) {
        const MySpTileBox* c = b.cellAt(i, j);
        return c && c->piece && c->piece->type != 5 && c->piece->type != 7 && c->piece->cover != kMySpCoverFrozen;
    };
    for (int j = 0; j < tileHeightNum; ++j)
        for (int i = 0; i < tileWidthNum; ++i)
            for (const Cell& d : {Cell(1, 0), Cell(0, 1)}) {
                // Trying the right and the lower neighbour is enough, because a swap is the same
                // from either side: (2,1) with (2,2) is met from (2,1) and need not be tried again
                // from (2,2).
                const int ni = i + d.first, nj = j + d.second;
                if (ni >= tileWidthNum || nj >= tileHeightNum || !movable(i, j) || !movable(ni, nj)) continue;
                MySprite* p = b.cellAt(i, j)->piece;
                MySprite* q = b.cellAt(ni, nj)->piece;
                // Only the kinds change places, not the pieces, and they are changed back before
                // the result is looked at. The board is thus left as it was on both ways out.
                std::swap(p->type, q->type);
                // Both cells are asked, since the line may run through either end of the swap.
                const bool line = b.could_MergeOrnot(i, j) || b.could_MergeOrnot(ni, nj);
                std::swap(p->type, q->type);
                if (line) return true;
            }
    return false;
}

// Builds the names of a run of frames. With k = 2 and a count of 3, "prompt%d_%d.png" gives
// prompt2_0.png, prompt2_1.png and prompt2_2.png. A negative k means that the format has a place
// for the frame number only.
std::vector<std::string> frameNames(const char* format, int k, int count) {
    std::vector<std::string> names;
    char name[40];
    for (int f = 0; f < count; ++f) {
        if (k >= 0) {
            std::snprintf(name, sizeof name, format, k, f);
        } else {
            std::snprintf(name, sizeof name, format, f);
        }
        names.emplace_back(name);
    }
    return names;
}

// ---- the move search on bare boards -------------------------------------------------------

class MoveSearchTest : public test::GameTest {};

struct SearchCase {
    const char* name;
    std::vector<std::string> rows;
    Cells blocked;  // pieces a creature has taken over (type 5, no cover)
    bool found;
    // Compared only when found is true. Equal source and target mean a line that is already there.
    Cell source, target;
};

TEST_F(MoveSearchTest, FindsTheFirstMoveInScanOrderAndNeverMovesFixedPieces) {
    // The source is the piece that ends up in the line. In 0 0 1 0 the swap of (2,0) and (3,0) is
    // reported from (3,0), because the 0 landing on (2,0) makes 0 0 0 while the 1 going the other
    // way makes nothing.
    const std::vector<SearchCase> cases = {
        {"no kind twice in a line", {"012", "120", "201"}, {}, false, {}, {}},
        {"only the far side makes the line", {"0010"}, {}, true, {3, 0}, {2, 0}},
        {"a frozen piece completes the line", {"0a10"}, {}, true, {3, 0}, {2, 0}},
        {"a frozen piece cannot be moved", {"001a"}, {}, false, {}, {}},
        {"a trapped piece cannot be moved", {"001T"}, {}, false, {}, {}},
        {"a hole cannot be moved", {"00#0"}, {}, false, {}, {}},
        {"a taken-over piece cannot be moved", {"0010"}, {{2, 0}}, false, {}, {}},
        {"a run of trapped pieces is no line to the search", {"TTT", "012"}, {}, false, {}, {}},
        {"nor is a run of frozen ones", {"aaa", "012"}, {}, false, {}, {}},
        {"a column", {"0", "0", "1", "0"}, {}, true, {0, 3}, {0, 2}},
        {"the bottom row is searched first", {"0010", "1101"}, {}, true, {2, 1}, {2, 0}},
        {"left before right", {"0010100"}, {}, true, {3, 0}, {2, 0}},
        {"below before above", {"0", "0", "1", "0", "1", "0", "0"}, {}, true, {0, 3}, {0, 4}},
        {"one move on a full board", kOneMove, {}, true, {2, 1}, {2, 2}},
        {"a ready-made line is its own hint", {"000"}, {}, true, {0, 0}, {0, 0}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextBoard t(c.rows);
        MyTileMap& b = t.board;
        for (const Cell& x : c.blocked) b.cellAt(x.first, x.second)->piece->type = kMySpTypeBlocked;
        const Inventory before = inventory(b);
        std::vector<int> types;
        // An inventory does not say where a free piece stands, so the kinds are also noted cell by
        // cell; two pieces left swapped would otherwise go unseen.
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) types.push_back(b.cellAt(i, j)->piece->type);

        const int found = b.checkMergeOrNotInTileMap();
        EXPECT_EQ(found != 0, c.found);
        if (c.found) {
            EXPECT_EQ(cellOf(b.hintSourceBox), c.source);
            EXPECT_EQ(cellOf(b.hintTargetBox), c.target);
        }
        EXPECT_EQ(b.judgeCouldRandomRankOrNot(), c.found ? 0 : 1) << "the check at rest asks for a reshuffle";
        // Read after both the search and the check at rest, so neither may leave a tried kind
        // behind.
        std::vector<int> after;
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) after.push_back(b.cellAt(i, j)->piece->type);
        EXPECT_EQ(after, types) << "the search only tries kinds, it leaves them where they were";
        EXPECT_TRUE(inventory(b) == before);
    }
}

// Compares the search with anyMove on up to 400 random boards of four by four, and then tries out
// the move that was found.
TEST_F(MoveSearchTest, AgreesWithTryingEverySwapOnRandomBoards) {
    Random& random = Random::instance();
    int withMove = 0, without = 0;
    for (int n = 0; n < 400; ++n) {
        std::vector<std::string> rows(4, std::string(4, '0'));
        for (std::string& r : rows)
            for (char& ch : r) {
                // Of the 24 values, 0 to 15 give a plain piece of kinds 0 to 3, 16 to 18 a frozen
                // one ('a', 'b' or 'c'), 19 and 20 a trapped one, and 21 to 23 a hole. For
                // example, 17 leaves 1 over 4 and gives 'b'.
                const uint32_t v = random.random32() % 24;
                ch = v < 16 ? static_cast<char>('0' + v % 4) : v < 19 ? static_cast<char>('a' + v % 4)
                                                             : v < 21 ? 'T'
                                                                      : '#';
            }
        test::TextBoard t(rows);
        MyTileMap& b = t.board;
        if (b.judgeRowOrLine_canMerge()) continue;  // a ready-made line starts clearing: not this test
        const bool expected = anyMove(b);
        // The rows are printed on failure, so that the board can be written down as a case of its
        // own.
        ASSERT_EQ(b.checkMergeOrNotInTileMap() != 0, expected) << rows[0] << "/" << rows[1] << "/" << rows[2] << "/"
                                                                << rows[3];
        (expected ? withMove : without)++;
        if (!expected) continue;
        // The pair found is a real move between two neighbouring movable pieces.
        MySpTileBox* s = b.hintSourceBox;
        MySpTileBox* g = b.hintTargetBox;
        // An assertion that stops the test, because the lines below read through both pointers.
        ASSERT_TRUE(s && g);
        // A distance of exactly 1 means side by side in a row or column. It also rules out source
        // and target being the same cell, the answer for a ready-made line, which was skipped
        // above.
        EXPECT_EQ(std::abs(s->column - g->column) + std::abs(s->row - g->row), 1);
        for (const MySpTileBox* x : {s, g}) {
            EXPECT_TRUE(freePiece(x->piece));
            EXPECT_NE(x->piece->type, kMySpTypeTrapped);
        }
        // Plays the move with the kinds alone. The line has to run through the target, not just
        // anywhere, and the second swap puts the kinds back.
        std::swap(s->piece->type, g->piece->type);
        EXPECT_TRUE(b.could_MergeOrnot(g->column, g->row));
        std::swap(s->piece->type, g->piece->type);
    }
    // Guards the test itself: if the random boards nearly all had a move, or nearly all had none,
    // one of the two answers would hardly have been compared.
    EXPECT_GT(withMove, 20);
    EXPECT_GT(without, 20);
}

// ---- which pieces pulse -------------------------------------------------------------------

class HintHighlightTest : public test::GameTest {};

TEST_F(HintHighlightTest, PulsesTheLineTheMoveWouldMakeAndTheMovedPiece) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Cells pulse;  // in the order the walks reach them
    };
    // In 0 0 1 0 0 the target is (2,0), and the walks look at the pieces where they stand now.
    // They collect (1,0) and (0,0) on one side, (3,0) and (4,0) on the other, so four pieces pulse
    // although the swap itself lines up three.
    const std::vector<Case> cases = {
        {"a row", kOneMove, kOneMovePulse},
        {"a row and a column at once; the moved piece pulses once",
         {"12034", "34012", "00123", "23041", "41230"},
         {{1, 2}, {0, 2}, {2, 3}, {2, 1}, {2, 0}}},
        {"the walk passes the moved piece and runs on", {"00100"}, {{1, 0}, {0, 0}, {3, 0}, {4, 0}}},
        {"a frozen piece is a member of the line", {"0a10"}, {{1, 0}, {0, 0}, {3, 0}}},
        {"a column", {"0", "0", "1", "0", "1", "0", "0"}, {{0, 3}, {0, 5}, {0, 6}}},
        {"a ready-made line", {"01234", "23401", "40123", "12340", "00012"}, {{1, 4}, {2, 4}, {0, 4}}},
    };
    // The number of moves is a global that starting a level sets; no level is started for a bare
    // board, so it is set by hand.
    MovesNum = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextBoard t(c.rows);
        MyTileMap& b = t.board;
        b.reminderAniamtion();
        EXPECT_EQ(b.hintShown, 1);
        EXPECT_EQ(cellsOf(b.hintBoxes), c.pulse);
        // pulsingCells answers row by row, the case in walk order. Sorted by row and then column,
        // the pulse of the first case becomes (2,1), (0,2), (1,2).
        Cells expected = c.pulse;
        std::sort(expected.begin(), expected.end(), [](const Cell& x, const Cell& y) {
            return std::make_pair(x.second, x.first) < std::make_pair(y.second, y.first);
        });
        // Equality also shows that no other piece on the board pulses.
        EXPECT_EQ(pulsingCells(b), expected);
        // Stricter than pulsingCells, which accepts the tag of any cell: here each action must
        // carry the tag of the cell it stands in.
        for (const Cell& x : c.pulse)
            EXPECT_TRUE(b.cellAt(x.first, x.second)->piece->node()->getActionByTag(
                MyTileMap::hintActionTag(x.first, x.second)))
                << x.first << "," << x.second;
        b.stopMySpReminderAnimation();
        EXPECT_EQ(b.hintShown, 0);
        EXPECT_TRUE(b.hintBoxes.empty());
        EXPECT_TRUE(pulsingCells(b).empty());
    }
}

TEST_F(HintHighlightTest, ShownHintOrInactiveLevelDoNothing) {
    for (const bool shown : {false, true})
        for (const bool active : {true, false}) {
            SCOPED_TRACE(std::string(shown ? "shown" : "not shown") + (active ? ", active" : ", inactive"));
            test::TextBoard t(kOneMove);
            t.board.hintShown = shown;
            t.board.levelActive = active;
            t.board.reminderAniamtion();
            EXPECT_EQ(!t.board.hintBoxes.empty(), !shown && active);
            // Three of the four combinations end with 1: a hint already shown is left as it is,
            // and an active level shows a new one. Only an inactive level without a hint stays at
            // 0.
            EXPECT_EQ(t.board.hintShown, shown || active ? 1 : 0);
        }
}

// ---- the reshuffle's permutation on bare boards ---------------------------------------------

class PermutationTest : public test::GameTest {};

// Pieces that a clearing pass has marked count as free by kind and cover, yet must not move. The
// test therefore takes them out of both inventories and checks their cells one by one.
TEST_F(PermutationTest, KeepsTheKindsOfTheFreePiecesAndLeavesEveryOtherPieceInPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Cells blocked, marked;
        bool someMove;  // enough free pieces that ten passes surely move one
    };
    const std::vector<Case> cases = {
        {"a full board", kOneMove, {}, {}, true},
        {"frozen, trapped and holes", {"0a1T2", "#3b40", "1T#c2", "40123"}, {}, {}, true},
        {"taken-over pieces", {"01234", "12340", "23401"}, {{0, 0}, {4, 2}, {2, 1}}, {}, true},
        {"pieces a pass has taken", {"01234", "12340", "23401"}, {}, {{1, 1}, {2, 1}, {3, 1}}, true},
        {"a single free piece", {"a#", "T2"}, {}, {}, false},
        {"nothing free", {"ab", "#T"}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextBoard t(c.rows);
        MyTileMap& b = t.board;
        for (const Cell& x : c.blocked) b.cellAt(x.first, x.second)->piece->type = kMySpTypeBlocked;
        std::map<Cell, const MySprite*> stay;
        for (const Cell& x : c.marked) {
            b.cellAt(x.first, x.second)->piece->marked = 1;
            stay[x] = b.cellAt(x.first, x.second)->piece;
        }
        // Notes which piece stands in which cell, so that the pieces that changed cells can be
        // counted afterwards.
        std::map<Cell, const MySprite*> before;
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) before[{i, j}] = b.cellAt(i, j)->piece;
        Inventory inv = inventory(b);
        for (const auto& s : stay) {
            inv.freePieces.erase(s.second);
            // Erasing by iterator removes one piece's kind; erasing by value would drop every
            // piece of that kind from the multiset.
            inv.freeKinds.erase(inv.freeKinds.find(s.second->type));
        }

        b.anewArrangeAllValidMySpTileBoxInTileMap();

        Inventory now = inventory(b);
        for (const auto& s : stay) {
            EXPECT_EQ(b.cellAt(s.first.first, s.first.second)->piece, s.second) << "a taken piece keeps its cell";
            now.freePieces.erase(s.second);
            now.freeKinds.erase(now.freeKinds.find(s.second->type));
        }
        EXPECT_TRUE(now == inv) << "the same free pieces, and every fixed piece where it was";
        int moved = 0, flying = 0;
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) {
                const MySprite* p = b.cellAt(i, j)->piece;
                moved += p != before[{i, j}];
                // A flight is told by a running action, not by a new cell, because a free piece
                // that draws its own cell again still flies.
                const bool flies = p->node()->getNumberOfRunningActions() > 0;
                EXPECT_EQ(flies, freePiece(p) && !p->marked) << i << "," << j << ": only free pieces fly";
                flying += flies;
            }
        // A single free piece has nowhere else to go, so for the last two cases not one cell may
        // have changed.
        EXPECT_EQ(moved > 0, c.someMove);
        EXPECT_EQ(static_cast<size_t>(flying), inv.freePieces.size());
    }
}

// ---- in the play scene ---------------------------------------------------------------------

class HintPlayTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        PlayerState::writeInt("cornNumName", 500);
        PlayerState::writeInt("heartNumName", 5);
    }
    // Five kinds with 17 frames each, from prompt0_0.png to prompt4_16.png. A test that leaves
    // this out runs the pulse without its art.
    void hintArt() {
        std::vector<std::string> frames;
        for (int k = 0; k < 5; ++k) {
            const auto run = frameNames("prompt%d_%d.png", k, 17);
            frames.insert(frames.end(), run.begin(), run.end());
        }
        writeSheet("MySpRamAnimate.plist", "MySpRamAnimate.pvr.ccz", frames);
    }
    void reshuffleArt() {
        // The three zeros belong to the name and are not padding: frame 9 is random2_0009.png and
        // frame 10 is random2_00010.png.
        writeSheet("prop3RandomEffect.plist", "prop3RandomEffect.pvr.ccz", frameNames("random2_000%d.png", -1, 21));
    }
    MyLevelDone* dialog() const { return MyLevelDone::sharedMyLevelDone(); }
    // The dialog is one shared object that can keep its children while it is off the scene, so it
    // counts as shown only with both a parent and the child for buying moves.
    bool outOfMovesShown() const { return dialog()->getParent() && dialog()->getChildByTag(MyLevelDone::kBuyMovesTag); }
    // Finds the running effect by the start of its frame's name, as the number behind it changes
    // while it plays. Null means that the effect is over or had no art.
    Sprite* reshuffleEffect() const {
        for (Node* n : board()->tileMap->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getDisplayName().rfind("random2_", 0) == 0) return s;
        return nullptr;
    }
    // No pass, fall or reshuffle running, and no line waiting.
    bool atRest() const {
        // A line on the board counts as unrest even when nothing moves yet, since a further pass
        // will clear it.
        return board()->fallWaitCount <= 0 && queued() == 0 && !board()->judgeRowOrLine_canMerge() &&
               !reshuffleEffect() && board()->tileMap->getNumberOfRunningActions() == 0 && everyPieceAtHome();
    }
    // Positions are compared exactly, so a piece a fraction off its centre is still on its way.
    // Cells without a piece are passed over.
    bool everyPieceAtHome() const {
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i) {
                const MySpTileBox* c = board()->cellAt(i, j);
                if (c->piece && c->piece->node()->getPosition() != c->centre) return false;
            }
        return true;
    }
};

TEST_F(HintPlayTest, HintComesSixToSevenSecondsAfterTheBoardCameToRest) {
    hintArt();
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    setPieces(kTopRow);
    // Makes and clears 0 0 0 in the top row, so that the idle time is measured from a known moment
    // of rest.
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);  // at rest: the idle time starts again
    // The refill brought random pieces, so the board with one known move is laid only after it.
    setPieces(kOneMove);
    host.advance(5.9);
    EXPECT_TRUE(board()->hintBoxes.empty());
    EXPECT_TRUE(pulsingCells(*board()).empty());
    // 5.9 s and 1.15 s make 7.05 s: no hint may show before six seconds, and one must have come
    // just after seven.
    host.advance(1.15);
    EXPECT_EQ(cellsOf(board()->hintBoxes), kOneMovePulse);
}

TEST_F(HintPlayTest, NoHintWhileTheLevelIsOver) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "level running" : "level over");
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces(kOneMove);
        board()->levelActive = active;
        // Longer than the seven seconds a hint can take, so an empty list means that it was held
        // back and not merely late.
        host.advance(8.0);
        EXPECT_EQ(cellsOf(board()->hintBoxes), active ? kOneMovePulse : Cells{});
    }
}

TEST_F(HintPlayTest, PulseIsAQuarterSecondOfFramesThenAPauseForEver) {
    // The run without art comes first, because the sheet stays in the assets once it has been
    // written.
    for (const bool art : {false, true}) {
        SCOPED_TRACE(art ? "with art" : "without art");
        if (art) hintArt();
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces(kOneMove);
        Sprite* node = board()->cellAt(2, 1)->piece->node();
        board()->MySpReminderAniamtion(2, 1);
        EXPECT_TRUE(board()->cellAt(2, 1)->piece->hinting);
        // The tag of cell (2,1) is 62 + 41 = 103. It is written out instead of calling
        // hintActionTag, so that a change to the formula is noticed.
        ASSERT_NE(node->getActionByTag(2 * 31 + 1 * 41), nullptr);
        const std::string base = "MySprite4_0.png";
        // Without art the piece shows its usual frame during the pulse as well, so the name cannot
        // tell pulse from pause and the action above is the proof.
        const std::string pulse = art ? "prompt4_" : base;
        // The three looks fall 0.12 s, 0.42 s and 1.62 s after the start: inside the first pulse,
        // in the pause, and inside a later pulse.
        host.advance(0.12);
        EXPECT_EQ(node->getDisplayName().rfind(pulse, 0), 0u) << node->getDisplayName();
        host.advance(0.3);
        EXPECT_EQ(node->getDisplayName(), base) << "the frame before the pulse is back during the pause";
        host.advance(1.2);
        EXPECT_EQ(node->getDisplayName().rfind(pulse, 0), 0u) << "and the pulse comes again";
        board()->MySpReminderAniamtion(2, 1);
        EXPECT_EQ(board()->hintBoxes.size(), 1u) << "a pulsing piece is not started twice";
        board()->stopMySpReminderAnimation();
        EXPECT_EQ(node->getActionByTag(2 * 31 + 1 * 41), nullptr);
        // The stop comes in the middle of a pulse, so it has to put the usual frame back itself.
        EXPECT_EQ(node->getDisplayName(), base);
        EXPECT_FALSE(board()->cellAt(2, 1)->piece->hinting);
    }
}

TEST_F(HintPlayTest, AValidSwapStopsEveryPulseAnUndoneSwapDoesNot) {
    struct Case {
        const char* name;
        Cell from, to;
        bool stops;
    };
    // The second swap turns the top row from 0 1 2 3 4 into 1 0 2 3 4, which makes no line, so the
    // pieces go back and the hint stays.
    const std::vector<Case> cases = {
        {"the move shown", {2, 1}, {2, 2}, true},
        {"a swap that makes no line", {0, 0}, {1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces(kOneMove);
        host.advance(4.5);
        ASSERT_EQ(cellsOf(board()->hintBoxes), kOneMovePulse);
        swap(c.from.first, c.from.second, c.to.first, c.to.second);
        // Two frames are too few for the line to be cleared: the pulses must end as the swap is
        // accepted, not with the pieces that vanish.
        host.step(2);
        if (c.stops) {
            EXPECT_TRUE(pulsingCells(*board()).empty()) << "the moved piece too, in the cell it went to";
            EXPECT_TRUE(board()->hintBoxes.empty());
            EXPECT_EQ(board()->hintShown, 0);
        } else {
            EXPECT_EQ(cellsOf(board()->hintBoxes), kOneMovePulse);
            EXPECT_EQ(pulsingCells(*board()).size(), 3u);
        }
    }
}

TEST_F(HintPlayTest, StoppingAfterAReshuffleReachesThePiecesThatMoved) {
    // The order a booster uses: reshuffle first, then stop the hint.
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    setPieces(kOneMove);
    host.advance(4.5);
    ASSERT_EQ(cellsOf(board()->hintBoxes), kOneMovePulse);
    board()->prop3_resetMySpOnTile();
    board()->stopMySpReminderAnimation();
    // pulsingCells looks under every cell's tag, so a pulse that travelled with its piece to
    // another cell would be found here.
    EXPECT_TRUE(pulsingCells(*board()).empty());
}

TEST_F(HintPlayTest, AReadyMadeLineIsClearedByTheHintAndItsPiecesPulse) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    const std::vector<std::string> rows = {"01234", "23401", "40123", "12340", "00012"};
    setPieces(rows);
    std::vector<const MySprite*> line;
    // The pieces themselves are remembered, not their kinds, since the refill may drop the same
    // kinds into these cells.
    for (int i = 0; i < 3; ++i) line.push_back(board()->cellAt(i, 4)->piece);
    test::LogCapture logs;
    ASSERT_TRUE(runUntil([&] { return board()->hintShown != 0; }, 5.0));
    EXPECT_EQ(logs.count(kReadyLineLog), 1u);
    // For a ready-made line source and target are the same cell, and the walk lists it last.
    EXPECT_EQ(board()->hintSourceBox, board()->cellAt(0, 4));
    EXPECT_EQ(board()->hintTargetBox, board()->cellAt(0, 4));
    EXPECT_EQ(cellsOf(board()->hintBoxes), (Cells{{1, 4}, {2, 4}, {0, 4}}));
    host.advance(2.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(board()->cellAt(i, 4)->piece, line[static_cast<size_t>(i)]) << "cleared and refilled";
}

TEST_F(HintPlayTest, ReshuffleFliesThroughTheCentreAndEndsWithTheEffect) {
    // The flight and its end must keep the same times whether or not the effect has a picture. The
    // run without art goes first, as the sheet remains afterwards.
    for (const bool art : {false, true}) {
        SCOPED_TRACE(art ? "with the effect's art" : "without it");
        if (art) reshuffleArt();
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces(kOneMove);
        const Inventory before = inventory(*board());
        const Vec2 centre = board()->reshuffleCentre();
        EXPECT_EQ(centre, board()->cellAt(2, 2)->centre + Vec2(-36, 36));
        board()->prop3_resetMySpOnTile();
        // True straight after the call: the pieces are given their new cells at once, and only
        // their sprites are still to fly there.
        EXPECT_TRUE(inventory(*board()) == before);
        Sprite* effect = reshuffleEffect();
        EXPECT_EQ(effect != nullptr, art);
        if (effect) {
            EXPECT_EQ(effect->getPosition(), centre);
            EXPECT_FLOAT_EQ(effect->getScaleX(), 2.0f);
            EXPECT_EQ(effect->getLocalZOrder(), 32);
        }
        // At 0.6 s all 25 pieces are gathered on the one point, before they spread out to their
        // new cells.
        host.advance(0.6);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) EXPECT_EQ(board()->cellAt(i, j)->piece->node()->getPosition(), centre);
        host.advance(0.75);
        EXPECT_TRUE(everyPieceAtHome()) << "each piece lands on its new cell";
        EXPECT_EQ(reshuffleEffect() != nullptr, art) << "the effect still runs at 1.35 s";
        Node* pushed = board()->cellAt(4, 0)->piece->node();
        // Pushes one landed piece off its cell. If it is home again 0.1 s later, the end of the
        // reshuffle put it there, because its flight was already over.
        pushed->setPosition(pushed->getPosition() + Vec2(30, -20));
        host.advance(0.1);
        EXPECT_TRUE(everyPieceAtHome()) << "the end of the effect puts every piece on its cell";
        EXPECT_EQ(reshuffleEffect(), nullptr);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->hasSpriteFrame("random2_0000.png")) << "its frames are let go";
        host.advance(0.2);  // the pass the reshuffle's end starts looks for lines after 0.1 s
        EXPECT_EQ(board()->tileMap->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(HintPlayTest, LinesTheReshuffleMadeAreClearedWhenItEnds) {
    for (const bool art : {false, true}) {
        SCOPED_TRACE(art ? "with the effect's art" : "without it");
        if (art) reshuffleArt();
        // Seven of one kind on nine cells: every arrangement holds a line.
        play({"...", "...", "..."}, kGoals);
        // The two 1s can spoil two of the three rows at most, so one row is 0 0 0 whatever the
        // order.
        setPieces({"010", "100", "000"});
        const Inventory before = inventory(*board());
        board()->prop3_resetMySpOnTile();
        // The line exists as soon as the cells are dealt out; the checks below show that its
        // clearing waits for the flight to end.
        ASSERT_TRUE(board()->judgeRowOrLine_canMerge());
        host.advance(1.35);
        EXPECT_TRUE(inventory(*board()) == before) << "nothing is cleared while the pieces fly";
        host.advance(0.3);
        EXPECT_FALSE(inventory(*board()).freePieces == before.freePieces) << "the lines go as the effect ends";
        ASSERT_TRUE(runUntil([&] { return atRest(); }, 30.0));
        for (const std::string& row : kinds()) EXPECT_EQ(row.find('.'), std::string::npos) << "every cell refilled";
    }
}

TEST_F(HintPlayTest, ReshuffleDuringAClearingLeavesTheTakenPiecesWhereThePassExpectsThem) {
    play({".....", ".....", ".....", ".....", "....."}, kGoals);
    setPieces(kTopRow);
    swap(0, 1, 0, 0);
    // Stops while the three pieces of the top row are queued for removal but still in their cells.
    ASSERT_TRUE(runUntil([&] { return queued() == 3; }, 1.0));
    std::vector<std::pair<MySpTileBox*, MySprite*>> taken;
    // The two arrays run side by side: entry n of list k in one is the box, in the other the piece
    // taken from it.
    for (int k = 0; k < 6; ++k)
        for (size_t n = 0; n < board()->removeBoxArr[k].size(); ++n)
            taken.emplace_back(board()->removeBoxArr[k][n], board()->removeSpArr[k][n]);
    board()->prop3_resetMySpOnTile();
    // The pass goes on working with these pairs, so a reshuffle that moved a taken piece would
    // have the wrong one removed.
    for (const auto& t : taken) EXPECT_EQ(t.first->piece, t.second);
    ASSERT_TRUE(runUntil([&] { return atRest(); }, 30.0));
    std::set<const MySprite*> seen;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const MySprite* p = board()->cellAt(i, j)->piece;
            ASSERT_NE(p, nullptr);
            // The insertion fails when the piece has already been met, which is how one piece held
            // by two cells is found.
            EXPECT_TRUE(seen.insert(p).second) << "a piece in two cells";
            EXPECT_EQ(p->node()->getParent(), board()->tileMap);
            EXPECT_EQ(p->node()->getPosition(), board()->cellAt(i, j)->centre);
        }
}

TEST_F(HintPlayTest, BoardWithoutAMoveAtRestIsReshuffledAtOnce) {
    // Top row 0 0 1 over two frozen pieces and a 0: the 0 moves up and the top row goes.
    // After the refill only the new top row and the 1 below it can move, which seldom
    // leaves a move.
    reshuffleArt();
    int reshuffled = 0;
    // A single refill may well leave a move, so eight seeds are tried; seeding makes each of them
    // repeatable.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random::instance().seed(seed);
        play({"...", "..."}, kGoals, test::tileObjects(2, {{0, 1, 8}, {1, 1, 8}}, 2));
        setPieces({"001", "120"});
        for (int i = 0; i < 2; ++i) board()->cellAt(i, 1)->piece->cover = kMySpCoverFrozen;
        swap(2, 1, 2, 0);
        // Stops as soon as the fall is under way, to judge the new board before the check at rest
        // acts on it.
        ASSERT_TRUE(runUntil([&] { return board()->fallWaitCount > 0; }, 2.0));
        // The refill has put its pieces in their cells; they are still falling.
        if (board()->judgeRowOrLine_canMerge()) continue;  // another pass comes; not this case
        // The kinds are settled while the pieces still fall, so the outcome can be worked out now
        // and compared once they have landed.
        const bool move = anyMove(*board());
        const Inventory before = inventory(*board());
        // Ends with either outcome: the player gets the board back, or the effect of a reshuffle
        // appears.
        ASSERT_TRUE(runUntil([&] { return inputOn() || reshuffleEffect() != nullptr; }, 10.0));
        EXPECT_EQ(reshuffleEffect() != nullptr, !move);
        EXPECT_EQ(board()->hintShown, move ? 0 : 1);
        EXPECT_TRUE(inventory(*board()) == before) << "the frozen pieces stay, the free ones keep their kinds";
        // A line the reshuffle made is cleared before the player gets the board back.
        ASSERT_GE(untilInput(), 0);
        EXPECT_FALSE(board()->judgeRowOrLine_canMerge());
        reshuffled += !move;
    }
    // At least one seed must have led to a reshuffle, or the case in the test's name was not seen.
    EXPECT_GT(reshuffled, 0);
}

TEST_F(HintPlayTest, FourthIdleCheckWithoutAMoveEndsTheLevel) {
    play({"...", "...", "..."}, kGoals);
    setPieces(kHopeless);
    const Inventory start = inventory(*board());
    test::LogCapture logs;
    std::vector<int> counts;
    // Goes on second by second until the dialog comes, for 40 seconds at most. A log count that
    // rose during a second marks a reshuffle, and the board's own counter is read right after it.
    for (int second = 0; second < 40 && !outOfMovesShown(); ++second) {
        const size_t before = logs.count(kReshuffleLog);
        host.advance(1.0);
        if (logs.count(kReshuffleLog) == before) continue;
        counts.push_back(board()->noMoveCount);
        // No kind appears three times, so no order of the pieces makes a line and each reshuffle
        // must leave all nine in play.
        EXPECT_TRUE(inventory(*board()) == start) << "after reshuffle " << counts.size();
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(outOfMovesShown());
    EXPECT_EQ(board()->noMoveCount, 0) << "the end starts the count again";
    EXPECT_FALSE(board()->levelActive);
    EXPECT_EQ(MovesNum, 20);
    host.advance(15.0);
    EXPECT_EQ(logs.count(kReshuffleLog), 4u) << "no more checks once the level is over";
}

// After the fourth reshuffle in a row the board it made decides, once it has come to rest:
// with a move on it (and moves in hand) play goes on, without one the level ends.
TEST_F(HintPlayTest, TheFourthReshuffleEndsTheLevelOnlyWhenItsBoardHasNoMoveEither) {
    // No move and no line; every kind five times, so that a reshuffle mostly makes a move.
    const std::vector<std::string> noMove = {"01234", "23401", "40123", "12340", "34012"};
    int playedOn = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random::instance().seed(seed);
        play({".....", ".....", ".....", ".....", "....."}, kGoals);
        setPieces(noMove);
        ASSERT_FALSE(anyMove(*board()));
        // Saves waiting through three rounds: the next idle check makes the fourth reshuffle, the
        // one whose board decides.
        board()->noMoveCount = 3;  // three reshuffles in a row have found nothing
        test::LogCapture logs;
        // Eight seconds leave room for the idle time to run out and the check to log its
        // reshuffle.
        ASSERT_TRUE(runUntil([&] { return logs.count(kReshuffleLog) == 1; }, 8.0));
        EXPECT_FALSE(outOfMovesShown()) << "not before the reshuffled board has come to rest";
        ASSERT_TRUE(runUntil([&] { return board()->atRest(); }, 30.0));
        const bool move = anyMove(*board());
        EXPECT_EQ(outOfMovesShown(), !move);
        EXPECT_EQ(board()->levelActive, move);
        EXPECT_EQ(MovesNum, 20);
        // Counts the seeds where play went on, so that the test can show at its end that this
        // branch was reached.
        playedOn += move;
        // The dialog is shared between the rounds. Left on the scene, or with its old children, it
        // would make the next seed look like a level that has ended.
        MyLevelDone* d = dialog();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
    }
    EXPECT_GT(playedOn, 0) << "no reshuffle made a move: the case is not shown";
}

TEST_F(HintPlayTest, ASpentMoveStartsTheCountAgain) {
    play({"...", "...", "..."}, kGoals);
    setPieces(kHopeless);
    test::LogCapture logs;
    ASSERT_TRUE(runUntil([&] { return logs.count(kReshuffleLog) == 2; }, 20.0));
    EXPECT_EQ(board()->noMoveCount, 2);
    host.advance(1.5);  // the reshuffle is over
    // The 1 moves down: 0 0 0 in the top row.
    setPieces({"010", "203", "344"});
    // The 1 at (1,0) and the 0 below it change places, and the top row becomes 0 0 0, a valid move
    // that is paid for.
    swap(1, 0, 1, 1);
    ASSERT_TRUE(runUntil([&] { return MovesNum == 19; }, 1.0));
    // Read as soon as the moves drop from 20 to 19: spending the move is what sets the count from
    // 2 back to 0.
    EXPECT_EQ(board()->noMoveCount, 0);
}

TEST_F(HintPlayTest, WithoutMovesLeftTheCheckEndsTheLevelWithoutReshuffling) {
    struct Case {
        int moves;
        bool dialogBefore;  // the out-of-moves dialog is already up
        bool ends;
    };
    // Exactly 0 moves ends the level, and only if the dialog is not up yet. With -1 the check
    // neither reshuffles nor ends anything.
    for (const Case c : {Case{0, false, true}, Case{0, true, false}, Case{-1, false, false}}) {
        SCOPED_TRACE("moves " + std::to_string(c.moves) + (c.dialogBefore ? ", dialog up" : ""));
        play({"...", "...", "..."}, kGoals);
        setPieces(kHopeless);
        MovesNum = c.moves;
        if (c.dialogBefore) {
            board()->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
            ASSERT_TRUE(outOfMovesShown());
            EXPECT_TRUE(board()->levelActive) << "that path leaves the hint running";
        }
        // Opening the dialog a second time would add children to it, so their number is compared
        // after the wait.
        const size_t dialogChildren = dialog()->getChildrenCount();
        test::LogCapture logs;
        // The kinds are kept cell by cell, so a reshuffle that logged nothing would show up too.
        const std::vector<std::string> rows = kinds();
        host.advance(8.0);
        EXPECT_EQ(logs.count(kReshuffleLog), 0u);
        EXPECT_EQ(kinds(), rows);
        EXPECT_EQ(outOfMovesShown(), c.ends || c.dialogBefore);
        EXPECT_EQ(board()->levelActive, !c.ends);
        if (c.dialogBefore) {
            EXPECT_EQ(dialog()->getChildrenCount(), dialogChildren) << "opened once";
        }
        // The last case expects no dialog, so whatever the earlier ones left in the shared object
        // has to go first.
        MyLevelDone* d = dialog();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
    }
}

}  // namespace
