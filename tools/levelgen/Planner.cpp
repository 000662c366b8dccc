/*
 * Turns the tuning tables into one LevelPlan per level, or an empty list and an error at the first
 * level that cannot be honoured. For each level planLevels chooses the shape and mix, cuts the
 * mask, has Layout mark the cells, and then derives moves and goals from what was actually placed.
 * Layout puts new marks on unmarked cells, so whatever is placed first limits what follows. A
 * teaching level first gets a complete fixed board from layLesson, found by random trial. All
 * draws come from a generator seeded with the level number, so the same tables give the same
 * plans.
 */
#include "Planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace levelgen {

// lessonNamed in LevelSet.cpp finds a lesson by comparing with these strings, so changing one
// stops maps that carry the old name from being recognised.
const char* lessonName(Lesson lesson) {
    switch (lesson) {
        case Lesson::None: return "";
        case Lesson::Three: return "three";
        case Lesson::Four: return "four";
        case Lesson::Five: return "five";
        case Lesson::Cross: return "cross";
        case Lesson::Ice: return "ice";
    }
    return "";
}

// Gives the win-rate range a level is designed for. Levels listed as hard take the fixed hard
// range; the others follow a straight line from startRate to endRate. With rates 0.9 and 0.5 and a
// half width of 0.1, a level halfway along has centre 0.7 and a band from 0.6 to 0.8.
Band designedBand(const Tuning& t, int level) {
    const Designed& d = t.designed;
    Band b;
    if (std::find(d.hard.begin(), d.hard.end(), level) != d.hard.end()) {
        b.low = d.hardLow;
        b.high = d.hardHigh;
        b.hard = true;
        b.aim = (b.low + b.high) / 2;
        return b;
    }
    const float along = kLevelCount > 1 ? static_cast<float>(level - 1) / static_cast<float>(kLevelCount - 1) : 0.f;
    const float centre = d.startRate + (d.endRate - d.startRate) * along;
    b.low = std::max(d.floor, centre - d.halfWidth);
    b.high = std::min(1.f, centre + d.halfWidth);
    // Levels up to the end of the first chapter may get a higher lower limit.
    if (!t.chapters.empty() && level <= t.chapters.front().last) b.low = std::max(b.low, d.firstChapterFloor);
    // Raising `low` can push it above the centre, so the aim is pulled back into the band: centre
    // 0.7 in a band from 0.75 to 0.8 aims at 0.75. If `low` ever exceeds `high`, `high` wins.
    b.aim = std::min(std::max(centre, b.low), b.high);
    return b;
}

namespace {

// What stands on a cell while the level is laid out.
enum : uint8_t {
    // Each mark is a bit of its own, so one test can cover several kinds, as kCreature does.
    kIce = 1,
    kLawn = 2,
    kBog = 4,
    kMouse = 8,
    kFlower = 16,
    kSand = 32,
    kLesson = 64,  // a cell of the guided move or of the line it makes
    kCreature = kMouse | kFlower | kSand,
};

// Halves go up: 2.5 gives 3 and -2.5 gives -2.
int roundInt(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// Both ends of a span are inclusive and the first match wins where spans overlap. The result
// points into the table, and is null when nothing covers the level.
template <class T>
const T* spanFor(const std::vector<T>& spans, int level) {
    for (const T& s : spans)
        if (level >= s.first && level <= s.last) return &s;
    return nullptr;
}

// Position inside a span, 0 at its first level and 1 at its last: level 16 of 11 to 21 gives 0.5.
// A span of one level gives 0, which also avoids dividing by zero.
float within(int level, int first, int last) {
    return last > first ? static_cast<float>(level - first) / static_cast<float>(last - first) : 0.f;
}

// Keeps one mark byte per cell and chooses where things stand. It points to the mask and generator
// without owning them, so both must outlive it. A copy has its own marks but draws from the same
// generator; layLesson relies on this to try a layout and drop it.
class Layout {
public:
    Layout(const Mask& mask, Rng& rng, int entryRows)
        : m_rng(&rng), m_mask(&mask), m_occ(mask.cells.size(), 0), m_entryRows(entryRows) {}

    // No bounds check here, unlike the overload below, which reads a cell outside the board as
    // unmarked so that neighbours can be tested at the edges.
    uint8_t& occ(Cell c) { return m_occ[static_cast<size_t>(c.y * m_mask->width + c.x)]; }
    uint8_t occ(int x, int y) const {
        return m_mask->inside(x, y) ? m_occ[static_cast<size_t>(y * m_mask->width + x)] : 0;
    }
    bool freeCell(Cell c) { return m_mask->playable(c.x, c.y) && occ(c) == 0; }
    // On a board 9 wide, column 2 maps to 6 and the middle column 4 to itself.
    Cell mirror(Cell c) const { return {m_mask->width - 1 - c.x, c.y}; }

    // Cells of the left half (and the middle column), in a shuffled order.
    std::vector<Cell> leftHalf() {
        // The middle column is there only for odd widths: 9 gives columns 0 to 4, 8 gives 0 to 3.
        std::vector<Cell> v;
        for (int y = 0; y < m_mask->height; ++y)
            for (int x = 0; x <= (m_mask->width - 1) / 2; ++x) v.push_back({x, y});
        m_rng->shuffle(v);
        return v;
    }

    // Looks at the cell itself and its eight neighbours, so creatures checked with it never touch,
    // not even at a corner.
    bool nearCreature(Cell c) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (occ(c.x + dx, c.y + dy) & kCreature) return true;
        return false;
    }

    // Puts `count` marks on cells that pass `ok`, in left-right mirrored pairs
    // where possible; `prefer` ranks candidates (higher first).
    template <class Ok, class Prefer>
    std::vector<Cell> placeMirrored(int count, uint8_t bit, Ok ok, Prefer prefer) {
        // Fewer cells than `count` come back when the candidates run out, so callers must use the
        // size of the result.
        std::vector<Cell> placed;
        while (static_cast<int>(placed.size()) < count) {
            std::vector<Cell> cand;
            // The candidates are gathered again each round because `ok` and `prefer` may depend on
            // the cells just marked, as when a patch of bog grows.
            for (Cell c : leftHalf())
                if (freeCell(c) && ok(c)) cand.push_back(c);
            if (cand.empty()) break;
            // The stable sort keeps the shuffled order among equal ranks, which is where the
            // variety comes from.
            std::stable_sort(cand.begin(), cand.end(), [&](Cell a, Cell b) { return prefer(a) > prefer(b); });
            const int left = count - static_cast<int>(placed.size());
            bool done = false;
            for (Cell c : cand) {
                const Cell m = mirror(c);
                if (m == c) {
                    // A middle cell has no partner, so it is used only when an odd number is left.
                    // With 3 to place it takes one and leaves 2 for a pair; with 2 left it is
                    // passed over.
                    if (left % 2 == 1 || left == 1) {
                        occ(c) |= bit;
                        placed.push_back(c);
                        done = true;
                        break;
                    }
                    continue;
                }
                if (left >= 2 && freeCell(m) && ok(m)) {
                    occ(c) |= bit;
                    occ(m) |= bit;
                    placed.push_back(c);
                    placed.push_back(m);
                    done = true;
                    break;
                }
                // The last mark of an odd count may stand alone, without its mirror cell.
                if (left == 1) {
                    occ(c) |= bit;
                    placed.push_back(c);
                    done = true;
                    break;
                }
            }
            if (!done) {
                // No mirrored pair fits: take the best single cell.
                occ(cand.front()) |= bit;
                placed.push_back(cand.front());
            }
        }
        return placed;
    }

    // Only sand blocks refill for good here; mice and flowers are left out of the reachability
    // test.
    std::vector<uint8_t> permanentBlockers() const {
        std::vector<uint8_t> b(m_occ.size(), 0);
        for (size_t i = 0; i < m_occ.size(); ++i) b[i] = (m_occ[i] & kSand) ? 1 : 0;
        return b;
    }

    std::vector<Cell> placeSand(int count) {
        std::vector<Cell> placed;
        std::vector<Cell> cand;
        // The side columns and the bottom row are left out, as are the rows above firstRow.
        for (int y = firstRow(); y < m_mask->height - 1; ++y)
            for (int x = 1; x < m_mask->width - 1; ++x) cand.push_back({x, y});
        m_rng->shuffle(cand);
        for (Cell c : cand) {
            if (static_cast<int>(placed.size()) >= count) break;
            if (!freeCell(c) || nearCreature(c)) continue;
            // The trap is marked on trial, because permanentBlockers reads the marks. If it cuts
            // off a cell, the mark is taken away again and the next candidate is tried.
            occ(c) |= kSand;
            // A trap never lets pieces through: the cells under it must still be reached.
            if (!everyCellIsFed(*m_mask, permanentBlockers())) {
                occ(c) &= static_cast<uint8_t>(~kSand);
                continue;
            }
            placed.push_back(c);
        }
        return placed;
    }

    std::vector<Cell> placeMice(int count) {
        std::vector<Cell> placed;
        const int w = m_mask->width;
        std::vector<Cell> cand;
        // Only the three right-hand columns are tried, and column 0 never is: width 9 gives 8, 7,
        // 6 and width 3 gives 2, 1. Each column is shuffled by itself, so the rightmost still
        // comes first.
        for (int x = w - 1; x >= std::max(1, w - 3); --x) {
            std::vector<Cell> column;
            for (int y = firstRow(); y < m_mask->height - 1; ++y) column.push_back({x, y});
            m_rng->shuffle(column);
            cand.insert(cand.end(), column.begin(), column.end());
        }
        for (Cell c : cand) {
            if (static_cast<int>(placed.size()) >= count) break;
            if (!freeCell(c) || nearCreature(c)) continue;
            if (!m_mask->playable(c.x - 1, c.y)) continue;  // it must have somewhere to go
            bool rowTaken = false;
            // Mice stand at least two rows apart: one in row 4 rules out rows 3 to 5 for the
            // others.
            for (Cell m : placed) rowTaken |= std::abs(m.y - c.y) < 2;
            if (rowTaken) continue;
            occ(c) |= kMouse;
            placed.push_back(c);
        }
        return placed;
    }

    std::vector<Cell> placeFlowers(int count) {
        std::vector<Cell> placed;
        std::vector<Cell> cand;
        for (int y = firstRow(); y < m_mask->height - 1; ++y)
            for (int x = 1; x < m_mask->width - 1; ++x) cand.push_back({x, y});
        // Flowers may stand in any inner column, so one shuffle of all candidates is enough.
        m_rng->shuffle(cand);
        for (Cell c : cand) {
            if (static_cast<int>(placed.size()) >= count) break;
            if (!freeCell(c) || nearCreature(c)) continue;
            // The flower bites its left neighbour first; with a hole there it would move on at once.
            if (!m_mask->playable(c.x - 1, c.y)) continue;
            occ(c) |= kFlower;
            placed.push_back(c);
        }
        return placed;
    }

    // The ranks only order the cells: the top two rows come last but are still used when nothing
    // better is free.
    std::vector<Cell> placeBog(int count) {
        // Bog grows in patches away from the top edge: prefer cells next to bog already laid.
        return placeMirrored(count, kBog, [&](Cell c) { return !nearCreatureStrict(c); },
                             [&](Cell c) { return touching(c, kBog) ? 2 : (c.y >= 2 ? 1 : 0); });
    }

    // Must run after placeBog, whose marks it looks for. Without bog the lawn gathers around its
    // own first cells.
    std::vector<Cell> placeLawn(int count) {
        // Lawn heals what comes off the bog: lay it along the bog's edge.
        return placeMirrored(count, kLawn, [&](Cell c) { return !nearCreatureStrict(c); },
                             [&](Cell c) { return touching(c, kBog) ? 2 : (touching(c, kLawn) ? 1 : 0); });
    }

    // The entry rows are ruled out altogether rather than ranked low, so less ice is laid when the
    // rows below are full.
    std::vector<Cell> placeIce(int count) {
        // A frozen piece in the top rows holds up every piece that would come down past it.
        return placeMirrored(count, kIce, [&](Cell c) { return !nearCreatureStrict(c) && c.y >= m_entryRows; },
                             [&](Cell) { return 1; });
    }

private:
    // Creatures never stand in the entry rows (nor in the top row at all).
    int firstRow() const { return std::max(1, m_entryRows); }

    // Looks at the four side neighbours; diagonals do not count.
    bool touching(Cell c, uint8_t bit) const {
        return (occ(c.x - 1, c.y) & bit) || (occ(c.x + 1, c.y) & bit) || (occ(c.x, c.y - 1) & bit) ||
               (occ(c.x, c.y + 1) & bit);
    }
    // Only the creature's own cell is off limits for landforms and ice.
    bool nearCreatureStrict(Cell c) const { return (occ(c.x, c.y) & kCreature) != 0; }

    Rng* m_rng;
    const Mask* m_mask;
    // Row by row, y * width + x, the same order as the mask's cells.
    std::vector<uint8_t> m_occ;
    int m_entryRows = 0;
};

struct Pattern {
    std::vector<Cell> line;  // cells that hold the lesson's kind before the move
    Cell target;             // receives the lesson's kind by the move
    Cell partner;            // holds the lesson's kind before the move
    Cell frozen{-1, -1};     // the ice lesson's frozen member of the line
};

// Lays the lesson out from its left column `c` and upper row `r`. For Four at column 2, row 3, the
// line holds columns 2, 3 and 5, and the partner at column 4, row 4 moves up into the gap at
// column 4 to make a run of four.
Pattern patternFor(Lesson lesson, int c, int r) {
    Pattern p;
    p.target = {c + 2, r};
    p.partner = {c + 2, r + 1};
    switch (lesson) {
        case Lesson::Three: p.line = {{c, r}, {c + 1, r}}; break;
        case Lesson::Four: p.line = {{c, r}, {c + 1, r}, {c + 3, r}}; break;
        case Lesson::Five: p.line = {{c, r}, {c + 1, r}, {c + 3, r}, {c + 4, r}}; break;
        case Lesson::Cross:
            // Two cells to the left of the target and two below it wait for the partner, which
            // comes in from the right and completes a row and a column of three at once.
            p.line = {{c, r}, {c + 1, r}, {c + 2, r + 1}, {c + 2, r + 2}};
            p.partner = {c + 3, r};
            break;
        case Lesson::Ice:
            p.line = {{c, r}, {c + 1, r}};
            p.frozen = {c + 1, r};
            break;
        case Lesson::None: break;
    }
    return p;
}

bool patternFits(const Mask& m, const Pattern& p) {
    if (!m.playable(p.target.x, p.target.y) || !m.playable(p.partner.x, p.partner.y)) return false;
    for (Cell c : p.line)
        if (!m.playable(c.x, c.y)) return false;
    return true;
}

// Swaps that make a line; frozen pieces do not move.
int countMoves(const Pieces& pieces, const std::vector<uint8_t>& frozen) {
    // Swaps are tried on a copy and undone straight away, so each test starts from the same board.
    Pieces b = pieces;
    int n = 0;
    auto movable = [&](int x, int y) {
        // The piece test comes first and has to fail beyond the board's edge, because the frozen
        // marks are indexed without a bounds check.
        return b.at(x, y) >= 0 && frozen[static_cast<size_t>(y * b.width + x)] == 0;
    };
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const Cell a{x, y};
            // Looking only right and down visits each neighbouring pair once.
            for (Cell o : {Cell{x + 1, y}, Cell{x, y + 1}}) {
                if (!movable(a.x, a.y) || !movable(o.x, o.y)) continue;
                b.swap(a, o);
                // A swap that makes lines at both ends still counts as one move.
                if (b.lineAt(a.x, a.y) || b.lineAt(o.x, o.y)) ++n;
                b.swap(a, o);
            }
        }
    }
    return n;
}

// Checks that the guided move does exactly what its lesson shows. The board must have no line
// beforehand, and the piece pushed out to the partner's cell must not make one.
bool lessonHolds(Lesson lesson, const Pieces& before, const Pattern& p, const std::vector<uint8_t>& frozen) {
    if (before.anyLine()) return false;
    Pieces after = before;
    after.swap(p.target, p.partner);
    if (after.lineAt(p.partner.x, p.partner.y)) return false;
    // Run lengths are compared exactly: a lesson for three fails if a neighbour happens to make it
    // four, or if a column lines up as well.
    const int row = after.rowRun(p.target.x, p.target.y);
    const int col = after.columnRun(p.target.x, p.target.y);
    switch (lesson) {
        case Lesson::Three: return row == 3 && col < 3;
        case Lesson::Four: return row == 4 && col < 3;
        case Lesson::Five: return row == 5 && col < 3;
        case Lesson::Cross: return row == 3 && col == 3;
        case Lesson::Ice: return row == 3 && col < 3 && frozen[static_cast<size_t>(p.frozen.y * before.width + p.frozen.x)];
        case Lesson::None: return false;
    }
    return false;
}

// A kind for (x, y) that makes no line with what is already there, or -1.
int safeKind(Pieces& b, int x, int y, Rng& rng, int avoid = -1) {
    // Starts at a random kind and goes round: with five kinds and a start of 3 it tries 3, 4, 0,
    // 1, 2. If all of them make a line the cell is left empty at -1, which the caller has to check
    // for.
    int start = rng.below(kKinds);
    for (int i = 0; i < kKinds; ++i) {
        const int k = (start + i) % kKinds;
        if (k == avoid) continue;
        b.set(x, y, k);
        if (!b.lineAt(x, y)) return k;
    }
    b.set(x, y, -1);
    return -1;
}

// Finds a full starting board for the guided move by random trial. The plan, the layout and the
// ice list change only on success; the generator moves on either way.
bool layLesson(LevelPlan& plan, Layout& layout, int iceCount, Rng& rng, std::vector<Cell>& iceOut) {
    const Mask& m = plan.mask;
    // Indexed by the value of Lesson, so the entries must follow the order of that enum. Cross is
    // 4 wide because its partner stands one column to the right of the target.
    const int widths[] = {0, 3, 4, 5, 4, 3};
    const int pw = widths[static_cast<int>(plan.lesson)];
    const int depth = plan.lesson == Lesson::Cross ? 3 : 2;
    // The guided move sits in the middle of the board.
    Pattern pat;
    bool found = false;
    // The search starts at the middle row and moves outwards while the column stays centred. With
    // height 9 and depth 2 it tries rows 3, 4, 2, 5, 1 and so on, so the first fit is the one
    // nearest the middle.
    const int r0 = (m.height - depth) / 2;
    const int c0 = (m.width - pw) / 2;
    for (int dr = 0; dr < m.height && !found; ++dr) {
        for (int sign : {1, -1}) {
            const int r = r0 + sign * dr;
            if (r < 0 || r + depth > m.height) continue;
            pat = patternFor(plan.lesson, c0, r);
            if (patternFits(m, pat)) {
                found = true;
                break;
            }
        }
    }
    if (!found) return false;

    // Many random boards fail the checks below, so the search is repeated, with a limit that lets
    // an impossible board end in an error instead of a hang.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        Pieces b(m.width, m.height);
        std::vector<uint8_t> frozen(m.cells.size(), 0);
        const int kind = rng.below(kKinds);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.playable(x, y)) safeKind(b, x, y, rng);
        std::vector<Cell> fixedCells = pat.line;
        fixedCells.push_back(pat.target);
        fixedCells.push_back(pat.partner);
        for (Cell c : pat.line) b.set(c.x, c.y, kind);
        b.set(pat.partner.x, pat.partner.y, kind);
        // The offset runs from 1 to kKinds - 1, so the target never starts with the lesson's kind,
        // which could complete the line before the move.
        b.set(pat.target.x, pat.target.y, (kind + 1 + rng.below(kKinds - 1)) % kKinds);
        auto isFixed = [&](int x, int y) {
            return std::find(fixedCells.begin(), fixedCells.end(), Cell{x, y}) != fixedCells.end();
        };
        // Break every ready-made line by changing the cells around the lesson.
        for (int pass = 0; pass < 50 && b.anyLine(); ++pass)
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x)
                    if (m.playable(x, y) && !isFixed(x, y) && b.lineAt(x, y)) safeKind(b, x, y, rng);
        // A cell safeKind could not fill rules the board out, since a fixed layout needs a piece
        // on every playable cell.
        bool complete = true;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.playable(x, y) && b.at(x, y) < 0) complete = false;
        if (!complete) continue;

        // Marks are made on a copy, so a rejected attempt leaves none behind.
        Layout trial = layout;
        for (Cell c : fixedCells) trial.occ(c) |= kLesson;
        std::vector<Cell> ice;
        if (pat.frozen.x >= 0) {
            // Replaces the lesson mark with ice. The other lesson cells keep theirs, which stops
            // placeIce from freezing a piece the guided move needs.
            trial.occ(pat.frozen) = kIce;
            ice.push_back(pat.frozen);
        }
        // The lesson's own frozen piece counts towards the total; a remainder of zero or less
        // places nothing.
        std::vector<Cell> more = trial.placeIce(iceCount - static_cast<int>(ice.size()));
        ice.insert(ice.end(), more.begin(), more.end());
        for (Cell c : ice) frozen[static_cast<size_t>(c.y * m.width + c.x)] = 1;

        if (!lessonHolds(plan.lesson, b, pat, frozen)) continue;
        // After the guided move the board plays on; give it a few more moves to find.
        if (countMoves(b, frozen) < 4) continue;

        plan.fixed = b;
        plan.teachA = pat.target;
        plan.teachB = pat.partner;
        iceOut = ice;
        // Handing back the marks keeps bog and lawn, laid later, off the lesson's cells and its
        // ice.
        layout = trial;
        return true;
    }
    return false;
}

int roundGoal(float v, int minGoal) { return std::max(roundInt(v), minGoal); }

// Winter freezes pieces, flowers eat them and mice steal them while the level runs.
bool sealable(const LevelPlan& p) { return p.season == 4 || !p.flowers.empty() || !p.mice.empty(); }

// Counts the playable cells of the top row, where new pieces come in.
int entryCells(const Mask& m) {
    int n = 0;
    for (int x = 0; x < m.width; ++x) n += m.playable(x, 0);
    return n;
}

const Calibration* calibrationFor(const Tuning& t, int level) {
    for (const Calibration& c : t.calibration)
        if (c.level == level) return &c;
    return nullptr;
}

}  // namespace

// An empty result means failure, with the reason in `error`; plans already made for earlier levels
// are dropped with it.
std::vector<LevelPlan> planLevels(const Tuning& tuning, std::string& error) {
    std::vector<LevelPlan> plans;
    const Curve& cv = tuning.curve;
    char buf[256];
    for (int n = 1; n <= kLevelCount; ++n) {
        const Chapter* ch = spanFor(tuning.chapters, n);
        const Stretch* st = spanFor(tuning.stretches, n);
        const SeasonSpan* se = spanFor(tuning.seasons, n);
        // Besides missing spans this catches empty shape and mix lists, whose size is used as a
        // divisor below.
        if (!ch || !st || !se || ch->shapes.empty() || ch->mixes.empty()) {
            std::snprintf(buf, sizeof buf, "level %d: no chapter, stretch or season covers it", n);
            error = buf;
            return {};
        }
        LevelPlan plan;
        plan.number = n;
        plan.chapter = ch;
        const size_t pos = static_cast<size_t>(n - ch->first);
        // Shapes repeat through the chapter: with three shapes, the fifth level has position 4 and
        // takes index 1. Mixes go round in the same way with their own count.
        plan.shape = ch->shapes[pos % ch->shapes.size()];
        if (plan.shape.width < 3 || plan.shape.height < 3 || plan.shape.width > kMaxSide ||
            plan.shape.height > kMaxSide) {
            std::snprintf(buf, sizeof buf, "level %d: a %d x %d board is not allowed", n, plan.shape.width,
                          plan.shape.height);
            error = buf;
            return {};
        }
        plan.mask = makeShape(plan.shape);
        const float t = within(n, ch->first, ch->last);
        const Mix& mix = ch->mixes[pos % ch->mixes.size()];
        // A new mouse enters at the right edge in any row and takes every piece along its way: one
        // walking an entry row would stop the pieces all refills come through. Mouse levels keep
        // the entry rows' right-hand cells as holes, so mice enter below them
        // (as deep as the refill still reaches every cell under them).
        for (int rows = std::min(cv.entryRows, plan.mask.height - 1); rows > 0 && mix.mice.at(t) > 0.f; --rows) {
            // Tries the deepest notch first, one row less each time, and keeps the first that
            // leaves every cell fed. If none does, the mask stays as it was.
            Mask notched = plan.mask;
            for (int y = 0; y < rows; ++y) notched.set(notched.width - 1, y, false);
            if (everyCellIsFed(notched, {})) {
                plan.mask = notched;
                break;
            }
        }
        // Every board is checked, with or without a notch. placeSand needs this too: on a board
        // that was not fully fed to begin with, it would refuse every trap.
        if (!everyCellIsFed(plan.mask, {})) {
            std::snprintf(buf, sizeof buf, "level %d: the refill cannot reach every cell of the %s board", n,
                          shapeName(plan.shape.kind));
            error = buf;
            return {};
        }
        plan.season = se->season;
        // The stretch rises steadily and a wave repeating every five levels is added on top: level
        // 7 uses entry 1. Base 0.3, rise 0.2 at halfway and a wave of 0.05 give 0.45.
        float d = st->base + st->rise * within(n, st->first, st->last) + cv.wave[static_cast<size_t>((n - 1) % 5)];
        plan.difficulty = std::min(1.f, std::max(0.f, d));
        for (const Teaching& te : tuning.teaching)
            if (te.level == n) plan.lesson = te.lesson;

        // Shrinks the counts on small boards and never enlarges them: 54 playable cells against a
        // full board of 81 turn a ramp value of 6 into 4. The inner max avoids a division by zero.
        const float roomy = std::min(1.f, static_cast<float>(plan.playableCells()) /
                                              static_cast<float>(std::max(1, cv.fullBoardCells)));
        auto count = [&](const Ramp& r) { return roundInt(r.at(t) * roomy); };
        // Each level has its own seed, so a change to one level's draws does not shift the others.
        // Within a level the order of draws matters: one more or one fewer changes everything
        // placed after it.
        Rng rng(0x5EEDull * 1000003ull + static_cast<uint64_t>(n));
        Layout layout(plan.mask, rng, cv.entryRows);
        const int iceCount = count(mix.ice);
        if (plan.teaching()) {
            // The ice lesson needs its one frozen piece even where the mix asks for no ice.
            if (!layLesson(plan, layout, std::max(iceCount, plan.lesson == Lesson::Ice ? 1 : 0), rng, plan.ice)) {
                std::snprintf(buf, sizeof buf, "level %d: no layout found for the %s lesson", n,
                              lessonName(plan.lesson));
                error = buf;
                return {};
            }
        }
        if (plan.teaching() && (mix.sand.at(t) > 0.f || mix.mice.at(t) > 0.f || mix.flowers.at(t) > 0.f)) {
            // Their cells get random pieces, which a fixed layout must not have.
            std::snprintf(buf, sizeof buf, "level %d: a teaching level cannot have creatures", n);
            error = buf;
            return {};
        }
        // Creatures first (they need room), then the ground, then the ice.
        plan.sand = layout.placeSand(count(mix.sand));
        plan.mice = layout.placeMice(count(mix.mice));
        plan.flowers = layout.placeFlowers(count(mix.flowers));
        plan.bog = layout.placeBog(count(mix.bog));
        plan.lawn = layout.placeLawn(count(mix.lawn));
        // A teaching level already has its ice from layLesson; calling again would replace that
        // list.
        if (!plan.teaching()) plan.ice = layout.placeIce(iceCount);
        // Has to come after the creatures are placed, because sealable looks at the mice and
        // flowers actually on the board. With width 9 and an allowed narrowing of 2, seven top
        // cells pass and six fail.
        if (sealable(plan) && entryCells(plan.mask) < plan.mask.width - cv.sealableTopNarrowing) {
            std::snprintf(buf, sizeof buf,
                          "level %d: pieces get frozen or taken on it, and its %s board lets new pieces in "
                          "through only %d top cells: give it a wider top",
                          n, shapeName(plan.shape.kind), entryCells(plan.mask));
            error = buf;
            return {};
        }

        // Goals and moves.
        // A hard level asks for one kind of piece fewer than its neighbours: fewer of the pieces a
        // player clears count (teaching levels are never hard).
        const int fewerKinds = !plan.teaching() && designedBand(tuning, n).hard ? 1 : 0;
        // At least one kind is asked for, even on a hard level: 3.4 rounds to 3 and becomes 2 when
        // hard, while 1 stays 1.
        const int kinds = std::max(1, std::min(kKinds, roundInt(ch->goalKinds.at(t)) - fewerKinds));
        std::vector<int> order = {0, 1, 2, 3, 4};
        rng.shuffle(order);
        if (plan.teaching()) {
            const int lessonKind = plan.fixed.at(plan.teachB.x, plan.teachB.y);
            // The goals use the first `kinds` entries, so moving the lesson's kind to the front
            // makes sure the guided move counts towards one.
            std::iter_swap(order.begin(), std::find(order.begin(), order.end(), lessonKind));
        }
        // Uses the numbers actually placed, which can be lower than the mix asked for.
        const float moveBonus = cv.movesPerIce * static_cast<float>(plan.ice.size()) +
                                cv.movesPerBog * static_cast<float>(plan.bog.size()) +
                                cv.movesPerMouse * static_cast<float>(plan.mice.size()) +
                                cv.movesPerFlower * static_cast<float>(plan.flowers.size()) +
                                cv.movesPerSand * static_cast<float>(plan.sand.size()) +
                                (plan.season == 4 ? cv.winterMoves : 0.f) +
                                (plan.playableCells() < cv.smallBoardCells ? cv.smallBoardMoves : 0.f);
        if (plan.teaching()) {
            plan.moves = cv.teachingMoves + roundInt(moveBonus);
            for (int i = 0; i < kinds; ++i) plan.goals[static_cast<size_t>(order[static_cast<size_t>(i)])] = cv.teachingGoal;
        } else {
            const float base = cv.movesEasy + (cv.movesHard - cv.movesEasy) * plan.difficulty;
            const float tight = cv.tightEasy + (cv.tightHard - cv.tightEasy) * plan.difficulty;
            // The goal total grows with the base moves, not with the bonus, so bonus moves make a
            // level easier. With 25 base moves, a yield of 1 + 0.5 * 2 kinds and tightness 0.9, it
            // is 25 * 2 * 0.9 = 45.
            float total = base * (cv.yieldBase + cv.yieldPerKind * static_cast<float>(kinds)) * tight;
            // The factors multiply: 0.9 for bog and 0.8 for winter leave 0.72 of the total.
            if (!plan.bog.empty()) total *= cv.bogGoalFactor;
            if (!plan.mice.empty()) total *= cv.mouseGoalFactor;
            if (!plan.flowers.empty()) total *= cv.flowerGoalFactor;
            if (!plan.sand.empty()) total *= cv.sandGoalFactor;
            if (plan.season == 4) total *= cv.winterGoalFactor;
            plan.moves = roundInt(base + moveBonus);
            std::vector<float> weights;
            float sum = 0.f;
            for (int i = 0; i < kinds; ++i) {
                // Weights around 1 make the goals uneven while dividing by their sum keeps the
                // total: 0.8 and 1.2 split 40 into 16 and 24. Rounding and the minimum goal can
                // shift the sum a little.
                weights.push_back(0.8f + 0.4f * static_cast<float>(rng.unit()));
                sum += weights.back();
            }
            for (int i = 0; i < kinds; ++i)
                plan.goals[static_cast<size_t>(order[static_cast<size_t>(i)])] =
                    roundGoal(total * weights[static_cast<size_t>(i)] / sum, cv.minGoal);
        }
        int maxMoves = cv.maxMoves;
        // A limit of zero or less here, or for flowers below, switches that limit off; otherwise
        // the smallest one applies.
        if (sealable(plan) && cv.sealableMaxMoves > 0) maxMoves = std::min(maxMoves, cv.sealableMaxMoves);
        if (!plan.flowers.empty() && cv.flowerMaxMoves > 0) maxMoves = std::min(maxMoves, cv.flowerMaxMoves);
        // The minimum is applied last, so it wins if a limit is set below it.
        plan.moves = std::max(cv.minMoves, std::min(maxMoves, plan.moves));
        if (const Calibration* cal = plan.teaching() ? nullptr : calibrationFor(tuning, n)) {
            // Calibration scales the moves after the first clamp, so the limits are applied again:
            // 25 moves at 1.1 give 27.5, rounded to 28.
            plan.moves = std::max(cv.minMoves, std::min(maxMoves, roundInt(static_cast<float>(plan.moves) * cal->moves)));
            for (int& g : plan.goals)
                if (g > 0) g = roundGoal(static_cast<float>(g) * cal->goals, cv.minGoal);
        }
        // However hard a level is meant to be, no player keeps up with more than this.
        int asked = 0;
        for (int g : plan.goals) asked += g;
        const float most = cv.maxGoalPerMove * static_cast<float>(plan.moves);
        // Scales the goals down in proportion: 20 moves at 2.5 allow 50, so goals of 36 and 24
        // become 30 and 20. Rounding down keeps the sum within the limit, except where the minimum
        // goal lifts a small one back up. A limit of zero or less turns this off.
        if (cv.maxGoalPerMove > 0.f && static_cast<float>(asked) > most)
            for (int& g : plan.goals)
                if (g > 0) g = std::max(cv.minGoal, static_cast<int>(std::floor(static_cast<float>(g) * most / static_cast<float>(asked))));
        // The layout still points to this plan's mask, so it must not be used after the move.
        plans.push_back(std::move(plan));
    }
    return plans;
}

}  // namespace levelgen
