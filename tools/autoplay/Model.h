#pragma once
// What a player sees of the board, as plain values: a copy taken from the
// running game before every decision, which the policies may change freely
// (try a swap, clear its lines, let the pieces fall) without touching the game.
//
// Cell (i, j): i the column from the left, j the row from the top, as on the
// game's board. The line rules are the game's: a run of three or more equal
// types in a row or column; blocked pieces (type 5) never line up, pieces held
// by sand traps (type 7) line up only with one another and are never taken.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace autoplay {

constexpr int kKinds = 5;
constexpr int kBlocked = 5;
constexpr int kTrapped = 7;
constexpr int kUnknown = -2;  // a cell a refill will fill with a piece nobody knows yet

struct Cell {
    int type = -1;           // -1 empty, kUnknown, 0..4 a piece kind, kBlocked, kTrapped
    bool playable = false;   // false for a hole
    bool frozen = false;     // under ice: lines up, never moves, breaks its ice when taken
    bool rotten = false;     // on bog: counts for nothing when cleared
    int number = 0;          // 0..7: a cleared piece counts 1 + number
    bool creatureNear = false;  // next to a mouse or a biting flower: clearing here catches it
};

struct Swap {
    int i = 0, j = 0, i2 = 0, j2 = 0;
    bool operator==(const Swap& o) const { return i == o.i && j == o.j && i2 == o.i2 && j2 == o.j2; }
};

class Board {
public:
    Board() = default;
    Board(int width, int height) : m_w(width), m_h(height), m_cells(static_cast<size_t>(width * height)) {}
    // From text rows, top row first: '0'..'4' a piece, 'a'..'e' the same kinds
    // frozen, 'r'..'v' the same kinds rotten, 'X' blocked, 'T' trapped, '.' an
    // empty cell, '#' a hole (tests and examples).
    static Board fromRows(const std::vector<std::string>& rows);

    int width() const { return m_w; }
    int height() const { return m_h; }
    bool inside(int i, int j) const { return i >= 0 && j >= 0 && i < m_w && j < m_h; }
    Cell& at(int i, int j) { return m_cells[static_cast<size_t>(j * m_w + i)]; }
    const Cell& at(int i, int j) const { return m_cells[static_cast<size_t>(j * m_w + i)]; }
    int typeAt(int i, int j) const { return inside(i, j) ? at(i, j).type : -1; }

    // The piece moves with the player's finger: an ordinary kind, not frozen.
    bool movable(int i, int j) const;
    // Lengths of the runs through (i, j) along its row and its column (0 when
    // the cell cannot line up at all).
    int rowRun(int i, int j) const;
    int columnRun(int i, int j) const;
    bool lineAt(int i, int j) const { return rowRun(i, j) >= 3 || columnRun(i, j) >= 3; }
    void swap(const Swap& s);

    // Every swap of two neighbouring movable pieces that makes a line, bottom
    // row first, left to right, right neighbour before the one above.
    std::vector<Swap> lineMakingSwaps() const;

private:
    int m_w = 0, m_h = 0;
    std::vector<Cell> m_cells;
};

// How much of each goal kind is still wanted; a kind without a goal wants 0.
using Needs = std::array<int, kKinds>;

// What a swap (and the cascade it starts, as far as the known pieces go) is
// worth to the player.
struct Outcome {
    int cleared = 0;         // pieces taken
    int goalValue = 0;       // what they count toward the needs (numbers included, capped)
    int iceBroken = 0;
    int creaturesHit = 0;    // clearings next to a mouse or a biting flower
    int cascades = 0;        // passes after the first
    // The effects the lines set off, as the player sees them go: lines of exactly
    // four, lines of exactly five (the whole kind goes) and crossings of a row
    // line with a column line.
    int fours = 0;
    int fives = 0;
    int crosses = 0;
    int numbersGained = 0;   // numbers put on pieces the goals still want (with Rules::numbers)
};

// How much of the game the model plays out.
struct Rules {
    // The numbers as the game deals them: a line of three gives +1 to the pieces
    // beside each of its cells, a line of four or a crossing +2; only pieces of a
    // wanted kind that are neither frozen nor rotten get one, at most 7. The
    // numbers already shown fade by 2 when the move's first lines go, except on
    // the pieces those lines take.
    bool numbers = false;
};

// Plays `s` on `board` in place: the lines it makes are cleared with the game's
// effects (a line of five takes every piece of its kind, frozen pieces only
// lose their ice), the pieces above fall straight down into the gaps, unknown
// pieces come in at the top, and any new lines of known pieces clear in turn
// (up to `maxPasses` passes). `needs` is lowered by what was collected.
Outcome play(Board& board, const Swap& s, Needs& needs, int maxPasses = 8, const Rules& rules = {});

}  // namespace autoplay
