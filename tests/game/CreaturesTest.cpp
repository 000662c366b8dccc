// The board's creatures on real play scenes: robber mice, sand traps and
// eat-man flowers, driven by real swaps and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "MainGame.h"
#include "MouseSprite.h"
#include "MyEatFlower.h"
#include "MyLevelDone.h"
#include "CreatureAnimations.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

using test::frameRun;

using Cells = std::vector<std::array<int, 2>>;

// The second entry is the number of moves and the next five are the goals for kinds 0 to 4. Ten of
// a kind is far more than one line gives, so a test can spend a move without meeting the goals.
const char* const kGoals = "[1, 20, 10, 10, 0, 0, 0, 1, 0]";  // kinds 0 and 1, 20 moves, spring
// Rows run from the top, so the text of cell (i, j) is rows[j][i], while the helpers and cell
// lists below take the column first. A dot is a cell with a piece and # is a hole.
const std::vector<std::string> kBoard7x5 = {".......", ".......", ".......", ".......", "......."};
const std::vector<std::string> kBoard5x5 = {".....", ".....", ".....", ".....", "....."};

// No line anywhere; moving (0,1) up onto (0,0) lines up three 0s in the top row, far from
// the bottom right where the creatures live. Swapping (2,4) and (3,4) would make a line
// too, so that a move is left after a move and the board is never reshuffled.
const std::vector<std::string> kSpend7x5 = {"1002341", "0234102", "2341234", "4120340", "3343401"};
// No line anywhere; a 0 at (1,2); the one move is (4,3) with (4,4), away from column 1.
const std::vector<std::string> kPlain5x5 = {"01234", "23401", "40123", "12341", "34112"};

// Plays small levels with creatures in chosen cells. The level file brings mice, flowers and traps
// onto the board; freeze, empty and setFreePieces then change its pieces directly, and spend or
// swapBack drive it through real swaps. Checks after them read the board's own state and the
// pictures' positions.
class CreaturesTest : public test::PlayTest {
protected:
    // Writes sheets that hold the creature frames under the names the board asks for. The number
    // follows the three zeros without padding, so frame 49 of the jd1 run is jd1_00049.png and its
    // first frame is jd1_0000.png. With withArt off no sheet is written here.
    void SetUp() override {
        PlayTest::SetUp();
        if (!withArt) return;
        std::vector<std::string> main = {"quicksand.png", "Comp1_0.png", "srhz_0.png"};
        for (const std::string& f : frameRun("stjz_000%d.png", 0, 13)) main.push_back(f);
        writeSheet("MainGame.plist", "MainGame.pvr.ccz", main);
        std::vector<std::string> special;
        const struct {
            const char* format;
            int last;
        } runs[] = {{"st_000%d.png", 18}, {"jd1_000%d.png", 49}, {"jd2_000%d.png", 37}, {"sgj_000%d.png", 27}};
        for (const auto& r : runs)
            for (const std::string& f : frameRun(r.format, 0, r.last)) special.push_back(f);
        writeSheet("SpecialSpAnimate.plist", "SpecialSpAnimate.pvr.ccz", special);
    }

    // Builds one map object per cell, with the column first. The last argument is the board's row
    // count and must agree with the rows given to play: the two-row boards pass 2. An empty cell
    // list still goes to tileObjects, which is how a level gets a mouse group without mice.
    static std::string objects(int type, const Cells& cells, int gid, int h) {
        std::vector<std::array<int, 3>> o;
        for (const auto& c : cells) o.push_back({c[0], c[1], gid});
        return test::tileObjects(type, o, h);
    }
    static std::string mice(const Cells& c, int h = 5) { return objects(5, c, 11, h); }
    static std::string flowers(const Cells& c, int h = 5) { return objects(6, c, 12, h); }
    static std::string traps(const Cells& c, int h = 5) { return objects(7, c, 13, h); }

    MySpTileBox* cell(int i, int j) const { return board()->cellAt(i, j); }
    MySprite* piece(int i, int j) const { return cell(i, j)->piece; }
    MyEatFlower* flower(int i, int j) const { return board()->eatFlowerAt(i, j); }
    // Null past the end of the list, so a test can assert that a mouse exists before it uses it.
    MouseSprite* mouse(size_t k = 0) const {
        return k < board()->robberList.size() ? board()->robberList[k] : nullptr;
    }
    // Finds the cell from where the picture stands, not from stolenBoxes, so it tells a mouse that
    // has walked from one that has merely taken something. Null for a mouse whose picture is gone.
    MySpTileBox* at(const MouseSprite* m) const {
        return m && m->node() ? board()->getRobberPositionOnTile(m->node()->getPosition()) : nullptr;
    }
    // True for a visible piece of an ordinary kind, 0 to 4, that is neither frozen nor held by a
    // creature. Refilled cells are checked with it, since a piece left behind by a mouse or flower
    // is hidden and has the blocked type.
    static bool isFreePiece(const MySprite* p) {
        return p && p->type >= 0 && p->type <= 4 && p->cover == kMySpCoverFree && !p->stolen && !p->eaten &&
               !p->trapped && p->node() && p->node()->isVisible();
    }
    int flowerCount() const {
        int n = 0;
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j) n += flower(i, j) != nullptr;
        return n;
    }
    // Sets the cover alone and leaves the picture as it is. Every cell named must hold a piece.
    void freeze(const Cells& cs) {
        for (const auto& c : cs) piece(c[0], c[1])->cover = kMySpCoverFrozen;
    }
    // The piece is handed back to the factory and the cell's pointer is cleared with it, so that
    // the board is not left pointing at a freed piece. Nothing refills the cell until the board
    // next runs a refill.
    void empty(const Cells& cs) {
        for (const auto& c : cs) {
            board()->spriteFactory->freeMySprite(piece(c[0], c[1]));
            cell(c[0], c[1])->piece = nullptr;
        }
    }
    // Like setPieces, but leaves every cell whose piece is not a free ordinary one
    // (creatures' pieces, frozen pieces, empty cells) as it is.
    void setFreePieces(const std::vector<std::string>& rows) {
        // Walks the text row by row, with j as the row and i as the column. Rows may be shorter or
        // fewer than the board; cells they do not reach keep their pieces.
        for (int j = 0; j < static_cast<int>(rows.size()); ++j)
            for (int i = 0; i < static_cast<int>(rows[static_cast<size_t>(j)].size()); ++i) {
                const MySprite* p = piece(i, j);
                const char c = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
                // A character outside 0 to 4 also leaves its cell alone: the x in "100x4" skips
                // (3, 0). Otherwise the digit gives the kind, so '3' puts a piece of kind 3.
                if (p && p->type >= 0 && p->type <= 4 && p->cover == kMySpCoverFree && c >= '0' && c <= '4')
                    board()->putPiece(i, j, c - '0');
            }
    }
    // One spent move on the 7 × 5 board: three 0s cleared in the top row, then the settle.
    void spend() {
        // The top row starts 1 0 0 and (0, 1) holds a 0, so the swap makes it 0 0 0. A creature in
        // one of those four cells would keep its piece and spoil the line; one at (3, 0) stands
        // right beside it. Pieces are set anew on each call because the last move's refill has
        // changed them.
        setFreePieces(kSpend7x5);
        // A line already standing would be cleared too, and the tests could no longer tell which
        // cells the move cleared. A failed assertion leaves just this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
        const int moves = MovesNum;
        swap(0, 1, 0, 0);
        ASSERT_FALSE(inputOn()) << "the swap started";
        ASSERT_GE(untilInput(), 0) << "input never came back";
        // One swap costs one move, however many passes its refills set off.
        ASSERT_EQ(MovesNum, moves - 1);
    }
    // A swap that makes no line on the 7 × 5 board: it spends nothing.
    void swapBack() {
        // The bottom row 3 3 4 3 4 0 1 becomes 3 4 3 3 4 0 1, with no more than two equal pieces
        // side by side, and columns 1 and 2 gain no line either. The board swaps the pieces back,
        // which the creature tests use to show that nothing steps or grows without a spent move.
        setFreePieces(kSpend7x5);
        swap(1, 4, 2, 4);
        ASSERT_GE(untilInput(), 0);
    }

    // SetUp reads this, so a derived fixture has to change it before it calls
    // CreaturesTest::SetUp.
    bool withArt = true;
};

// ---- robber mice ---------------------------------------------------------------------

TEST_F(CreaturesTest, AMouseFromTheLevelTakesThePieceItStandsOn) {
    // The mouse takes the piece of its starting cell while the level loads, before any move. The
    // piece stays in its cell, hidden and with the blocked type, and the mouse remembers the cell
    // in stolenBoxes.
    play(kBoard7x5, kGoals, mice({{5, 3}}));
    ASSERT_EQ(board()->robberList.size(), 1u);
    MouseSprite* m = mouse();
    const MySprite* p = piece(5, 3);
    EXPECT_EQ(p->type, kMySpTypeBlocked);
    EXPECT_EQ(p->stolen, 1);
    EXPECT_FALSE(p->node()->isVisible());
    ASSERT_NE(m->node(), nullptr);
    EXPECT_EQ(m->node()->getParent(), board()->tileMap);
    EXPECT_EQ(m->node()->getLocalZOrder(), 13);
    EXPECT_EQ(m->node()->getPosition(), cell(5, 3)->centre);
    // rfind with position 0 asks whether the name starts with stjz_. The exact frame depends on
    // how far the standing animation has run.
    EXPECT_EQ(m->node()->getDisplayName().rfind("stjz_", 0), 0u) << m->node()->getDisplayName();
    EXPECT_NE(m->node()->getActionByTag(MySpecialSprite::kThiefStaticTag), nullptr);
    EXPECT_EQ(m->stolenBoxes, std::vector<MySpTileBox*>{cell(5, 3)});
}

// Whether a level has robbers follows from the mice in it and not from the presence of their
// group: an empty group gives the same result as none. The flag matters later, when a mouse that
// is gone may be replaced.
TEST_F(CreaturesTest, ALevelHasRobbersOnlyWithAMouseInItsFile) {
    const struct {
        const char* name;
        std::string groups;
        unsigned char noRobber;
        size_t mice;
    } cases[] = {
        {"no mouse group", "", 1, 0},
        {"an empty mouse group", mice({}), 1, 0},
        {"two mice", mice({{5, 3}, {6, 1}}), 0, 2},
    };
    for (const auto& c : cases) {
        play(kBoard7x5, kGoals, c.groups);
        EXPECT_EQ(board()->levelHasNoRobber, c.noRobber) << c.name;
        EXPECT_EQ(board()->robberList.size(), c.mice) << c.name;
    }
}

// Follows one mouse from (5, 3) to (4, 3) and (3, 3). The two are kept apart on purpose: the step
// belongs to a spent move, while the taking belongs to the arrival, about a second later.
TEST_F(CreaturesTest, TheMouseStepsOncePerSpentMoveAndKeepsWhatItTook) {
    play(kBoard7x5, kGoals, mice({{5, 3}}));
    MouseSprite* m = mouse();
    ASSERT_NO_FATAL_FAILURE(swapBack());
    host.advance(1.2);
    EXPECT_EQ(at(m), cell(5, 3)) << "a swap back spends no move";

    ASSERT_NO_FATAL_FAILURE(spend());
    // Input is already back when spend returns, yet the mouse has just set off. The player can
    // therefore move while it walks, and a check on its new cell must first let the walk of 1.05 s
    // end.
    EXPECT_NE(m->node()->getActionByTag(MyTileMap::kMouseWalkTag), nullptr) << "the walk runs after the settle";
    EXPECT_EQ(piece(4, 3)->stolen, 0) << "the piece goes when the mouse arrives";
    host.advance(1.1);
    EXPECT_EQ(at(m), cell(4, 3));
    EXPECT_EQ(m->node()->getPosition(), cell(4, 3)->centre);
    EXPECT_EQ(m->node()->getRotation(), 0.f);
    EXPECT_EQ(piece(4, 3)->stolen, 1);
    EXPECT_EQ(piece(4, 3)->type, kMySpTypeBlocked);
    EXPECT_FALSE(piece(4, 3)->node()->isVisible());
    EXPECT_EQ(piece(5, 3)->stolen, 1) << "the first piece stays taken";
    // The list keeps the cells in the order they were taken, with the starting cell first. These
    // are the cells that are freed when the mouse goes.
    EXPECT_EQ(m->stolenBoxes, (std::vector<MySpTileBox*>{cell(5, 3), cell(4, 3)}));

    ASSERT_NO_FATAL_FAILURE(spend());
    host.advance(1.1);
    EXPECT_EQ(at(m), cell(3, 3)) << "one column per spent move";
    EXPECT_EQ(m->stolenBoxes.size(), 3u);
}

// The ways are tried in a fixed order: left, then up-left, then down-left. Freezing (2, 2) sends a
// mouse at (3, 2) to (2, 1), and with a trap there as well it goes to (2, 3). The picture turns 45
// or -45 degrees for the slanted ways and stands straight again on arrival.
TEST_F(CreaturesTest, WhereTheMouseStepsNext) {
    struct Way {
        const char* name;
        std::vector<std::string> rows;
        std::array<int, 2> from;
        Cells frozen, trapped, emptied;
        std::array<int, 2> to;
        float turn;  // the picture's rotation while it walks
    };
    const std::vector<std::string> open = kBoard5x5;
    const Way ways[] = {
        {"straight left", open, {3, 2}, {}, {}, {}, {2, 2}, 0},
        {"up-left past a frozen piece", open, {3, 2}, {{2, 2}}, {}, {}, {2, 1}, 45},
        {"down-left past a frozen and a trapped piece", open, {3, 2}, {{2, 2}}, {{2, 1}}, {}, {2, 3}, -45},
        {"a hole is no way", {".....", ".....", "..#..", ".....", "....."}, {3, 2}, {}, {}, {}, {2, 1}, 45},
        {"into an empty cell", open, {3, 2}, {}, {}, {{2, 2}}, {2, 2}, 0},
        {"the top row has no up-left", open, {3, 0}, {{2, 0}}, {}, {}, {2, 1}, -45},
        {"the bottom row has no down-left", open, {3, 4}, {{2, 4}, {2, 3}}, {}, {}, {3, 4}, 0},
        {"blocked all round on map tiles", open, {3, 2}, {{2, 2}, {2, 1}}, {{2, 3}}, {}, {3, 2}, 0},
    };
    for (const Way& w : ways) {
        // Traps have to come from the level file, whereas frozen and empty cells are made
        // afterwards on the finished board.
        play(w.rows, kGoals, mice({{w.from[0], w.from[1]}}) + traps(w.trapped));
        freeze(w.frozen);
        empty(w.emptied);
        MouseSprite* m = mouse();
        ASSERT_NE(m, nullptr) << w.name;
        // Called directly, the step needs no swap, so no line is cleared and no refill disturbs
        // the cells prepared above.
        board()->mouseForwardOneStepWithEveryMoves();
        EXPECT_EQ(m->node()->getRotation(), w.turn) << w.name;
        host.advance(1.1);
        // Being blocked by pieces is no reason to leave: the mouse waits where it is. It leaves
        // when no map tile lies to its left at all, which the next test covers.
        ASSERT_EQ(mouse(), m) << w.name << ": the mouse is still on the board";
        EXPECT_EQ(at(m), cell(w.to[0], w.to[1])) << w.name;
        EXPECT_EQ(m->node()->getRotation(), 0.f) << w.name;
        const bool moved = w.to != w.from;
        const MySprite* there = piece(w.to[0], w.to[1]);
        // A mouse that walks into an empty cell moves without taking anything, so its list still
        // holds just the starting cell.
        const bool tookOne = moved && there != nullptr;
        EXPECT_EQ(m->stolenBoxes.size(), tookOne ? 2u : 1u) << w.name;
        if (tookOne) {
            EXPECT_EQ(there->stolen, 1) << w.name;
        }
    }
}

// A mouse leaves when the column to its left is missing or has holes in all the cells it could
// step to. At (2, 2) these are (1, 1), (1, 2) and (1, 3); on the top or bottom row two holes are
// enough, because the third cell lies off the board.
TEST_F(CreaturesTest, AMouseLeavesAtTheLeftEdgeOrWalledInAndItsCellsRefill) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Cells from;
    } cases[] = {
        {"at the left edge", kBoard5x5, {{0, 2}}},
        {"two at the left edge in one turn", kBoard5x5, {{0, 1}, {0, 3}}},
        {"walled in by holes", {".....", ".#...", ".#...", ".#...", "....."}, {{2, 2}}},
        {"walled in on the top row", {".#...", ".#...", ".....", ".....", "....."}, {{2, 0}}},
        {"walled in on the bottom row", {".....", ".....", ".....", ".#...", ".#..."}, {{2, 4}}},
    };
    for (const auto& c : cases) {
        play(c.rows, kGoals, mice(c.from));
        // The references keep the mice and pieces alive after the board has let them go. Without
        // them the checks below would read freed objects, and a new mouse could get an old one's
        // address and pass for it.
        std::vector<RefPtr<MouseSprite>> old(board()->robberList.begin(), board()->robberList.end());
        std::vector<RefPtr<MySprite>> taken;
        for (const auto& f : c.from) taken.emplace_back(piece(f[0], f[1]));
        ASSERT_EQ(old.size(), c.from.size()) << c.name;
        board()->mouseForwardOneStepWithEveryMoves();
        // No time has passed yet: the picture and the taken piece go in the step itself, and the
        // refill alone needs the clock.
        for (size_t k = 0; k < old.size(); ++k) {
            EXPECT_EQ(old[k]->node(), nullptr) << c.name << ": its picture left the board";
            EXPECT_NE(piece(c.from[k][0], c.from[k][1]), taken[k].get()) << c.name << ": the taken piece left";
            EXPECT_EQ(taken[k]->node()->getParent(), nullptr) << c.name;
        }
        host.advance(1.0);
        for (const auto& f : c.from) EXPECT_TRUE(isFreePiece(piece(f[0], f[1]))) << c.name << ": the cell refilled";
        // With two mice leaving in one turn, both cells belong to the same refill. A fall counted
        // twice would keep the count above zero, and the board would go on waiting.
        EXPECT_EQ(board()->fallWaitCount, 0) << c.name << ": one refill, every fall counted once";
        // A level with mice gets a new one at the right edge in the same turn.
        ASSERT_EQ(board()->robberList.size(), 1u) << c.name;
        MouseSprite* next = mouse();
        for (const auto& m : old) EXPECT_NE(next, m.get()) << c.name;
        ASSERT_NE(at(next), nullptr) << c.name;
        // Column 4 is the last of five columns. The row is not checked, as any free cell of that
        // column will do.
        EXPECT_EQ(at(next)->column, 4) << c.name;
        EXPECT_EQ(at(next)->piece->stolen, 1) << c.name;
        EXPECT_TRUE(inputOn()) << c.name;
    }
}

// The mouse stands in the first column, too far below the cleared top row to be caught by it, and
// leaves at its step after the move. Its refill is part of the same move: the piece has to be in
// its cell, and not merely created, before the player can touch the board again.
TEST_F(CreaturesTest, AMouseThatLeavesDuringAMoveKeepsInputOffUntilItsCellsHaveRefilled) {
    play(kBoard7x5, kGoals, mice({{0, 3}}));
    ASSERT_NO_FATAL_FAILURE(spend());  // returns as soon as input is back
    ASSERT_NE(piece(0, 3), nullptr);
    EXPECT_TRUE(isFreePiece(piece(0, 3)));
    EXPECT_EQ(piece(0, 3)->node()->getPosition(), cell(0, 3)->centre) << "the refill had landed";
    EXPECT_EQ(board()->fallWaitCount, 0);
}

// A creature picks its target when it sets off but takes it when it arrives, and the piece must be
// looked at again at that moment. A frozen, marked or lined-up piece is left alone; otherwise a
// piece could belong to a clearing and to a creature at once.
TEST_F(CreaturesTest, ACreatureLeavesAPieceThatChangedOnItsWay) {
    // The player may move while a mouse walks (1.05 s) or a flower bites (0.3 s).
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing. It is null for
        // the case that needs the neighbours changed as well, and lineUp stands in for it.
        void (*change)(MySprite* target);
        bool lineUp;  // the target is made to complete a line
    } changes[] = {
        {"frozen meanwhile", [](MySprite* p) { p->cover = kMySpCoverFrozen; }, false},
        {"taken into a clearing meanwhile", [](MySprite* p) { p->marked = 1; }, false},
        {"standing in a line about to be cleared", nullptr, true},
    };
    for (const auto& c : changes) {
        // The mouse at (3,2) walks to (2,2).
        play(kBoard5x5, kGoals, mice({{3, 2}}));
        setFreePieces(kPlain5x5);
        MouseSprite* m = mouse();
        board()->mouseForwardOneStepWithEveryMoves();
        MySprite* target = piece(2, 2);
        if (c.change) c.change(target);
        // Column 2 gets 2s in rows 3 and 4, and the target in row 2 is turned into a 2 to complete
        // the line. Changing its type keeps the same piece in the cell, so the walking mouse still
        // meets the one it set out for.
        if (c.lineUp) {
            board()->putPiece(2, 3, 2);
            board()->putPiece(2, 4, 2);
            target = piece(2, 2);
            target->type = 2;
        }
        host.advance(1.1);
        // The mouse still ends its walk in the cell. It just takes nothing there, so its list
        // stays at one cell.
        EXPECT_EQ(at(m), cell(2, 2)) << c.name;
        EXPECT_EQ(target->stolen, 0) << c.name << ": the mouse";
        EXPECT_NE(target->type, kMySpTypeBlocked) << c.name;
        EXPECT_EQ(m->stolenBoxes.size(), 1u) << c.name;
        // The mark was set by hand without queueing the piece for removal, a state the board
        // counts as broken, so it is taken off before the next level replaces this one.
        target->marked = 0;

        // A stage-two flower at (2,2) bites its left neighbour (1,2).
        play(kBoard5x5, kGoals, flowers({{2, 2}}));
        setFreePieces(kPlain5x5);
        flower(2, 2)->stage = kEatFlowerStageTwo;
        board()->eatFlowerEatMySpriteIfAroundMySpExist(2, 2);
        target = piece(1, 2);
        if (c.change) c.change(target);
        if (c.lineUp) {
            // The target at (1, 2) is a 0 in kPlain5x5, so 0s in rows 3 and 4 of column 1 are
            // enough to complete the line.
            board()->putPiece(1, 3, 0);
            board()->putPiece(1, 4, 0);
        }
        host.advance(0.4);
        EXPECT_EQ(target->eaten, 0) << c.name << ": the flower";
        EXPECT_NE(target->type, kMySpTypeBlocked) << c.name;
        target->marked = 0;
    }
}

// The mouse's list still names (3, 2), but the piece there is no longer the one it took. Removing
// the mouse must look at the piece itself and not trust the list, or it would free a piece that
// plays on.
TEST_F(CreaturesTest, ARemovedMouseLeavesACellItOnceTookThatHoldsAnotherPieceNow) {
    play(kBoard5x5, kGoals, mice({{3, 2}}));
    MouseSprite* m = mouse();
    // Its cell changed hands behind its back.
    board()->putPiece(3, 2, 1);
    MySprite* other = piece(3, 2);
    board()->robberRemove(m);
    EXPECT_TRUE(board()->robberList.empty());
    EXPECT_EQ(piece(3, 2), other);
    EXPECT_TRUE(isFreePiece(other));
}

// The mice at (0, 2) leave at the left edge first, which makes room for a successor. None comes
// when no cell of the last column can be taken, and the empty list is a valid state, not an error.
TEST_F(CreaturesTest, NoNewMouseWithoutRobbersOrWithoutRoomAtTheRightEdge) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        std::string groups;
        Cells frozen;
    } cases[] = {
        {"a level without robbers", kBoard5x5, mice({}), {}},
        {"holes all down the right edge", {"....#", "....#", "....#", "....#", "....#"}, mice({{0, 2}}), {}},
        {"frozen pieces all down the right edge", kBoard5x5, mice({{0, 2}}), {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}},
    };
    for (const auto& c : cases) {
        play(c.rows, kGoals, c.groups);
        freeze(c.frozen);
        board()->mouseForwardOneStepWithEveryMoves();
        host.advance(1.0);
        EXPECT_TRUE(board()->robberList.empty()) << c.name;
    }
}

// The line covers (0, 0) to (2, 0), and the mouse at (3, 0) is next to its last cell. The caught
// mouse gives its cell back for the same move's refill, and its successor starts in the last
// column, 6.
TEST_F(CreaturesTest, ClearingNextToAMouseCatchesItAndANewOneComesAtTheEndOfTheMove) {
    play(kBoard7x5, kGoals, mice({{3, 0}}));  // just beyond the end of the line spend() clears
    // Held so that the caught mouse can still be asked for its picture and compared with the new
    // one after the board has dropped it.
    RefPtr<MouseSprite> old(mouse());
    ASSERT_NO_FATAL_FAILURE(spend());
    EXPECT_EQ(old->node(), nullptr) << "caught";
    EXPECT_TRUE(isFreePiece(piece(3, 0))) << "the piece it took left and the cell refilled";
    ASSERT_EQ(board()->robberList.size(), 1u);
    EXPECT_NE(mouse(), old.get());
    ASSERT_NE(at(mouse()), nullptr);
    EXPECT_EQ(at(mouse())->column, 6);
}

// With all goals at zero the first spent move is enough to bring on the bonus phase. The mouse
// still makes the step of that move, from (5, 3) to (4, 3), and keeps those two cells from then
// on.
TEST_F(CreaturesTest, MiceStandStillInTheBonusPhase) {
    play(kBoard7x5, "[1, 20, 0, 0, 0, 0, 0, 1, 0]", mice({{5, 3}}));  // no goals: met from the start
    MouseSprite* m = mouse();
    ASSERT_NO_FATAL_FAILURE(spend());
    host.advance(3.0);  // the mouse's walk, then the completion banner comes and goes
    ASSERT_TRUE(board()->bonusPhase);
    ASSERT_EQ(at(m), cell(4, 3));
    ASSERT_NO_FATAL_FAILURE(spend());
    host.advance(1.2);
    EXPECT_EQ(at(m), cell(4, 3));
    EXPECT_EQ(m->stolenBoxes.size(), 2u);
}

// ---- sand traps -----------------------------------------------------------------------

TEST_F(CreaturesTest, ATrapHoldsThePieceOfItsCellHidden) {
    // The trap's piece stays in the cell and is marked twice, by its flag and by its type: the
    // type keeps it from matching ordinary pieces. The sand is a separate picture on the map, at a
    // lower z-order than a mouse or a flower's base.
    play(kBoard5x5, kGoals, traps({{2, 2}}));
    const MySprite* p = piece(2, 2);
    EXPECT_EQ(p->type, kMySpTypeTrapped);
    EXPECT_EQ(p->trapped, 1);
    EXPECT_FALSE(p->node()->isVisible());
    ASSERT_EQ(board()->sandTrapSprites.size(), 1u);
    Sprite* sand = board()->sandTrapSprites[0];
    EXPECT_EQ(sand->getParent(), board()->tileMap);
    EXPECT_EQ(sand->getLocalZOrder(), 6);
    EXPECT_EQ(sand->getPosition(), cell(2, 2)->centre);
    EXPECT_EQ(sand->getDisplayName(), "quicksand.png");
}

// Dragging either of the two onto the other gives the same result: the free piece goes, the trap
// stays, and a move is spent although no line was made. The piece leaves its cell at the end of
// the 0.2 s slide, hence the checks at 0.1 s and 0.2 s.
TEST_F(CreaturesTest, AFreePieceSlidOntoATrapIsSwallowedForAMove) {
    const struct {
        const char* name;
        std::array<int, 4> drag;  // from, to
    } cases[] = {
        {"the piece dragged onto the trap", {1, 2, 2, 2}},
        {"the trap dragged onto the piece", {2, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        play(kBoard5x5, kGoals, traps({{2, 2}}));
        setFreePieces(kPlain5x5);
        // The reference lets the test look at the piece after it is swallowed, and keeps its
        // address from being reused by the piece that refills the cell.
        RefPtr<MySprite> victim(piece(1, 2));  // a 0, a goal kind
        ASSERT_EQ(victim->type, 0);
        MySprite* trapped = piece(2, 2);
        swap(c.drag[0], c.drag[1], c.drag[2], c.drag[3]);
        EXPECT_FALSE(inputOn()) << c.name << ": nothing else starts while it slides";
        host.advance(0.1);
        EXPECT_EQ(piece(1, 2), victim.get()) << c.name;
        host.advance(0.1);
        EXPECT_NE(piece(1, 2), victim.get()) << c.name << ": swallowed after 0.2 s";
        EXPECT_EQ(victim->node()->getParent(), nullptr) << c.name;
        EXPECT_EQ(MovesNum, 19) << c.name;
        ASSERT_GE(untilInput(), 0) << c.name;
        EXPECT_TRUE(isFreePiece(piece(1, 2))) << c.name << ": the cell refilled from above";
        EXPECT_EQ(piece(2, 2), trapped) << c.name << ": the trap stays";
        EXPECT_EQ(trapped->type, kMySpTypeTrapped) << c.name;
        EXPECT_EQ(board()->sandTrapSprites.size(), 1u) << c.name;
        // Above the swallowed 0, column 1 holds 1 and 3. They drop by one and make no line,
        // whatever new piece comes in on top, so a count above zero could come from nothing but
        // the swallow itself.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(board()->collectedCount[k], 0) << c.name << ": counts for nothing";
        EXPECT_EQ(board()->sandTrapReady, 1) << c.name;
    }
}

// Neither can be swallowed, so the piece slides to the trap and back, 0.2 s each way, with input
// off meanwhile. A hole has a piece with a picture too, which is why both cases can follow the
// same pointer. No move is spent.
TEST_F(CreaturesTest, AFrozenPieceOrAHoleSlidesOntoATrapAndBackForNothing) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Cells frozen;
    } cases[] = {
        {"a frozen piece", kBoard5x5, {{1, 2}}},
        {"a hole", {".....", ".....", ".#...", ".....", "....."}, {}},
    };
    for (const auto& c : cases) {
        play(c.rows, kGoals, traps({{2, 2}}));
        freeze(c.frozen);
        MySprite* p = piece(1, 2);
        swap(1, 2, 2, 2);
        EXPECT_FALSE(inputOn()) << c.name;
        host.advance(0.2);
        EXPECT_EQ(p->node()->getPosition(), cell(2, 2)->centre) << c.name;
        host.advance(0.2);
        EXPECT_EQ(p->node()->getPosition(), cell(1, 2)->centre) << c.name;
        EXPECT_TRUE(inputOn()) << c.name;
        EXPECT_EQ(piece(1, 2), p) << c.name;
        EXPECT_EQ(MovesNum, 20) << c.name;
        EXPECT_EQ(board()->sandTrapReady, 1) << c.name;
    }
}

// A finger that stays down goes on sending moves. sandTrapReady is 0 from the start of a swallow
// and 1 again once it is over, and a second request in between is turned away, so one touch cannot
// swallow two pieces or spend two moves.
TEST_F(CreaturesTest, OneTouchStartsOneSwallow) {
    play(kBoard5x5, kGoals, traps({{2, 2}}));
    setFreePieces(kPlain5x5);
    MySprite* second = piece(3, 2);
    host.touchBegan(cellInView(1, 2));
    host.touchMoved(cellInView(2, 2));
    host.touchMoved(cellInView(2, 2));  // the finger is on the trap: the swallow starts
    EXPECT_EQ(board()->sandTrapReady, 0);
    // The same touch goes on to the trap's other neighbour.
    board()->sandTrapMoveTo(cell(3, 2), cell(2, 2));
    EXPECT_EQ(board()->firstBox, nullptr) << "the selection is dropped";
    host.advance(0.1);
    EXPECT_EQ(second->node()->getPosition(), cell(3, 2)->centre) << "no second slide";
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(piece(3, 2), second);
    EXPECT_EQ(MovesNum, 19) << "one swallow, one move";
}

// Three traps in a row share one type, so check_row counts 3 as for any line. Clearing has to
// leave them out by itself: a line by count is not yet a line to take.
TEST_F(CreaturesTest, TrappedPiecesOnlyLineUpWithEachOtherAndAreNeverTaken) {
    // Three traps in a row: a line to the counting, but nothing to take.
    play(kBoard5x5, kGoals, traps({{1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(board()->check_row(2, 2), 3);
    EXPECT_EQ(board()->check_row(0, 2), 1) << "a free piece never counts a trapped neighbour";
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(piece(i, 2)->type, kMySpTypeTrapped) << i;
        EXPECT_EQ(piece(i, 2)->marked, 0) << i << ": the first pass left it";
    }

    // A line cleared right next to a trap leaves it.
    play({".....", ".....", ".....", ".....", "....."}, kGoals, traps({{3, 0}}));
    // The x stands for the trap at (3, 0). After the swap the top row reads 0 0 0, trap, 4, so the
    // clearing ends right beside the trap. The count is checked as at least 3, because the refill
    // may line up more 0s.
    setFreePieces({"100x4", "03401", "40123", "12340", "34012"});
    ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
    MySprite* trapped = piece(3, 0);
    swap(0, 1, 0, 0);
    ASSERT_GE(untilInput(), 0);
    EXPECT_EQ(piece(3, 0), trapped);
    EXPECT_EQ(trapped->type, kMySpTypeTrapped);
    EXPECT_EQ(trapped->marked, 0);
    EXPECT_GE(board()->collectedCount[0], 3);
}

// ---- eat-man flowers ---------------------------------------------------------------------

TEST_F(CreaturesTest, APlantedFlowerStandsOnABaseOverItsHiddenRoot) {
    // A flower is three things in one cell: a hidden, blocked root piece that keeps the cell
    // occupied, a base on the map, and the flower as a child of the base. Its position is thus
    // relative to the base, and it leaves the board together with it.
    play(kBoard5x5, kGoals, flowers({{2, 2}}));
    MyEatFlower* f = flower(2, 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->stage, kEatFlowerClosed);
    const MySprite* root = piece(2, 2);
    EXPECT_EQ(root->type, kMySpTypeBlocked);
    EXPECT_EQ(root->eaten, 1);
    EXPECT_EQ(root->number, kMySpNumberNone);
    EXPECT_FALSE(root->node()->isVisible());
    auto* base = dynamic_cast<Sprite*>(f->node()->getParent());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getDisplayName(), "Comp1_0.png");
    EXPECT_EQ(base->getParent(), board()->tileMap);
    EXPECT_EQ(base->getLocalZOrder(), 13);
    EXPECT_EQ(base->getPosition(), cell(2, 2)->centre);
    EXPECT_EQ(f->node()->getLocalZOrder(), 3);
    EXPECT_EQ(f->node()->getPosition(), Vec2(10, 10)) << "the middle of the 20 x 20 base";
    EXPECT_EQ(f->node()->getDisplayName(), "jd1_0000.png");
    EXPECT_EQ(flowerCount(), 1);
}

// The stage changes at the settle, while the picture takes up to 1.5 s more to reach its last
// frame: 49 in the first run and 37 in the second. On reaching stage two the flower does not bite
// yet; that begins with the next spent move.
TEST_F(CreaturesTest, AFlowerGrowsOneStagePerSpentMove) {
    play(kBoard7x5, kGoals, flowers({{5, 3}}));
    MyEatFlower* f = flower(5, 3);
    ASSERT_NO_FATAL_FAILURE(spend());
    EXPECT_EQ(f->stage, kEatFlowerStageOne);
    host.advance(1.5);
    EXPECT_EQ(f->node()->getDisplayName(), "jd1_00049.png");
    ASSERT_NO_FATAL_FAILURE(swapBack());
    EXPECT_EQ(f->stage, kEatFlowerStageOne) << "a swap back spends no move";
    ASSERT_NO_FATAL_FAILURE(spend());
    EXPECT_EQ(f->stage, kEatFlowerStageTwo);
    host.advance(1.5);
    EXPECT_EQ(f->node()->getDisplayName(), "jd2_00037.png");
    EXPECT_EQ(piece(4, 3)->eaten, 0) << "growing is all a flower does on its way to stage two";
}

// Neighbours are tried left, up, right, down, and the picture turns by 0, 90, 180 or 270 degrees
// to face the one chosen. At (0, 0) there is no left or up, so right is taken, or down once the
// right cell is empty.
TEST_F(CreaturesTest, ABiteFacesItsPieceAndTakesItThreeTenthsIn) {
    const struct {
        const char* name;
        std::array<int, 2> at, target;
        Cells emptied;
        float rotation;
    } bites[] = {
        {"left first", {2, 2}, {1, 2}, {}, 0},
        {"up when there is no left", {0, 2}, {0, 1}, {}, 90},
        {"right on the top-left corner", {0, 0}, {1, 0}, {}, 180},
        {"down past an empty right", {0, 0}, {0, 1}, {{1, 0}}, 270},
    };
    for (const auto& b : bites) {
        play(kBoard5x5, kGoals, flowers({{b.at[0], b.at[1]}}));
        empty(b.emptied);
        MyEatFlower* f = flower(b.at[0], b.at[1]);
        // Set by hand, as growing to this stage would take two spent moves that change the pieces
        // around the flower.
        f->stage = kEatFlowerStageTwo;
        MySprite* target = piece(b.target[0], b.target[1]);
        board()->eatFlowerEatMySpriteIfAroundMySpExist(b.at[0], b.at[1]);
        EXPECT_EQ(f->node()->getRotation(), b.rotation) << b.name;
        // The checks at 0.25 s and 0.35 s lie on either side of the bite at 0.3 s.
        host.advance(0.25);
        EXPECT_EQ(target->eaten, 0) << b.name;
        host.advance(0.1);
        EXPECT_EQ(target->eaten, 1) << b.name;
        EXPECT_EQ(target->type, kMySpTypeBlocked) << b.name;
        EXPECT_FALSE(target->node()->isVisible()) << b.name;
        // An eaten piece is hidden and blocked but keeps its cell, so nothing falls into it. The
        // cell is emptied later, when the flower lets go.
        EXPECT_EQ(piece(b.target[0], b.target[1]), target) << b.name << ": it stays in its cell";
        host.advance(0.7);
        EXPECT_EQ(f->node()->getDisplayName(), "srhz_0.png") << b.name;
        EXPECT_EQ(f->stage, kEatFlowerStageTwo) << b.name;
        EXPECT_EQ(flowerCount(), 1) << b.name;
    }
}

// Takes three moves. In the first the flower eats its left neighbour; in the second it finds that
// neighbour already eaten, lets go of it and a new flower sprouts elsewhere; in the third the
// emptied cell is refilled.
TEST_F(CreaturesTest, AFlowerLetsGoOfWhatItAteAndANewOneSproutsWhenItsNextPieceIsEaten) {
    play(kBoard7x5, kGoals, flowers({{5, 3}}));
    MyEatFlower* f = flower(5, 3);
    f->stage = kEatFlowerStageTwo;
    ASSERT_NO_FATAL_FAILURE(spend());
    host.advance(0.35);
    ASSERT_EQ(piece(4, 3)->eaten, 1) << "the left neighbour was eaten";
    // Starts after the first move, so the line looked for below can come from the second move
    // alone.
    test::LogCapture logs;
    ASSERT_NO_FATAL_FAILURE(spend());
    EXPECT_EQ(piece(4, 3), nullptr) << "let go: the eaten cell is emptied until the next refill";
    EXPECT_EQ(flower(5, 3), f) << "the flower itself stays";
    EXPECT_EQ(f->stage, kEatFlowerStageTwo);
    EXPECT_EQ(flowerCount(), 2) << "a new flower sprouted";
    bool logged = false;
    for (const std::string& line : logs.lines()) logged |= line == "domerge.......7::...";
    EXPECT_TRUE(logged);
    ASSERT_NO_FATAL_FAILURE(spend());
    // Nothing more than a piece being there is checked, because the flower is still at stage two
    // and may go for the new piece right away.
    EXPECT_TRUE(piece(4, 3) != nullptr) << "the next refill filled it";
}

// The root of a flower is marked as eaten, just like a piece that was bitten. A flower that lets
// go therefore treats a neighbouring root as its own catch and empties that cell, and the other
// flower has to go too, or it would stand there without a root.
TEST_F(CreaturesTest, AFlowerThatLetsGoTakesANeighbouringFlowerWithIt) {
    play(kBoard5x5, kGoals, flowers({{1, 2}, {2, 2}}));
    RefPtr<MyEatFlower> left(flower(1, 2));
    RefPtr<Node> leftBase(left->node()->getParent());
    left->stage = flower(2, 2)->stage = kEatFlowerStageTwo;
    board()->eatFlowerEatMySpriteIfAroundMySpExist(2, 2);  // its left neighbour is the other's root
    EXPECT_EQ(flower(1, 2), nullptr);
    EXPECT_EQ(piece(1, 2), nullptr) << "its cell is emptied";
    EXPECT_EQ(leftBase->getParent(), nullptr) << "its base left the board";
    ASSERT_NE(flower(2, 2), nullptr);
    EXPECT_EQ(flower(2, 2)->stage, kEatFlowerStageTwo);
}

// The flower at (3, 0) touches the end of the cleared line. At stage two it is destroyed and gives
// back its own cell and the one it ate; at the earlier stages it survives the clearing and grows
// at the settle of the same move.
TEST_F(CreaturesTest, AClearingNextToAFlowerDestroysItOnlyAtStageTwo) {
    const int stages[] = {kEatFlowerClosed, kEatFlowerStageOne, kEatFlowerStageTwo};
    for (const int stage : stages) {
        play(kBoard7x5, kGoals, flowers({{3, 0}}));  // just beyond the end of the line spend() clears
        MyEatFlower* f = flower(3, 0);
        f->stage = stage;
        // Marks (4, 0) as eaten without waiting for a bite. The piece now has the blocked type, so
        // setFreePieces inside spend passes over it.
        board()->eatManFlowerAroundChangeAfterEatMySp(4, 0);  // something it ate
        ASSERT_EQ(piece(4, 0)->eaten, 1);
        ASSERT_NO_FATAL_FAILURE(spend());
        if (stage == kEatFlowerStageTwo) {
            EXPECT_EQ(flower(3, 0), nullptr) << "destroyed";
            EXPECT_TRUE(isFreePiece(piece(3, 0))) << "its own cell refilled";
            EXPECT_TRUE(isFreePiece(piece(4, 0))) << "the cell it ate refilled";
        } else {
            ASSERT_EQ(flower(3, 0), f) << stage;
            // The stages are consecutive numbers, so growing by one leads from closed to stage one
            // and from stage one to stage two.
            EXPECT_EQ(f->stage, stage + 1) << "it grew at the settle";
            EXPECT_EQ(piece(4, 0)->eaten, 1) << stage;
        }
    }
}

// The board has six cells, with the flower at (1, 0) and a frozen piece at (0, 0). Each case
// blocks the others in its own way: the first leaves (2, 1) as the one cell to sprout in, the
// second leaves none, and the third has (2, 1) marked for clearing.
TEST_F(CreaturesTest, SproutingSkipsEveryCellAFlowerCannotTake) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Cells frozen, trapped, eaten, marked;
        bool sprouts;  // in the one free cell (2, 1)
    } cases[] = {
        {"the one free cell gets it", {"...", "..."}, {{2, 0}, {0, 1}, {1, 1}}, {}, {}, {}, true},
        {"frozen, trapped, eaten, hole and flower", {"...", "#.."}, {{2, 1}}, {{2, 0}}, {{1, 1}}, {}, false},
        {"a piece being cleared", {"...", "..."}, {{2, 0}, {0, 1}, {1, 1}}, {}, {}, {{2, 1}}, false},
    };
    for (const auto& c : cases) {
        play(c.rows, kGoals, flowers({{1, 0}}, 2) + traps(c.trapped, 2));
        freeze({{0, 0}});  // the flower's first neighbour: not edible, so it lets go
        freeze(c.frozen);
        for (const auto& e : c.eaten) board()->eatManFlowerAroundChangeAfterEatMySp(e[0], e[1]);
        for (const auto& m : c.marked) piece(m[0], m[1])->marked = 1;
        flower(1, 0)->stage = kEatFlowerStageTwo;
        board()->eatFlowerEatMySpriteIfAroundMySpExist(1, 0);
        // If no cell is fit, no flower sprouts and the old one stays, so the count remains 1.
        EXPECT_EQ(flower(2, 1) != nullptr, c.sprouts) << c.name;
        EXPECT_EQ(flowerCount(), c.sprouts ? 2 : 1) << c.name;
        for (const auto& m : c.marked) piece(m[0], m[1])->marked = 0;
    }
}

// ---- the level's end after a creature's step ------------------------------------------------

// On the last move the swap's own lines leave the goal short; the refill after a creature's
// step (a mouse leaving, a piece swallowed) lines up what is missing. The level is won: the
// out-of-moves dialog never shows, not even for a moment, and the star progress is stored.
TEST_F(CreaturesTest, ALastMoveWonOnlyAfterACreaturesStepShowsTheWinAndNeverTheLoss) {
    struct Case {
        const char* name;
        std::string groups;
        std::vector<std::string> rows;
        std::array<int, 4> swap;
    };
    const Case cases[] = {
        // Three 0s go at the top right; the mouse in the first column leaves at its step and
        // the 2 above it drops between two 2s.
        {"a mouse leaves at the edge", mice({{0, 2}}),
         {"4314001", "2132410", "0223134", "1341342", "3413423"}, {6, 1, 6, 0}},
        // The 4 dragged onto the trap is swallowed; the 2 above it drops between two 2s.
        {"a sand trap swallows", traps({{3, 3}}),
         {"4314301", "2132410", "0224134", "1341342", "3413423"}, {3, 2, 3, 3}},
    };
    // One dialog is shared by all play scenes and lives on between them, so each case has to take
    // it down again at its end.
    MyLevelDone* dialog = MyLevelDone::sharedMyLevelDone();
    auto shown = [dialog](int tag) { return dialog->getParent() && dialog->getChildByTag(tag); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(kBoard7x5, "[1, 1, 0, 0, 3, 0, 0, 1, 0]", c.groups);  // one move to collect three 2s
        setFreePieces(c.rows);
        ASSERT_FALSE(board()->judgeRowOrLine_canMerge());
        // In the first case the top row ends in 0 0 0, and once the mouse is gone the 2 at (0, 1)
        // drops to row 2, beside the 2s in columns 1 and 2. In the second the 2 at (3, 1) drops to
        // (3, 2), beside the same two.
        swap(c.swap[0], c.swap[1], c.swap[2], c.swap[3]);
        bool lossShown = false;
        // The predicate also keeps a record: lossShown stays true once the out-of-moves dialog has
        // been seen, so showing it briefly before the win is caught as well.
        const bool won = runUntil(
            [&] {
                lossShown = lossShown || shown(MyLevelDone::kBuyMovesTag);
                return shown(MyLevelDone::kWinTag);
            },
            15.0);
        EXPECT_FALSE(lossShown) << "the loss was shown before the board had come to rest";
        ASSERT_TRUE(won);
        EXPECT_EQ(MovesNum, 0);
        EXPECT_GE(board()->collectedCount[2], 3);
        EXPECT_TRUE(board()->atRest());
        // The default of -1 stands for a missing key, so the check fails both when nothing was
        // stored and when zero was.
        EXPECT_GT(PlayerState::readFloat("MyLevel1Star", -1.f), 0.f) << "the win stores its star progress";
        dialog->removeFromParentAndCleanup(true);
        dialog->removeAllChildrenWithCleanup(true);
    }
}

// ---- without art ----------------------------------------------------------------------------

class CreaturesWithoutArtTest : public CreaturesTest {
protected:
    // The flag goes first, because the base SetUp reads it to decide whether to write the sheets.
    void SetUp() override {
        withArt = false;
        CreaturesTest::SetUp();
    }
};

// Rules and timing must not depend on pictures. The flower at (5, 1) bites (4, 1) at 0.3 s, and
// the mouse walks from (6, 3) to (5, 3) in 1.05 s, within the 1.15 s that the two waits add up to.
TEST_F(CreaturesWithoutArtTest, CreaturesPlayTheirPartUnseen) {
    play(kBoard7x5, kGoals, mice({{6, 3}}) + flowers({{5, 1}}) + traps({{4, 4}}));
    MouseSprite* m = mouse();
    ASSERT_NE(m, nullptr);
    MyEatFlower* f = flower(5, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(piece(4, 4)->type, kMySpTypeTrapped);
    f->stage = kEatFlowerStageTwo;
    ASSERT_NO_FATAL_FAILURE(spend());
    host.advance(0.35);
    EXPECT_EQ(piece(4, 1)->eaten, 1) << "the bite keeps its timing without frames";
    host.advance(0.8);
    EXPECT_EQ(at(m), cell(5, 3));
}

// ---- every shipped level ---------------------------------------------------------------------

class CreaturesOnShippedLevelsTest : public CreaturesTest {
protected:
    // GTEST_SKIP leaves SetUp before the caches are made strict and keeps the test body from
    // running, while TearDown still runs.
    void SetUp() override {
        withArt = false;
        CreaturesTest::SetUp();
        if (!onShippedLevels()) GTEST_SKIP() << "the art or the levels are not generated";
        // Any creature frame the generated art lacks shows up as an error line.
        SpriteFrameCache::getInstance()->setStrict(true);
        TextureCache::getInstance()->setStrict(true);
    }
    // Strictness and the dialog belong to shared objects that outlive the test. Left as they are,
    // they would change how the tests after this one behave.
    void TearDown() override {
        SpriteFrameCache::getInstance()->setStrict(false);
        TextureCache::getInstance()->setStrict(false);
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
        CreaturesTest::TearDown();
    }
    // The k-th possible swap of free pieces (wrapping), or false when there is none.
    bool findMove(int k, std::array<int, 4>& move) {
        // Collects every swap of two neighbouring free pieces that makes a line, then picks one by
        // index. Looking just right and down from each cell meets each pair once. When nothing is
        // found, move is left unchanged.
        std::vector<std::array<int, 4>> moves;
        auto movable = [this](int i, int j) {
            const MySpTileBox* c = board()->cellAt(i, j);
            return c && c->piece && c->piece->isMatchable() && c->piece->node();
        };
        for (int j = 0; j < tileHeightNum; ++j)
            for (int i = 0; i < tileWidthNum; ++i)
                for (const auto& d : {std::array<int, 2>{1, 0}, std::array<int, 2>{0, 1}}) {
                    const int ni = i + d[0], nj = j + d[1];
                    if (!movable(i, j) || !movable(ni, nj)) continue;
                    MySprite* a = piece(i, j);
                    MySprite* b = piece(ni, nj);
                    // Tries the swap on the types alone and takes it back at once, so the pieces,
                    // their pictures and the board's state are the same afterwards.
                    std::swap(a->type, b->type);
                    const bool line = board()->could_MergeOrnot(i, j) || board()->could_MergeOrnot(ni, nj);
                    std::swap(a->type, b->type);
                    if (line) moves.push_back({i, j, ni, nj});
                }
        if (moves.empty()) return false;
        // The index wraps round: with five moves found, k = 14 gives the one at index 4. The empty
        // list was ruled out above, so there is no division by zero.
        move = moves[static_cast<size_t>(k) % moves.size()];
        return true;
    }
    // A swallow: some free piece next to a trap dragged onto it.
    bool findSwallow(std::array<int, 4>& move) {
        // Takes the first free piece found beside a trap, and writes it as the start of the drag
        // with the trap as its end. A trap walled in by holes, frozen pieces or other traps is
        // passed over.
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j) {
                if (!piece(i, j) || !piece(i, j)->trapped) continue;
                for (const auto& d : {std::array<int, 2>{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const MySpTileBox* c = board()->cellAt(i + d[0], j + d[1]);
                    if (c && c->piece && c->piece->isMatchable()) {
                        move = {i + d[0], j + d[1], i, j};
                        return true;
                    }
                }
            }
        return false;
    }
    // What every creature leaves true between moves.
    void expectConsistent(const std::string& where) {
        // Gathers the cells of all mice first, so that each stolen piece can be traced to a mouse
        // that will give it back. One without a mouse would block its cell for good.
        std::vector<const MySpTileBox*> taken;
        for (const MouseSprite* m : board()->robberList) {
            ASSERT_NE(m->node(), nullptr) << where;
            EXPECT_EQ(m->node()->getParent(), board()->tileMap) << where;
            EXPECT_NE(at(m), nullptr) << where;
            taken.insert(taken.end(), m->stolenBoxes.begin(), m->stolenBoxes.end());
        }
        for (int i = 0; i < tileWidthNum; ++i)
            for (int j = 0; j < tileHeightNum; ++j) {
                const MySprite* p = piece(i, j);
                const MyEatFlower* f = flower(i, j);
                if (f) {
                    // A flower without its root would stand on a cell that the board takes for
                    // empty and refills.
                    ASSERT_NE(p, nullptr) << where << ": the flower at " << i << "," << j << " lost its root";
                    EXPECT_TRUE(p->eaten && p->type == kMySpTypeBlocked) << where;
                    EXPECT_NE(f->node()->getParent(), nullptr) << where;
                }
                // An empty cell is allowed here: a flower that has let go leaves one until the
                // next refill.
                if (!p) continue;
                if (p->stolen) {
                    EXPECT_NE(std::find(taken.begin(), taken.end(), cell(i, j)), taken.end())
                        << where << ": a taken piece at " << i << "," << j << " without its mouse";
                }
                if (p->trapped) {
                    EXPECT_EQ(p->type, kMySpTypeTrapped) << where;
                }
                if (p->stolen || p->eaten) {
                    EXPECT_EQ(p->type, kMySpTypeBlocked) << where;
                }
            }
    }
};

TEST_F(CreaturesOnShippedLevelsTest, EveryLevelPlaysSomeMovesWithoutLockingUp) {
    PlayerState::writeInt("heartNumName", 5);
    int mice = 0, flowerLevels = 0, swallows = 0, spent = 0;
    for (int level = 1; level <= 114; ++level) {
        const std::string where = "level " + std::to_string(level);
        // A new capture per level, so a missing frame is reported with the level that asked for
        // it.
        test::LogCapture logs;
        MyLevelNum = level;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
        host.advance(3.0);
        ASSERT_NE(board(), nullptr) << where;
        mice += !board()->robberList.empty();
        flowerLevels += flowerCount() > 0;
        const int moves = MovesNum;
        for (int step = 0; step < 6; ++step) {
            std::array<int, 4> move{};
            // The third move is a swallow if the level has a trap with a free piece beside it. The
            // others pick their swap at 0, 7, 21 and so on, wrapped, which spreads them over the
            // board instead of repeating the first one found.
            const bool swallow = step == 2 && findSwallow(move);
            if (!swallow && !findMove(step * 7, move)) break;
            swallows += swallow;
            swap(move[0], move[1], move[2], move[3]);
            // A long chain of passes can run for a while; input must come back when it ends.
            ASSERT_GE(untilInput(60.0), 0) << where << ", move " << step;
            host.advance(1.2);  // walks and bites end
            expectConsistent(where + ", move " + std::to_string(step));
            // Once the dialog is up the level has ended or run out of moves, and further swaps
            // would not reach the board.
            if (MyLevelDone::sharedMyLevelDone()->getParent()) break;
        }
        spent += moves - MovesNum;
        for (const std::string& line : logs.lines())
            EXPECT_EQ(line.find("error: missing"), std::string::npos) << where << ": " << line;
        // The shared dialog is taken down before the next level. Otherwise it would still have a
        // parent there, and the loop would stop after one move.
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
    }
    // Six moves are tried per level, so 114 levels could spend 684. More than 570 must have been
    // spent, which lets a few levels end early but fails if swaps are widely refused.
    EXPECT_GT(spent, 114 * 5) << "the moves were played";
    // These count levels with a mouse or a flower, not the creatures themselves. They guard
    // against the loop passing merely because no creature was ever loaded.
    EXPECT_GT(mice, 40) << "the shipped levels have robbers";
    EXPECT_GT(flowerLevels, 30);
    EXPECT_GT(swallows, 20);
}

}  // namespace
