// The board's pure rules on boards drawn as text: line runs, the possible-move search
// and the refill's source search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardRules.h"

namespace {

using BoardRules::Cell;

// A grid drawn as text rows, top row first. Per cell: '0'..'4' a free piece of that kind,
// 'a'..'e' the same kinds frozen, 'A'..'E' the same kinds taken into a clearing, 'X' a piece
// a creature has taken (blocked), '#' a hole with its barrier, 'T' a piece held by a sand
// trap, '.' a cell without a piece, '_' no cell at all.
class TextGrid {
public:
    explicit TextGrid(std::vector<std::string> rows) : m_rows(std::move(rows)) {}
    // The first row sets the width for the whole grid, so all rows must be as long as it. A
    // shorter row would pass the bounds check in at() and then be indexed past its end.
    int width() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows[0].size()); }
    int height() const { return static_cast<int>(m_rows.size()); }
    // A position off the board gives the same default cell as '_', so the rules can ask for
    // neighbours without checking bounds first. The early returns build up the answer in order: no
    // cell, then a cell without a piece, then a piece with its kind and state.
    Cell at(int i, int j) const {
        Cell c;
        if (i < 0 || j < 0 || i >= width() || j >= height()) return c;
        const char ch = m_rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
        if (ch == '_') return c;
        c.exists = true;
        if (ch == '.') return c;
        c.hasPiece = true;
        if (ch >= '0' && ch <= '4') {
            c.type = ch - '0';
        } else if (ch >= 'a' && ch <= 'e') {
            c.type = ch - 'a';
            c.cover = kMySpCoverFrozen;
        } else if (ch >= 'A' && ch <= 'E') {
            c.type = ch - 'A';
            c.marked = true;
        } else if (ch == 'X') {
            c.type = kMySpTypeBlocked;
        } else if (ch == '#') {
            // A hole and a taken piece share the blocked type; only the cover tells them apart.
            // The refill search depends on it, since a barrier blocks a fall as ice does.
            c.type = kMySpTypeBlocked;
            c.cover = kMySpCoverBarrier;
        } else if (ch == 'T') {
            c.type = kMySpTypeTrapped;
        }
        return c;
    }

private:
    std::vector<std::string> m_rows;
};

std::string drawn(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += "\n  " + r;
    return s;
}

// A run counts the cell itself plus equal neighbours on both sides without a gap, and three or
// more make a line. A lone piece therefore has a run of 1, while a blocked, empty or absent cell
// has 0. In "00#0" the run at column 0 stops at the hole with 2, although a third 0 follows.
TEST(BoardRules, RunsAndLines) {
    struct Case {
        std::vector<std::string> rows;
        int i, j;
        int rowRun, columnRun;
        bool rowLine, columnLine;
        const char* why;
    };
    const Case cases[] = {
        {{"000"}, 1, 0, 3, 1, true, false, "three in a row"},
        {{"00#0"}, 0, 0, 2, 1, false, false, "a hole breaks the run"},
        {{"0a0"}, 2, 0, 3, 1, true, false, "a frozen piece takes part in a run"},
        {{"0A0"}, 0, 0, 3, 1, true, false, "so does a piece already taken"},
        {{"1", "0", "0", "0"}, 0, 2, 1, 3, false, true, "a column"},
        {{"0", "0", ".", "0"}, 0, 0, 1, 2, false, false, "an empty cell breaks the column"},
        {{"0", "_", "0", "0"}, 0, 3, 1, 2, false, false, "so does a missing cell"},
        {{"TTT"}, 1, 0, 3, 1, true, false, "trapped pieces line up with one another"},
        {{"XXX"}, 1, 0, 0, 0, false, false, "blocked pieces never do"},
        {{".00"}, 0, 0, 0, 0, false, false, "nothing runs through an empty cell"},
        {{"000"}, 3, 0, 0, 0, false, false, "off the board"},
        {{"0000", "1001", "1231"}, 1, 0, 4, 2, true, false, "four in a row, two in the column"},
        {{"010", "010", "010"}, 1, 1, 1, 3, false, true, "the middle of a column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + drawn(c.rows));
        const TextGrid g(c.rows);
        EXPECT_EQ(BoardRules::rowRun(g, c.i, c.j), c.rowRun);
        EXPECT_EQ(BoardRules::columnRun(g, c.i, c.j), c.columnRun);
        EXPECT_EQ(BoardRules::rowLine(g, c.i, c.j), c.rowLine);
        EXPECT_EQ(BoardRules::columnLine(g, c.i, c.j), c.columnLine);
        EXPECT_EQ(BoardRules::lineAt(g, c.i, c.j), c.rowLine || c.columnLine);
    }
}

TEST(BoardRules, AnyLineAndLinesOfOrdinaryPieces) {
    struct Case {
        std::vector<std::string> rows;
        bool any, ordinary;
    };
    const Case cases[] = {
        {{"012", "120"}, false, false},
        {{"012", "111"}, true, true},
        {{"0T2", "TTT"}, true, false},  // a line of trapped pieces is never taken
        {{"0", "a", "0"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(drawn(c.rows));
        const TextGrid g(c.rows);
        EXPECT_EQ(BoardRules::anyLine(g), c.any);
        // With the second argument true, only lines of ordinary pieces count. The board with TTT
        // in its lower row has a line in the first sense but not in this one, so a caller that
        // wants something to clear must pass true.
        EXPECT_EQ(BoardRules::anyLine(g, true), c.ordinary);
    }
}

TEST(BoardRules, MoveSearchTakesTheFirstMoveBottomRowFirstAndNeighboursLeftBelowRightAbove) {
    using Move = BoardRules::Move;
    struct Case {
        std::vector<std::string> rows;
        Move::Kind kind;
        int si, sj, ti, tj;
        const char* why;
    };
    // A swap is tested at its target only. In "0010", moving the 1 right would complete the zeros
    // behind it, which does not count; the move is reported as the 0 going from column 3 to column
    // 2. In the last board the 0 at (1, 1) could go down to complete the bottom row or right to
    // complete column 2, and down is tried first. A ready-made line is reported with source and
    // target both on the same cell.
    const Case cases[] = {
        {{"01", "23"}, Move::kNone, -1, -1, -1, -1, "no move"},
        {{"000", "123"}, Move::kLine, 0, 0, 0, 0, "a ready-made line is found as it stands"},
        {{"0010", "2341"}, Move::kSwap, 3, 0, 2, 0,
         "a move that lines up at its source is found from the neighbour's side"},
        {{"00b0", "2341"}, Move::kNone, -1, -1, -1, -1, "a frozen piece is never moved"},
        {{"00T0", "2341"}, Move::kNone, -1, -1, -1, -1, "nor a trapped one"},
        {{"00X0", "2341"}, Move::kNone, -1, -1, -1, -1, "nor a blocked one"},
        {{"a", "0", "1", "0"}, Move::kSwap, 0, 3, 0, 2, "a frozen piece still counts in the line a move makes"},
        {{"0010", "2341", "1121"}, Move::kSwap, 3, 2, 2, 2, "two moves: the one in the bottom row wins"},
        {{"210", "104", "030"}, Move::kSwap, 1, 1, 1, 2, "below comes before right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + drawn(c.rows));
        const Move m = BoardRules::findMove(TextGrid(c.rows));
        EXPECT_EQ(m.kind, c.kind);
        // Without a move the kind is all there is to compare; the -1 entries only fill the table.
        if (c.kind == Move::kNone) continue;
        EXPECT_EQ(m.si, c.si);
        EXPECT_EQ(m.sj, c.sj);
        EXPECT_EQ(m.ti, c.ti);
        EXPECT_EQ(m.tj, c.tj);
    }
}

TEST(BoardRules, LinesOfAMoveAreReadAtItsTarget) {
    struct Case {
        std::vector<std::string> rows;
        int si, sj, ti, tj;
        bool row, column;
    };
    // In the first board the 0 at (1, 3) moves up to (1, 2). There it joins the zeros at its left
    // and right, and also the two above it in column 1, so one move reports both directions.
    const Case cases[] = {
        {{"202", "303", "010", "404"}, 1, 3, 1, 2, true, true},
        {{"0010"}, 3, 0, 2, 0, true, false},
        {{"0010"}, 2, 0, 3, 0, false, false},  // the line would be at the source
        {{"0", "0", "1", "0"}, 0, 3, 0, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(drawn(c.rows));
        const BoardRules::MoveLines lines = BoardRules::linesOfMove(TextGrid(c.rows), c.si, c.sj, c.ti, c.tj);
        EXPECT_EQ(lines.row, c.row);
        EXPECT_EQ(lines.column, c.column);
    }
}

TEST(BoardRules, RefillSourceSearch) {
    using BoardRules::Side;
    struct Case {
        std::vector<std::string> rows;
        int i0, j0;
        Side side;
        bool spawnBefore;
        bool found;
        int i, j;
        bool spawnNeeded;
        int spawnColumn;
        const char* why;
    };
    const Side R = Side::kRight, L = Side::kLeft;
    // The search starts at the empty cell (i0, j0) and climbs. Take "123", "4a0", "..." from (1,
    // 2): the cell above is frozen, so the right-hand search looks up-right and finds the 0 at (2,
    // 1). With "1.", "a.", ".." from (0, 2), up-right is empty as far as the top row, so nothing
    // is found and a new piece is asked for in column 1. Where spawnBefore goes in true, both
    // sides give back false once the way is blocked.
    const Case cases[] = {
        {{"1", "."}, 0, 1, R, false, true, 0, 0, false, 0, "the piece straight above"},
        {{"2", ".", "."}, 0, 2, R, false, true, 0, 0, false, 0, "empty cells are passed over"},
        {{"1", "_", "."}, 0, 2, R, false, true, 0, 0, false, 0, "so are missing cells"},
        {{".", "."}, 0, 1, R, false, false, -1, -1, true, 0, "an empty column: a new piece"},
        {{"."}, 0, 0, R, false, false, -1, -1, true, 0, "a cell of the top row: a new piece"},
        {{"123", "4a0", "..."}, 1, 2, R, false, true, 2, 1, false, 2, "frozen above: up-right"},
        {{"123", "4ab", "..."}, 1, 2, R, false, true, 0, 1, false, 0, "up-right frozen too: up-left"},
        {{"#1", ".2"}, 0, 1, R, false, true, 1, 0, false, 1, "a hole's barrier blocks like ice"},
        {{"1.", "a.", ".."}, 0, 2, R, false, false, -1, -1, true, 1, "up-right empty to the top: a new piece there"},
        {{"1", "a", "."}, 0, 2, R, true, false, -1, -1, false, 0, "blocked at the edge: nothing falls"},
        {{"1", "a", "."}, 0, 2, L, true, false, -1, -1, false, 0, "the left-hand search clears the spawn flag"},
        {{"A", "."}, 0, 1, R, false, false, -1, -1, false, 0, "a piece being cleared keeps its cell"},
        {{"1a.", "..."}, 1, 1, L, false, true, 0, 0, false, 0, "the left-hand search looks up-left"},
        {{"11", "ab", "..", ".."}, 0, 3, R, false, false, -1, -1, false, 0,
         "past an empty cell, both blocked: the search moves over and down, then gives up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + drawn(c.rows));
        const BoardRules::Source s = BoardRules::findSource(TextGrid(c.rows), c.i0, c.j0, c.side, c.spawnBefore);
        EXPECT_EQ(s.found, c.found);
        if (c.found) {
            EXPECT_EQ(s.i, c.i);
            EXPECT_EQ(s.j, c.j);
        }
        // The column is compared even when no new piece is needed, because it follows the search:
        // a source found at (2, 1) leaves it at 2.
        EXPECT_EQ(s.spawnNeeded, c.spawnNeeded);
        EXPECT_EQ(s.spawnColumn, c.spawnColumn);
    }
}

}  // namespace
