#pragma once
// A small model of the board for laying out levels: which cells are playable,
// what stands on them, the line rules and the refill reach. Cell (x, y) has x
// the column from the left and y the row from the top, as in the map files.
#include <cstdint>
#include <string>
#include <vector>

#include "Tuning.h"

namespace levelgen {

struct Cell {
    int x = 0;
    int y = 0;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Cell& o) const { return !(*this == o); }
};

// Playable cells of a board shape.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;  // row-major, 1 = playable

    Mask() = default;
    Mask(int w, int h, bool fill) : width(w), height(h), cells(static_cast<size_t>(w * h), fill ? 1 : 0) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool playable(int x, int y) const { return inside(x, y) && cells[static_cast<size_t>(y * width + x)] != 0; }
    void set(int x, int y, bool on) {
        if (inside(x, y)) cells[static_cast<size_t>(y * width + x)] = on ? 1 : 0;
    }
    int count() const;
};

Mask makeShape(const ShapeRef& shape);
const char* shapeName(ShapeKind kind);

// Whether new pieces can reach every playable cell that is not `blocked`:
// a cell is fed from the top row, through the cell above it, or, when the cell
// above is a hole or a permanent blocker, from the cell up-right or up-left,
// the way the refill looks for pieces. `blocked` may be empty.
bool everyCellIsFed(const Mask& mask, const std::vector<uint8_t>& blocked);

// Pieces on a board: -1 where there is none.
struct Pieces {
    int width = 0;
    int height = 0;
    std::vector<int> kinds;

    Pieces() = default;
    Pieces(int w, int h) : width(w), height(h), kinds(static_cast<size_t>(w * h), -1) {}
    int at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? -1 : kinds[static_cast<size_t>(y * width + x)];
    }
    void set(int x, int y, int kind) { kinds[static_cast<size_t>(y * width + x)] = kind; }
    // Length of the run of equal kinds through (x, y) along a row (or column).
    int rowRun(int x, int y) const;
    int columnRun(int x, int y) const;
    bool lineAt(int x, int y) const { return at(x, y) >= 0 && (rowRun(x, y) >= 3 || columnRun(x, y) >= 3); }
    bool anyLine() const;
    void swap(Cell a, Cell b);
};

// Deterministic across compilers and platforms (the standard distributions are not).
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next();
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(below(static_cast<int>(i)))]);
    }

private:
    uint64_t m_state;
};

}  // namespace levelgen
