/*
 * Cuts level boards out of a full rectangle, tests whether refill can reach their open cells,
 * finds lines of equal pieces and supplies repeatable random numbers. Masks and pieces share
 * row-major indexing, y * width + x. Lookups outside the board answer "not playable" or -1, and
 * the neighbour tests and run counts rely on that instead of checking edges themselves.
 */
#include "Board.h"

#include <algorithm>
#include <cstdlib>

namespace levelgen {

int Mask::count() const {
    int n = 0;
    for (uint8_t c : cells) n += c != 0;
    return n;
}

const char* shapeName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Square: return "square";
        case ShapeKind::Notched: return "notched";
        case ShapeKind::Octagon: return "octagon";
        case ShapeKind::Diamond: return "diamond";
        case ShapeKind::Ring: return "ring";
        case ShapeKind::Twin: return "twin islands";
        case ShapeKind::Hourglass: return "hourglass";
        case ShapeKind::Pillars: return "pillars";
        case ShapeKind::Windows: return "windows";
        case ShapeKind::Arch: return "arch";
        case ShapeKind::Bowl: return "bowl";
        case ShapeKind::Shield: return "shield";
    }
    return "?";
}

// Starts from a full mask and keeps a cell where the rule of its kind holds. The rules measure
// from the nearer side or from the middle, so left and right mirror each other.
Mask makeShape(const ShapeRef& s) {
    const int w = s.width;
    const int h = s.height;
    Mask m(w, h, true);
    // Doubled distances keep even sizes symmetric about their middle line.
    auto dx2 = [&](int x) { return std::abs(2 * x - (w - 1)); };
    auto dy2 = [&](int y) { return std::abs(2 * y - (h - 1)); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int rx = std::min(x, w - 1 - x);  // distance to the nearer side
            const int ry = std::min(y, h - 1 - y);
            bool on = true;
            switch (s.kind) {
                case ShapeKind::Square: break;
                case ShapeKind::Notched: on = !(rx == 0 && ry == 0); break;
                case ShapeKind::Octagon: on = rx + ry >= s.param; break;
                case ShapeKind::Diamond: on = dx2(x) + dy2(y) <= 2 * s.param; break;
                case ShapeKind::Ring: on = dx2(x) + dy2(y) > 2 * s.param; break;
                // An odd width loses one middle column and an even width two: at width 8, columns
                // 3 and 4 both have dx2 = 1.
                case ShapeKind::Twin: on = dx2(x) > 1; break;
                case ShapeKind::Hourglass: {
                    // The waist is the middle row, and rows widen away from it. On 9 x 9 with
                    // param 1 the middle row keeps dx2 <= 2, three columns, and the top row all
                    // nine.
                    const int half2 = std::min(w - 1, 2 * s.param + dy2(y));
                    on = dx2(x) <= half2;
                    break;
                }
                case ShapeKind::Pillars: on = !((rx == 2 && ry == 2) || (dx2(x) == 0 && dy2(y) == 0)); break;
                case ShapeKind::Windows: on = !((rx == 1 || rx == 2) && (ry == 1 || ry == 2)); break;
                case ShapeKind::Arch: on = !(y >= h - s.param && dx2(x) <= 2); break;
                case ShapeKind::Shield: on = y < h / 2 || rx + (h - 1 - y) >= s.param; break;
                case ShapeKind::Bowl: {
                    // Each side loses one more column every `param` rows. The cap keeps the bottom
                    // from closing: at width 9 it is 3, which leaves columns 3 to 5. A param of 0
                    // means straight sides and avoids dividing by zero.
                    const int shrink = s.param > 0 ? y / s.param : 0;
                    on = rx >= std::min(shrink, (w - 3) / 2);
                    break;
                }
            }
            m.set(x, y, on);
        }
    }
    return m;
}

bool everyCellIsFed(const Mask& mask, const std::vector<uint8_t>& blocked) {
    const int w = mask.width;
    auto open = [&](int x, int y) {
        return mask.playable(x, y) && (blocked.empty() || blocked[static_cast<size_t>(y * w + x)] == 0);
    };
    std::vector<uint8_t> fed(mask.cells.size(), 0);
    auto isFed = [&](int x, int y) { return open(x, y) && fed[static_cast<size_t>(y * w + x)] != 0; };
    // Rows must go from the top down, because a cell's answer reads `fed` of the row above.
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!open(x, y)) continue;
            bool ok;
            // The diagonals count only when the cell above is closed. Under a closed stretch three
            // cells wide, the middle cell has closed cells at both diagonals too, so the board
            // fails.
            if (y == 0) ok = true;
            else if (open(x, y - 1)) ok = isFed(x, y - 1);
            else ok = isFed(x + 1, y - 1) || isFed(x - 1, y - 1);
            if (!ok) return false;
            fed[static_cast<size_t>(y * w + x)] = 1;
        }
    }
    return true;
}

int Pieces::rowRun(int x, int y) const {
    const int k = at(x, y);
    // Needed before the loops: at() also gives -1 outside the board, so a run of -1 would never
    // end. For a real kind, that same -1 stops the run at the edge.
    if (k < 0) return 0;
    int n = 1;
    for (int i = x - 1; at(i, y) == k; --i) ++n;
    for (int i = x + 1; at(i, y) == k; ++i) ++n;
    return n;
}

int Pieces::columnRun(int x, int y) const {
    const int k = at(x, y);
    if (k < 0) return 0;
    int n = 1;
    for (int j = y - 1; at(x, j) == k; --j) ++n;
    for (int j = y + 1; at(x, j) == k; ++j) ++n;
    return n;
}

bool Pieces::anyLine() const {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (lineAt(x, y)) return true;
    return false;
}

// Both cells must lie on the board, since set() indexes without a range check.
void Pieces::swap(Cell a, Cell b) {
    const int ka = at(a.x, a.y);
    set(a.x, a.y, at(b.x, b.y));
    set(b.x, b.y, ka);
}

// The state moves by a fixed odd step that wraps at 64 bits, and only the returned copy is mixed.
// A seed of 0 therefore works like any other.
uint64_t Rng::next() {
    // splitmix64
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace levelgen
