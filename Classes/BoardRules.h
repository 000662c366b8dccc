#pragma once
// The board's rules that only read cells: the runs of a line, the refill's search
// for the piece that falls into an empty cell, and the search for a possible move.
// Pure functions over a grid of cells, so that they can be checked on boards drawn
// as text; the board's named methods are thin adapters over them.
//
// A grid is any type with
//     int width() const; int height() const;
//     BoardRules::Cell at(int i, int j) const;  // off the grid: a cell that does not exist
// Cells are (i, j): i the column from the left, j the row from the top.
#include "MySprite.h"

namespace BoardRules {

// What the rules read of a cell and its piece.
struct Cell {
    bool exists = false;  // there is a cell (holes have one, with a barrier piece)
    bool hasPiece = false;
    kMySpType type = 0;
    int cover = kMySpCoverFree;
    bool marked = false;  // taken into a clearing, or its ice is breaking
};

template <class G>
bool inside(const G& g, int i, int j) {
    return i >= 0 && j >= 0 && i < g.width() && j < g.height();
}

// ---- lines ----------------------------------------------------------------------

// Counting a run: both cells hold pieces, the centre is not blocked, the types are equal.
// Covers are not read: frozen pieces take part in runs.
inline bool matches(const Cell& centre, const Cell& other) {
    return centre.exists && other.exists && centre.hasPiece && other.hasPiece && centre.type != kMySpTypeBlocked &&
           centre.type == other.type;
}

// The run through (i, j) along a row (di = 1) or a column (dj = 1): the cell itself
// (when it counts), then back towards the edge, then on from the next cell.
template <class G>
int run(const G& g, int i, int j, int di, int dj) {
    const Cell centre = g.at(i, j);
    int n = 0;
    for (int c = i, r = j; inside(g, c, r) && matches(centre, g.at(c, r)); c -= di, r -= dj) ++n;
    for (int c = i + di, r = j + dj; inside(g, c, r) && matches(centre, g.at(c, r)); c += di, r += dj) ++n;
    return n;
}
template <class G>
int rowRun(const G& g, int i, int j) { return run(g, i, j, 1, 0); }
template <class G>
int columnRun(const G& g, int i, int j) { return run(g, i, j, 0, 1); }

// A line can pass through (i, j): on the board, with a piece that is not blocked.
template <class G>
bool lineCentre(const G& g, int i, int j) {
    if (!inside(g, i, j)) return false;
    const Cell c = g.at(i, j);
    return c.exists && c.hasPiece && c.type != kMySpTypeBlocked;
}
template <class G>
bool rowLine(const G& g, int i, int j) { return lineCentre(g, i, j) && rowRun(g, i, j) >= 3; }
template <class G>
bool columnLine(const G& g, int i, int j) { return lineCentre(g, i, j) && columnRun(g, i, j) >= 3; }
template <class G>
bool lineAt(const G& g, int i, int j) { return rowLine(g, i, j) || columnLine(g, i, j); }

// Some cell lies in a line; with `ordinaryOnly`, only lines of the five kinds count
// (pieces held by sand traps line up with one another but are never taken).
template <class G>
bool anyLine(const G& g, bool ordinaryOnly = false) {
    for (int j = g.height() - 1; j >= 0; --j)
        for (int i = 0; i < g.width(); ++i) {
            const Cell c = g.at(i, j);
            if (ordinaryOnly && !(c.hasPiece && c.type >= 0 && c.type <= 4)) continue;
            if (lineAt(g, i, j)) return true;
        }
    return false;
}

// ---- the possible move ------------------------------------------------------------

// Movable for the move search: a piece that is neither blocked nor trapped, not frozen.
inline bool movable(const Cell& c) {
    return c.exists && c.hasPiece && isFreeType(c.type) && c.cover != kMySpCoverFrozen;
}

// The grid with the kinds of two cells traded (the pieces stay where they are).
template <class G>
class Traded {
public:
    Traded(const G& g, int ai, int aj, int bi, int bj) : m_g(g), m_ai(ai), m_aj(aj), m_bi(bi), m_bj(bj) {}
    int width() const { return m_g.width(); }
    int height() const { return m_g.height(); }
    Cell at(int i, int j) const {
        Cell c = m_g.at(i, j);
        if (i == m_ai && j == m_aj) c.type = m_g.at(m_bi, m_bj).type;
        else if (i == m_bi && j == m_bj) c.type = m_g.at(m_ai, m_aj).type;
        return c;
    }

private:
    const G& m_g;
    int m_ai, m_aj, m_bi, m_bj;
};

// The lines that moving the source onto the target makes at the target.
struct MoveLines {
    bool row = false;
    bool column = false;
    bool any() const { return row || column; }
};
template <class G>
MoveLines linesOfMove(const G& g, int si, int sj, int ti, int tj) {
    const Traded<G> t(g, si, sj, ti, tj);
    return {rowLine(t, ti, tj), columnLine(t, ti, tj)};
}

struct Move {
    enum Kind { kNone, kLine, kSwap };
    Kind kind = kNone;
    int si = -1, sj = -1;  // the piece that moves (for kLine: the cell of the ready-made line)
    int ti = -1, tj = -1;  // the neighbour it is swapped with (for kLine: the same cell)
};

// Cells bottom row first, left to right, movable ones only. A cell already in a line
// is the answer at once (kLine). Otherwise its neighbours left, below, right and above
// are tried in turn: trading the two kinds makes a line at the neighbour's cell (kSwap).
// The first success wins.
template <class G>
Move findMove(const G& g) {
    static const int kNeighbours[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    for (int j = g.height() - 1; j >= 0; --j) {
        for (int i = 0; i < g.width(); ++i) {
            if (!movable(g.at(i, j))) continue;
            if (lineAt(g, i, j)) return {Move::kLine, i, j, i, j};
            for (const auto& d : kNeighbours) {
                const int ni = i + d[0], nj = j + d[1];
                if (!inside(g, ni, nj) || !movable(g.at(ni, nj))) continue;
                const Traded<G> t(g, i, j, ni, nj);
                if (lineAt(t, ni, nj)) return {Move::kSwap, i, j, ni, nj};
            }
        }
    }
    return {};
}

// ---- the refill's source ---------------------------------------------------------------

// A piece the refill may take: not blocked, trapped or frozen, and not taken into a
// clearing or breaking its ice (the clearing and the ice-break act on its cell).
inline bool available(const Cell& c) {
    return c.hasPiece && isFreeType(c.type) && c.cover != kMySpCoverFrozen && !c.marked;
}

struct Source {
    bool found = false;
    int i = -1, j = -1;          // the cell whose piece falls into the target
    bool spawnNeeded = false;    // nothing found: a new piece is to be made...
    int spawnColumn = 0;         // ...above the top of this column
};

enum class Side { kRight, kLeft };

// Looks upward from the cell above (i0, j0) for the piece that falls into it. A blocked
// piece on the way makes the search look beside it: the right-hand search up-right
// (falling back on the left-hand search), the left-hand search up-left. `spawnNeeded`
// is the board's flag as it stands when the search starts; the result holds it after.
template <class G>
Source findSource(const G& g, int i0, int j0, Side side, bool spawnNeeded) {
    const bool right = side == Side::kRight;
    const int step = right ? 1 : -1;
    Source r;
    r.spawnNeeded = spawnNeeded;
    r.spawnColumn = i0;
    auto take = [&r](int i, int j) {
        r.found = true;
        r.i = i;
        r.j = j;
        r.spawnColumn = i;
    };
    // The right-hand search's exits, except a piece straight above, end with the top-row rule.
    auto finish = [&] {
        if (right && j0 == 0) r.spawnNeeded = true;
        return r;
    };
    auto otherSide = [&] {
        const Source left = findSource(g, i0, j0, Side::kLeft, r.spawnNeeded);
        r = left;
        return finish();
    };
    int i = i0, j = j0 - 1, skipped = 0;
    for (;;) {
        if (j < 0) return finish();
        if (!inside(g, i, j)) {
            r.spawnNeeded = true;
            return finish();
        }
        const Cell cell = g.at(i, j);
        if (!cell.exists) {
            --j;
            continue;
        }
        if (!cell.hasPiece) {
            if (j == 0) {
                r.spawnNeeded = true;
                r.spawnColumn = i;
                return finish();
            }
            ++skipped;
            --j;
            continue;
        }
        if (available(cell)) {
            take(i, j);
            return r;  // straight above: no top-row rule
        }
        // Blocked: look beside it.
        const int n = i + step;
        if (n < 0 || n >= g.width()) {
            if (right) return otherSide();
            r.spawnColumn = 0;
            if (j0 != 0) r.spawnNeeded = false;
            return r;
        }
        const Cell beside = g.at(n, j);
        if (!beside.exists) {
            --j;
            continue;
        }
        if (!beside.hasPiece) {
            if (j == 0) {
                r.spawnNeeded = true;
                r.spawnColumn = n;
                return finish();
            }
            i = n;
            --j;
            continue;
        }
        if (available(beside)) {
            take(n, j);
            return finish();
        }
        if (skipped == 0) {
            if (right) return otherSide();
            r.spawnNeeded = false;
            return r;
        }
        i = n;
        ++j;
        skipped = 0;
    }
}

}  // namespace BoardRules
