/*
 * Checks how a board built from rows of text, top row first, finds runs of equal pieces. Cells are
 * given as column, then row. The row and column checks return the length of the run through a cell
 * and leave it in rowCount and lineCount; the yes-or-no tests need a run of at least three.
 */
#include <gtest/gtest.h>

#include "MyTileMap.h"
#include "support/GameFixture.h"

namespace {

class MatchDetectionTest : public test::GameTest {};

TEST_F(MatchDetectionTest, RunsCountBothWaysAroundTheCell) {
    test::TextBoard t({"11102", "30111", "21011"});
    MyTileMap& b = t.board;
    EXPECT_EQ(b.check_row(0, 0), 3);
    EXPECT_EQ(b.check_row(2, 0), 3);
    EXPECT_EQ(b.rowCount, 3);
    EXPECT_EQ(b.check_row(3, 1), 3);
    EXPECT_EQ(b.check_row(4, 0), 1);
    EXPECT_TRUE(b.couldRow_MergeOrnot(1, 0));
    EXPECT_FALSE(b.couldRow_MergeOrnot(3, 0));
    // Column 4 reads 2, 1, 1, so the run through (4, 1) is one short of a line.
    EXPECT_FALSE(b.couldLine_MergeOrnot(4, 1));
    EXPECT_EQ(b.check_line(4, 1), 2);
    EXPECT_EQ(b.lineCount, 2);
}

TEST_F(MatchDetectionTest, ColumnRunsCountDownwardFirst) {
    test::TextBoard t({"0", "2", "2", "2", "1"});
    MyTileMap& b = t.board;
    // (0, 3) is the lowest of the three 2s, so the count must also go upward.
    EXPECT_EQ(b.check_line(0, 3), 3);
    EXPECT_EQ(b.check_line(0, 1), 3);
    EXPECT_TRUE(b.couldLine_MergeOrnot(0, 2));
    EXPECT_TRUE(b.could_MergeOrnot(0, 2));
}

TEST_F(MatchDetectionTest, HolesBreakRunsAndFrozenPiecesJoinThem) {
    test::TextBoard t({"00#0", "3d33", "4..4"});
    MyTileMap& b = t.board;
    EXPECT_EQ(b.check_row(0, 0), 2) << "the barrier stops the run";
    // Counting across the hole would give this 0 a run of three.
    EXPECT_FALSE(b.could_MergeOrnot(3, 0));
    EXPECT_EQ(b.check_row(0, 1), 4) << "a frozen piece of the same kind counts";
    EXPECT_TRUE(b.could_MergeOrnot(1, 1));
    EXPECT_FALSE(b.could_MergeOrnot(2, 0)) << "a hole never matches";
    EXPECT_EQ(b.check_row(2, 0), 0);
    EXPECT_FALSE(b.could_MergeOrnot(1, 2)) << "an empty cell never matches";
    EXPECT_EQ(b.check_row(1, 2), 0);
    EXPECT_FALSE(b.could_MergeOrnot(-1, 0));
    EXPECT_FALSE(b.could_MergeOrnot(4, 0));
}

TEST_F(MatchDetectionTest, TrappedPiecesMatchOnlyOneAnother) {
    test::TextBoard t({"TT0", "TTT", "000"});
    MyTileMap& b = t.board;
    EXPECT_EQ(b.check_row(0, 0), 2);
    EXPECT_TRUE(b.could_MergeOrnot(1, 1)) << "three held pieces in a row form a run";
    EXPECT_EQ(b.check_row(2, 0), 1);
    // Column 2 reads 0, T, 0, so the run ends at once.
    EXPECT_EQ(b.check_line(2, 0), 1) << "a trapped piece is not of kind 0";
}

TEST_F(MatchDetectionTest, RowSuccessLeavesTheColumnUncounted) {
    test::TextBoard t({"1", "1", "1"});
    MyTileMap& b = t.board;
    // No count can be -7, so a changed value proves the column was counted.
    b.lineCount = -7;
    EXPECT_TRUE(b.could_MergeOrnot(0, 0));
    EXPECT_EQ(b.rowCount, 1);
    EXPECT_EQ(b.lineCount, 3);
    test::TextBoard u({"111"});
    u.board.lineCount = -7;
    EXPECT_TRUE(u.board.could_MergeOrnot(1, 0));
    EXPECT_EQ(u.board.lineCount, -7) << "the column is not counted when the row already holds a line";
}

TEST_F(MatchDetectionTest, BoardWideTest) {
    test::TextBoard none({"0120", "1201", "2012"});
    EXPECT_FALSE(none.board.judgeRowOrLine_canMerge());
    // The longest runs are pairs of 2s, in the bottom row and in column 1.
    test::TextBoard one({"0120", "1201", "2212"});
    EXPECT_FALSE(one.board.judgeRowOrLine_canMerge());
    // Column 1 reads 2, 2, 2, the board's single line.
    test::TextBoard col({"0210", "1201", "2202"});
    EXPECT_TRUE(col.board.judgeRowOrLine_canMerge());
}

}  // namespace
