/*
 * Lets a policy look ahead: it lists the swaps that make a line and works out what one would
 * bring, all on plain Board values. Both parts find lines through rowRun and columnRun, which hand
 * the cells to BoardRules by way of RulesView. play swaps, then alternates clearPass and settle
 * until no line is left or the pass limit is reached. Both steps change the caller's board, while
 * clearPass also lowers the caller's needs and adds to one shared Outcome.
 */
#include "Model.h"

#include <algorithm>

#include "BoardRules.h"

namespace autoplay {

namespace {

bool isKind(int type) { return type >= 0 && type < kKinds; }

// The model's cells as the game's line rules read them: empty and unknown cells
// hold no piece, so they match nothing.
class RulesView {
public:
    explicit RulesView(const Board& b) : m_b(b) {}
    int width() const { return m_b.width(); }
    int height() const { return m_b.height(); }
    BoardRules::Cell at(int i, int j) const {
        BoardRules::Cell c;
        if (!m_b.inside(i, j)) return c;
        const Cell& m = m_b.at(i, j);
        c.exists = true;
        c.hasPiece = m.type >= 0;
        c.type = m.type;
        c.cover = m.frozen ? kMySpCoverFrozen : kMySpCoverFree;
        return c;
    }

private:
    // A reference, not a copy, so a view must not outlive its board; rowRun and columnRun build
    // one for the length of a single call.
    const Board& m_b;
};

// Types pass between the game and the model as bare numbers, so a change on one side alone has to
// stop the build.
static_assert(kBlocked == kMySpTypeBlocked && kTrapped == kMySpTypeTrapped, "the model's types are the game's");

}  // namespace

Board Board::fromRows(const std::vector<std::string>& rows) {
    // The width is taken from the first row, so no later row may be shorter. No rows at all give a
    // 0 by 0 board.
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    Board b(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const char c = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
            Cell& cell = b.at(i, j);
            cell.playable = c != '#';
            if (c >= '0' && c <= '4') cell.type = c - '0';
            if (c >= 'a' && c <= 'e') {
                cell.type = c - 'a';
                cell.frozen = true;
            }
            if (c >= 'r' && c <= 'v') {
                cell.type = c - 'r';
                cell.rotten = true;
            }
            if (c == 'X' || c == '#') cell.type = kBlocked;
            if (c == 'T') cell.type = kTrapped;
        }
    return b;
}

// The bounds test must come first: at() checks nothing, and i equal to the width would read the
// first cell of the next row.
bool Board::movable(int i, int j) const { return inside(i, j) && isKind(at(i, j).type) && !at(i, j).frozen; }

int Board::rowRun(int i, int j) const { return BoardRules::rowRun(RulesView(*this), i, j); }

int Board::columnRun(int i, int j) const { return BoardRules::columnRun(RulesView(*this), i, j); }

void Board::swap(const Swap& s) { std::swap(at(s.i, s.j).type, at(s.i2, s.j2).type); }

std::vector<Swap> Board::lineMakingSwaps() const {
    std::vector<Swap> out;
    // Swaps are tried on one scratch copy and undone by the same swap again, so each trial starts
    // from the original position.
    Board b = *this;
    for (int j = m_h - 1; j >= 0; --j)
        for (int i = 0; i < m_w; ++i) {
            if (!movable(i, j)) continue;
            // Looking only right and up meets each neighbouring pair once. At the edges movable
            // turns down the cell outside the board.
            for (const Swap s : {Swap{i, j, i + 1, j}, Swap{i, j, i, j - 1}}) {
                if (!movable(s.i2, s.j2) || at(s.i, s.j).type == at(s.i2, s.j2).type) continue;
                b.swap(s);
                if (b.lineAt(s.i, s.j) || b.lineAt(s.i2, s.j2)) out.push_back(s);
                b.swap(s);
            }
        }
    return out;
}

namespace {

// The cells of the run through (i, j) along a row (di = 1) or a column (dj = 1).
template <class F>
void forRun(const Board& b, int i, int j, int di, int dj, F&& f) {
    const int type = b.at(i, j).type;
    int c = i, r = j;
    while (b.inside(c - di, r - dj) && b.at(c - di, r - dj).type == type) c -= di, r -= dj;
    for (; b.inside(c, r) && b.at(c, r).type == type; c += di, r += dj) f(c, r);
}

// The first cell of its run along a row (di = 1) or a column (dj = 1).
bool runStart(const Board& b, int i, int j, int di, int dj) {
    return !b.inside(i - di, j - dj) || b.at(i - di, j - dj).type != b.at(i, j).type;
}

// One clearing pass: takes every line on the board. False when there was none.
bool clearPass(Board& b, Needs& needs, Outcome& out, const Rules& rules, bool firstPass) {
    const int w = b.width(), h = b.height();
    // Cells to take and numbers to give are only noted at first. The board stays unchanged while
    // lines are being found, since removing one line early would break another that crosses it.
    std::vector<uint8_t> take(static_cast<size_t>(w * h), 0);
    std::vector<int> gain(static_cast<size_t>(w * h), 0);
    auto around = [&](int i, int j, int n) {
        for (auto [di, dj] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
            if (b.inside(i + di, j + dj)) gain[static_cast<size_t>((j + dj) * w + i + di)] += n;
    };
    bool any = false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int row = b.rowRun(i, j), col = b.columnRun(i, j);
            if (row < 3 && col < 3) continue;
            any = true;
            take[static_cast<size_t>(j * w + i)] = 1;
            const int kind = b.at(i, j).type;
            if (!isKind(kind)) continue;
            // A line of exactly five takes every piece of its kind.
            if (row == 5 || col == 5) {
                // Frozen pieces of the kind are marked too, wherever they stand; the taking loop
                // below then only breaks their ice.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (b.at(x, y).type == kind) take[static_cast<size_t>(y * w + x)] = 1;
            }
            if (row >= 3 && col >= 3) {
                ++out.crosses;
                forRun(b, i, j, 1, 0, [&](int x, int y) { around(x, y, 2); });
                forRun(b, i, j, 0, 1, [&](int x, int y) { around(x, y, 2); });
            } else if (row == 4 || col == 4) {
                const int di = row == 4 ? 1 : 0;
                // All four cells of the line come by here, but only its first one acts, so the
                // line counts once and its neighbours get their 2 once.
                if (runStart(b, i, j, di, 1 - di)) {
                    ++out.fours;
                    forRun(b, i, j, di, 1 - di, [&](int x, int y) { around(x, y, 2); });
                }
            } else if (row == 5 || col == 5) {
                out.fives += runStart(b, i, j, row == 5 ? 1 : 0, row == 5 ? 0 : 1);
            } else if (row == 3 || col == 3) {
                // Each cell of a three arrives here by itself and marks just its own neighbours,
                // so no test for the start of the run is needed.
                around(i, j, 1);
            }
        }
    if (!any) return false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!take[static_cast<size_t>(j * w + i)]) continue;
            Cell& c = b.at(i, j);
            if (!isKind(c.type)) continue;  // trapped pieces line up but stay
            // The piece stays with its type and number and counts neither as cleared nor toward a
            // goal; a later line can take it.
            if (c.frozen) {
                c.frozen = false;
                ++out.iceBroken;
                continue;
            }
            ++out.cleared;
            if (c.creatureNear) ++out.creaturesHit;
            if (!c.rotten) {
                int& need = needs[static_cast<size_t>(c.type)];
                // Capped so that a need stops at 0: with 2 still wanted, a piece with number 3
                // could count 4 but is worth 2.
                const int worth = std::min(need, 1 + c.number);
                out.goalValue += worth;
                need -= worth;
            }
            c.type = -1;
            c.number = 0;
            c.rotten = false;
        }
    if (!rules.numbers) return true;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const size_t k = static_cast<size_t>(j * w + i);
            Cell& c = b.at(i, j);
            // The take test also leaves out pieces that lost their ice in this pass, which no
            // longer show as frozen.
            if (take[k] || !isKind(c.type) || c.frozen) continue;
            // The fade comes before the gain: a 5 beside one cell of a three drops to 3, then
            // rises to 4, and numbersGained grows by 1. Later passes do not fade.
            if (firstPass) c.number = c.number >= 3 ? c.number - 2 : 0;
            // needs has already been lowered by this pass, so a kind whose goal was just filled
            // gets no new numbers.
            if (c.rotten || needs[static_cast<size_t>(c.type)] <= 0 || gain[k] == 0) continue;
            const int before = c.number;
            c.number = std::min(7, c.number + gain[k]);
            out.numbersGained += c.number - before;
        }
    return true;
}

// Pieces fall straight down into the gaps; what cannot be reached from above
// (the top row, or under a piece that does not fall) waits for an unknown piece.
void settle(Board& b) {
    for (int i = 0; i < b.width(); ++i) {
        // Working from the bottom up lets a cell emptied by a fall be filled in its turn. With one
        // piece above two gaps, the piece lands in the lowest cell and the two cells above it
        // become unknown.
        for (int j = b.height() - 1; j >= 0; --j) {
            Cell& c = b.at(i, j);
            if (!c.playable || c.type != -1) continue;
            int y = j - 1;
            while (y >= 0 && b.at(i, y).playable && b.at(i, y).type == -1) --y;
            if (y >= 0 && b.movable(i, y)) {
                // Only what belongs to the piece moves along; creatureNear describes the place and
                // stays with the cell.
                Cell& from = b.at(i, y);
                c.type = from.type;
                c.number = from.number;
                c.rotten = from.rotten;
                from.type = -1;
                from.number = 0;
                from.rotten = false;
            } else {
                c.type = kUnknown;
            }
        }
    }
}

}  // namespace

Outcome play(Board& board, const Swap& s, Needs& needs, int maxPasses, const Rules& rules) {
    Outcome out;
    board.swap(s);
    // Settling leaves unknown pieces that match nothing, so later passes clear known pieces only.
    // If no line stands after the swap, the outcome is all zeros and the board stays swapped.
    for (int pass = 0; pass < maxPasses && clearPass(board, needs, out, rules, pass == 0); ++pass) {
        if (pass > 0) ++out.cascades;
        settle(board);
    }
    return out;
}

}  // namespace autoplay
