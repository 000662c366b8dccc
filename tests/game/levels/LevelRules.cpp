/*
 * Checks level data against the game's design rules and returns each breach found as a line of
 * text; an empty list means that nothing was found. The checks share no state: each gathers its
 * lines in a local collector and hands them over at the end. A check normally carries on after a
 * breach, so one run shows many problems, and it returns early where later steps would lack the
 * data they need. The level check goes from board to objects, teaching move, room to play and
 * goals, and uses the refill reach both for unreachable cells and for goals that could never be
 * met.
 */
#include "game/levels/LevelRules.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

namespace levels {

namespace {

class Problems {
public:
    explicit Problems(std::string prefix) : m_prefix(std::move(prefix)) {}
    // The implicit this counts as argument 1, so the format is argument 2 and the values start at
    // 3. With the attribute the compiler checks the values against the format.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // vsnprintf cuts a longer message to 399 characters plus the terminator; the prefix is
        // added afterwards and does not count towards that.
        char buf[400];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        m_lines.push_back(m_prefix + buf);
    }
    // Moves the lines out, so it belongs at the very end of a check.
    std::vector<std::string> take() { return std::move(m_lines); }

private:
    std::string m_prefix;
    std::vector<std::string> m_lines;
};

const char* groupName(int type) {
    switch (type) {
        case kTeach: return "teaching";
        case kIce: return "ice";
        case kPieces: return "pieces";
        case kLandform: return "landform";
        case kMouse: return "mouse";
        case kFlower: return "flower";
        case kSand: return "sand trap";
    }
    return "?";
}

// Global ids the tile objects of each group are drawn with (boardTiles.tsx).
bool gidBelongsToGroup(int type, uint32_t gid) {
    switch (type) {
        case kTeach: return gid == 0;  // a plain rectangle
        case kIce: return gid == levelfile::gid::kIce;
        case kPieces: return gid >= levelfile::gid::kPiece0 && gid <= levelfile::gid::kPieceLast;
        case kLandform: return gid == levelfile::gid::kLawn || gid == levelfile::gid::kBog;
        case kMouse: return gid == levelfile::gid::kMouse;
        case kFlower: return gid == levelfile::gid::kFlower;
        case kSand: return gid == levelfile::gid::kSand;
    }
    return false;
}

// Gid 0, an empty cell, is not a background, so the caller has to let it through separately.
bool isCellBackground(uint32_t gid) {
    return gid == levelfile::gid::kCellLight || gid == levelfile::gid::kCellDark ||
           (gid >= levelfile::gid::kSpareCellFirst && gid <= levelfile::gid::kSpareCellLast);
}

// Kinds on the board for line counting: -1 for none; holes hold a barrier that never matches.
struct KindGrid {
    int width = 0;
    int height = 0;
    std::vector<int> kinds;
    // Anything off the board reads as -1, which lets a run stop at the edge without a bounds test
    // of its own.
    int at(int c, int r) const {
        return (c < 0 || r < 0 || c >= width || r >= height) ? -1 : kinds[static_cast<size_t>(r * width + c)];
    }
    // Counts the cell itself once, then walks both ways while the kind stays the same. In a row 4
    // 2 2 2 1, the run from column 2 finds one equal neighbour on each side and gives 3.
    int run(int c, int r, int dc, int dr) const {
        const int k = at(c, r);
        // This return is needed for more than holes: off the board also reads as -1, so a walk
        // looking for -1 would never end.
        if (k < 0) return 0;
        int n = 1;
        for (int i = 1; at(c - i * dc, r - i * dr) == k; ++i) ++n;
        for (int i = 1; at(c + i * dc, r + i * dr) == k; ++i) ++n;
        return n;
    }
    int rowRun(int c, int r) const { return run(c, r, 1, 0); }
    int columnRun(int c, int r) const { return run(c, r, 0, 1); }
    bool lineAt(int c, int r) const { return rowRun(c, r) >= 3 || columnRun(c, r) >= 3; }
};

// Plays the guided move on a copy of the fixed pieces and compares the resulting line with the
// lesson named on the "learn" object. The stages build on each other, so most failures end the
// check. A wrong number of "learn" objects is only reported, because the rectangle can still be
// examined.
void checkTeaching(const LevelMap& m, Problems& p) {
    if (m.learnObjects.size() != 1)
        p.add("a teaching level needs exactly one \"learn\" object, it has %zu", m.learnObjects.size());
    if (!m.hasTeachRect) {
        p.add("the \"learn\" object is not in a Type 1 group: no highlight rectangle is set");
        return;
    }
    for (const MapObject& o : m.objects)
        if (o.groupType == kMouse || o.groupType == kFlower || o.groupType == kSand) {
            p.add("a teaching level has a %s (object %d): its cell gets a random piece", groupName(o.groupType),
                  o.source->id);
            break;
        }

    // The rectangle must cover exactly the two cells of the guided move.
    const engine::Rect& r = m.teachRect;
    const float tw = static_cast<float>(m.tileWidth);
    const float th = static_cast<float>(m.tileHeight);
    const float cx = r.origin.x / tw;
    const float cy = r.origin.y / th;
    const float cw = r.size.width / tw;
    const float ch = r.size.height / th;
    // Whole multiples of the cell size divide exactly, so comparing with floor is reliable. With
    // 72-pixel cells an x of 144 gives 2 and passes, while 150 gives about 2.08 and fails.
    const bool aligned = cx == std::floor(cx) && cy == std::floor(cy) && cw == std::floor(cw) && ch == std::floor(ch);
    const bool twoCells = (cw == 2.f && ch == 1.f) || (cw == 1.f && ch == 2.f);
    if (!aligned || !twoCells) {
        p.add("the \"learn\" rectangle (%g, %g, %g x %g) does not cover exactly two neighbouring cells",
              static_cast<double>(r.origin.x), static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
              static_cast<double>(r.size.height));
        return;
    }
    const int col = static_cast<int>(cx);
    // The rectangle's y runs up from the bottom edge, while rows count down from the top. On a
    // board 9 cells high, a y of 2 cells is row 9 - 1 - 2 = 6.
    const int rowBottom = m.height - 1 - static_cast<int>(cy);
    const int bCol = cw == 2.f ? col + 1 : col;
    // Cell a is the left or upper one and b the right or lower one. A two-cell-high rectangle
    // whose bottom is row 6 has a in row 5 and b in row 6.
    const int aRow = ch == 2.f ? rowBottom - 1 : rowBottom;
    const int aCol = col;
    const int bRow = rowBottom;
    // The inside tests come first, so cell() is not asked for a position off the board.
    if (!m.inside(aCol, aRow) || !m.inside(bCol, bRow) || !m.cell(aCol, aRow).playable ||
        !m.cell(bCol, bRow).playable) {
        p.add("the \"learn\" rectangle is not over two playable cells");
        return;
    }

    KindGrid g{m.width, m.height, std::vector<int>(m.cells.size(), -1)};
    bool complete = true;
    for (int row = 0; row < m.height; ++row) {
        for (int c = 0; c < m.width; ++c) {
            const BoardCell& cell = m.cell(c, row);
            if (!cell.playable) continue;
            // Creature cells are exempt, as their missing fixed piece is not a mistake of the
            // piece group. After the first report the flag silences the rest, but the loop goes on
            // filling the grid.
            if (cell.fixedKind < 0 && cell.creature == 0) {
                if (complete) p.add("cell (%d, %d) has no fixed piece (a Type 3 object on every playable cell)", c, row);
                complete = false;
            }
            // A cell without a fixed piece enters the grid as a negative kind and so cannot be
            // part of a line.
            g.kinds[static_cast<size_t>(row * m.width + c)] = cell.fixedKind;
            if (cell.iceSprite && !cell.frozen)
                p.add("ice on cell (%d, %d) does not freeze its piece: the ice group must follow the pieces", c, row);
        }
    }
    for (int row = 0; row < m.height; ++row)
        for (int c = 0; c < m.width; ++c)
            if (g.lineAt(c, row)) {
                p.add("the fixed pieces already hold a line through cell (%d, %d)", c, row);
                return;
            }

    const BoardCell& a = m.cell(aCol, aRow);
    const BoardCell& b = m.cell(bCol, bRow);
    if (a.frozen || b.frozen || a.fixedKind < 0 || b.fixedKind < 0) {
        p.add("the guided move needs two free pieces at (%d, %d) and (%d, %d)", aCol, aRow, bCol, bRow);
        return;
    }
    // Only the grid is swapped, not the map. The frozen flags read from the map below still fit,
    // because both swapped pieces were just found to be free.
    std::swap(g.kinds[static_cast<size_t>(aRow * m.width + aCol)], g.kinds[static_cast<size_t>(bRow * m.width + bCol)]);
    // The line is judged at a if there is one, and at b only otherwise; when both cells complete a
    // line, the lesson is compared with the one at a.
    int lc = aCol, lr = aRow;
    if (!g.lineAt(lc, lr)) {
        lc = bCol;
        lr = bRow;
    }
    if (!g.lineAt(lc, lr)) {
        p.add("the guided move (%d, %d) <-> (%d, %d) makes no line", aCol, aRow, bCol, bRow);
        return;
    }

    const engine::TmxObject* learn = m.learnObjects.empty() ? nullptr : m.learnObjects.back();
    const std::string lesson = learn ? learn->properties.getString("lesson") : "";
    // A "learn" object without a lesson sets no particular shape, so making some line is enough.
    if (lesson.empty()) return;
    const int row = g.rowRun(lc, lr);
    const int column = g.columnRun(lc, lr);
    // The length that counts is the row's if the row is a line, otherwise the column's. A row of 4
    // with a column of 2 gives 4.
    const int along = row >= 3 ? row : column;
    const bool both = row >= 3 && column >= 3;
    // Does the run through (lc, lr) along (dc, dr) take in a frozen piece?
    auto runHasFrozen = [&](int dc, int dr) {
        const int k = g.at(lc, lr);
        bool found = false;
        // The backward walk starts at 0 and the forward one at 1, so the cell itself is looked at
        // once. The kind here is not negative, since a line runs through it, so the walk ends at
        // the edge before m.cell is asked for a cell outside.
        for (int sgn : {-1, 1})
            for (int i = sgn < 0 ? 0 : 1; g.at(lc + sgn * i * dc, lr + sgn * i * dr) == k; ++i)
                found |= m.cell(lc + sgn * i * dc, lr + sgn * i * dr).frozen;
        return found;
    };
    const bool frozenInLine = (row >= 3 && runHasFrozen(1, 0)) || (column >= 3 && runHasFrozen(0, 1));
    bool ok;
    // The length lessons need an exact count in a single direction: a row of 4 does not pass for
    // "three", and 3 by 3 passes only as "cross". "ice" takes a line of whatever length, as long
    // as it includes a frozen piece.
    if (lesson == "three") ok = !both && along == 3;
    else if (lesson == "four") ok = !both && along == 4;
    else if (lesson == "five") ok = !both && along == 5;
    else if (lesson == "cross") ok = both;
    else if (lesson == "ice") ok = frozenInLine;
    else {
        p.add("unknown lesson \"%s\"", lesson.c_str());
        return;
    }
    if (!ok)
        p.add("the guided move makes a %d-by-%d line at (%d, %d), not the \"%s\" it teaches", row, column, lc, lr,
              lesson.c_str());
}

}  // namespace

// Tells for each cell, in row-by-row order, whether a new piece falling in from the top can get
// there. Holes and sand traps block the way and are themselves left false. Working from the top
// row down means the row above is settled before it is consulted.
std::vector<bool> refillReach(const LevelMap& m) {
    std::vector<bool> fed(m.cells.size(), false);
    auto open = [&](int c, int r) {
        return m.inside(c, r) && m.cell(c, r).playable && m.cell(c, r).creature != kSand;
    };
    auto isFed = [&](int c, int r) { return open(c, r) && fed[static_cast<size_t>(r * m.width + c)]; };
    for (int r = 0; r < m.height; ++r) {
        for (int c = 0; c < m.width; ++c) {
            if (!open(c, r)) continue;
            bool ok;
            // A cell under an open one depends on that cell alone. Only below a hole or a sand
            // trap do pieces slide in from the upper left or right: with a hole at (2, 0), cell
            // (2, 1) is fed from (1, 0) or (3, 0).
            if (r == 0) ok = true;
            else if (open(c, r - 1)) ok = isFed(c, r - 1);
            else ok = isFed(c + 1, r - 1) || isFed(c - 1, r - 1);
            fed[static_cast<size_t>(r * m.width + c)] = ok;
        }
    }
    return fed;
}

// Tells which piece kinds a goal may sensibly ask for. On a teaching map the fixed pieces decide
// this only if no cell can be refilled; one reachable cell is enough for every kind to turn up.
std::vector<bool> kindsThatCanAppear(const LevelMap& m) {
    std::vector<bool> can(kKinds, false);
    bool drawn = !m.teaching;  // ordinary levels start from random pieces of every kind
    const std::vector<bool> fed = refillReach(m);
    for (bool f : fed) drawn |= f;
    for (const BoardCell& c : m.cells)
        if (c.fixedKind >= 0) can[static_cast<size_t>(c.fixedKind)] = true;
    if (drawn) can.assign(kKinds, true);
    return can;
}

std::vector<std::string> checkGoalsFile(const rapidjson::Value& root) {
    Problems p("");
    // Walking the members below requires an object, so another kind of root ends the check here.
    if (!root.IsObject()) {
        p.add("tollgate.json: the root is not an object");
        return p.take();
    }
    for (int n = 1; n <= kLevelCount; ++n) {
        LevelGoals g;
        std::string why;
        if (!readLevelGoals(root, n, g, why)) p.add("%s", why.c_str());
    }
    // The allowed names are spelled out exactly, so a record such as "MyLevel07", or one above the
    // last level, is reported although the reading loop above would not notice it.
    std::set<std::string> known;
    for (int n = 1; n <= kLevelCount; ++n) known.insert("MyLevel" + std::to_string(n));
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it)
        if (!known.count(it->name.GetString()))
            p.add("tollgate.json: member \"%s\" is not the record of a level 1 to %d", it->name.GetString(),
                  kLevelCount);
    return p.take();
}

// Expects the goals and the map to have been read already. The lines come out in the order of the
// sections below, each starting with the level number.
std::vector<std::string> checkLevel(int level, const LevelGoals& goals, const LevelMap& m) {
    Problems p("level " + std::to_string(level) + ": ");

    // ---- the board ----
    if (m.width < 3 || m.height < 3 || m.width > kMaxSide || m.height > kMaxSide)
        p.add("the board is %d x %d cells, the limit is %d x %d", m.width, m.height, kMaxSide, kMaxSide);
    if (m.tileWidth != kCellPixels || m.tileHeight != kCellPixels)
        p.add("cells are %d x %d pixels, not %d x %d", m.tileWidth, m.tileHeight, kCellPixels, kCellPixels);
    // The cells are read through the layer from here on, so without it only the size problems
    // found so far are returned.
    if (!m.layer) {
        p.add("the map has no tile layer \"map\"");
        return p.take();
    }
    if (m.layer->width != m.width || m.layer->height != m.height)
        p.add("the layer \"map\" is %d x %d, the map %d x %d", m.layer->width, m.layer->height, m.width, m.height);
    const auto& tilesets = m.info.tilesets();
    // The count is tested first, so element 0 is read only when there is exactly one tileset.
    if (tilesets.size() != 1 || tilesets[0].firstGid != 1 || tilesets[0].source != "boardTiles.tsx")
        p.add("the map must use only the tileset boardTiles.tsx from gid 1");
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const uint32_t gid = m.layer->gidAt(c, r);
            if ((gid != 0 && !isCellBackground(gid)) || m.layer->flagsAt(c, r) != 0) {
                p.add("cell (%d, %d) of the layer \"map\" has gid %u, not a cell background", c, r, gid);
                // Moving r to the end as well makes the break leave both loops, so only the first
                // bad cell is reported and not a whole wrongly drawn layer.
                r = m.height;
                break;
            }
        }

    // ---- object groups and objects ----
    for (const engine::TmxObjectGroup* g : m.ignoredGroups)
        p.add("object group \"%s\" has no Type from 1 to 7: the game ignores it", g->name.c_str());
    for (const engine::TmxObjectGroup& g : m.info.objectGroups())
        if (g.objects.empty()) p.add("object group \"%s\" is empty", g.name.c_str());

    const size_t n = m.cells.size();
    // Objects are counted per cell, in the same row-by-row order as the cells, so that overlaps
    // can be found once all objects have been seen.
    std::vector<int> ice(n, 0), land(n, 0), pieces(n, 0), creatures(n, 0);
    int mice = 0, flowers = 0, sand = 0, bog = 0, iceCount = 0, teachObjects = 0;
    for (const MapObject& o : m.objects) {
        const engine::TmxObject& s = *o.source;
        const char* gname = groupName(o.groupType);
        // An object with the wrong gid is reported and then skipped, so it does not add to the
        // counts and limits further down.
        if (!gidBelongsToGroup(o.groupType, s.gid)) {
            p.add("object %d has gid %u, which %s objects (Type %d) do not use", s.id, s.gid, gname, o.groupType);
            continue;
        }
        if (s.gidFlags != 0 || s.rotation != 0.f) p.add("object %d is flipped or rotated", s.id);
        // The teaching rectangle covers two cells, so the tests for sitting on a single cell must
        // not see it.
        if (o.groupType == kTeach) {
            ++teachObjects;
            if (s.name != levelfile::kTeachObjectName)
                p.add("object %d in the teaching group is not the \"learn\" object", s.id);
            continue;
        }
        if (!o.hasTarget()) {
            p.add("object %d (%s) is outside every cell", s.id, gname);
            continue;
        }
        const BoardCell& cell = m.cell(o.col, o.row);
        if (!cell.playable) p.add("object %d (%s) is on the hole (%d, %d)", s.id, gname, o.col, o.row);
        const float x0 = static_cast<float>(o.col * m.tileWidth);
        // Object positions are measured from the bottom edge. Row 6 of a board 9 cells high, with
        // 72-pixel cells, starts at (9 - 1 - 6) * 72 = 144.
        const float y0 = static_cast<float>((m.height - 1 - o.row) * m.tileHeight);
        if (s.lowerLeft.x != x0 || s.lowerLeft.y != y0 || s.width != static_cast<float>(m.tileWidth) ||
            s.height != static_cast<float>(m.tileHeight))
            p.add("object %d (%s) does not sit squarely on cell (%d, %d)", s.id, gname, o.col, o.row);
        const size_t at = static_cast<size_t>(o.row * m.width + o.col);
        switch (o.groupType) {
            case kIce: ++ice[at]; ++iceCount; break;
            case kPieces: ++pieces[at]; break;
            case kLandform:
                ++land[at];
                // The comparison adds 1 for a bog and 0 for a lawn; the creature counts below work
                // the same way.
                bog += s.gid == levelfile::gid::kBog;
                break;
            default:
                // Mice, flowers and sand traps share one count per cell, so two different
                // creatures on the same cell are caught as well.
                ++creatures[at];
                mice += o.groupType == kMouse;
                flowers += o.groupType == kFlower;
                sand += o.groupType == kSand;
                if (o.groupType == kMouse && o.col == 0)
                    p.add("the mouse of object %d starts in the leftmost column and leaves at once", s.id);
                break;
        }
    }
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const size_t at = static_cast<size_t>(r * m.width + c);
            if (ice[at] > 1 || land[at] > 1 || pieces[at] > 1 || creatures[at] > 1)
                p.add("cell (%d, %d) holds two objects of one kind", c, r);
            // Ice and a landform may share a cell with each other, but neither may share one with
            // a creature.
            if (creatures[at] > 0 && (ice[at] > 0 || land[at] > 0))
                p.add("cell (%d, %d) holds a creature together with ice or a landform", c, r);
        }

    // ---- teaching or not ----
    for (const MapObject& o : m.objects)
        if (o.source->name == levelfile::kTeachObjectName && o.groupType != kTeach)
            p.add("the \"learn\" object %d is in a %s group, not a Type 1 group", o.source->id, groupName(o.groupType));
    if (m.teaching) {
        if (teachObjects != 1) p.add("the teaching group must hold just the \"learn\" object");
        checkTeaching(m, p);
    } else {
        if (!m.learnObjects.empty()) p.add("a \"learn\" object whose type is false teaches nothing");
        // One line is enough to say that such groups have no effect here, hence the break after
        // the first object.
        for (const MapObject& o : m.objects)
            if (o.groupType == kTeach || o.groupType == kPieces) {
                p.add("a %s group on a level that does not teach: the game ignores it", groupName(o.groupType));
                break;
            }
    }

    // ---- room to play ----
    int playable = 0, open = 0;
    for (const BoardCell& c : m.cells) {
        // A sand trap's cell counts as playable but not as open. The crowding limits below use the
        // playable count, the minimum room uses the open one.
        playable += c.playable;
        open += c.playable && c.creature != kSand;
    }
    if (open < kMinOpenCells) p.add("only %d open cells, at least %d are needed", open, kMinOpenCells);
    const std::vector<bool> fed = refillReach(m);
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const BoardCell& cell = m.cell(c, r);
            if (cell.playable && cell.creature != kSand && !fed[static_cast<size_t>(r * m.width + c)]) {
                p.add("new pieces can never drop into cell (%d, %d)", c, r);
                r = m.height;
                break;
            }
        }
    if (mice > kMaxMice) p.add("%d mice, at most %d", mice, kMaxMice);
    if (flowers > kMaxFlowers) p.add("%d flowers, at most %d", flowers, kMaxFlowers);
    if (sand > kMaxSandTraps) p.add("%d sand traps, at most %d", sand, kMaxSandTraps);
    // The division rounds down: 64 playable cells allow 8 creatures, 63 allow only 7.
    if (mice + flowers + sand > playable / 8)
        p.add("%d creatures on %d cells crowd the board", mice + flowers + sand, playable);
    // Multiplying avoids rounding. On 64 playable cells, 16 bogs pass and 17 fail; by the next
    // rule 21 ice blocks pass (63) and 22 fail (66).
    if (bog * 4 > playable) p.add("%d bog cells rot more than a quarter of the board", bog);
    if (iceCount * 3 > playable) p.add("%d ice blocks freeze more than a third of the board", iceCount);
    if (mice > 0) {
        bool entry = false;
        for (int r = 0; r < m.height; ++r) {
            const BoardCell& cell = m.cell(m.width - 1, r);
            // A single open cell anywhere in the rightmost column is enough for mice to enter.
            entry |= cell.playable && cell.creature != kSand;
        }
        if (!entry) p.add("new mice enter in the rightmost column, which has no open cell");
    }

    // ---- goals ----
    if (goals.elements.empty() || goals.elements[0] != level)
        p.add("element 0 of its record should repeat the level number");
    // Both limits are themselves allowed.
    if (goals.moves < kMinMoves || goals.moves > kMaxMoves)
        p.add("%d moves, not within %d to %d", goals.moves, kMinMoves, kMaxMoves);
    if (goals.season < 1 || goals.season > 4) p.add("season %d is not 1 to 4", goals.season);
    int goalSum = 0;
    const std::vector<bool> can = kindsThatCanAppear(m);
    for (int k = 0; k < kKinds; ++k) {
        const int g = goals.goals[static_cast<size_t>(k)];
        if (g < 0) p.add("a negative goal %d for kind %d", g, k);
        // Only positive goals are summed, so a negative one cannot cancel out a real goal in the
        // two tests after the loop.
        if (g > 0) {
            goalSum += g;
            if (!can[static_cast<size_t>(k)]) p.add("a goal for kind %d, which can never be on the board", k);
        }
    }
    if (goalSum == 0) p.add("no goal: the level would be won before the first move");
    if (goalSum > kMaxGoalPiecesPerMove * goals.moves)
        p.add("%d goal pieces in %d moves is more than %.1f a move", goalSum, goals.moves, kMaxGoalPiecesPerMove);
    return p.take();
}

// Parses the map text itself, because the rules here concern how the file is written, such as its
// id counters and encoding, and not what the board looks like.
std::vector<std::string> checkEditorAttributes(const std::string& text) {
    Problems p("");
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        p.add("not XML");
        return p.take();
    }
    const pugi::xml_node map = doc.child("map");
    if (!map) {
        p.add("no <map> element");
        return p.take();
    }
    for (const char* a : {"version", "tiledversion", "orientation", "renderorder", "width", "height", "tilewidth",
                          "tileheight", "infinite", "nextlayerid", "nextobjectid"})
        if (!map.attribute(a)) p.add("<map> has no %s attribute", a);
    // A missing attribute reads as an empty string, so it is reported here in addition to the line
    // about its absence.
    if (std::string(map.attribute("orientation").as_string()) != "orthogonal") p.add("the map is not orthogonal");
    if (std::string(map.attribute("infinite").as_string()) != "0") p.add("infinite is not \"0\"");
    // A missing counter reads as 0, in which case every layer id or object id counts as out of
    // range.
    const int nextLayer = map.attribute("nextlayerid").as_int();
    const int nextObject = map.attribute("nextobjectid").as_int();
    // Layers and object groups share one set of ids, while objects have their own, so layer 1 and
    // object 1 may exist side by side. Both sets outlive the loop, which makes object ids unique
    // across groups.
    std::set<int> layerIds, objectIds;
    for (pugi::xml_node n : map.children()) {
        const std::string name = n.name();
        if (name != "layer" && name != "objectgroup") continue;
        const int id = n.attribute("id").as_int(0);
        // With a nextlayerid of 4, the ids 1 to 3 are valid. The insert comes last, so an id out
        // of range is not recorded, and it reports false for one already seen.
        if (id <= 0 || id >= nextLayer || !layerIds.insert(id).second)
            p.add("%s \"%s\" has id %d: ids must be unique and below nextlayerid %d", name.c_str(),
                  n.attribute("name").as_string(), id, nextLayer);
        if (name == "layer") {
            const pugi::xml_node data = n.child("data");
            // The mere presence of a compression attribute is refused, whatever its value.
            if (std::string(data.attribute("encoding").as_string()) != "csv" || data.attribute("compression"))
                p.add("layer \"%s\" is not stored as csv", n.attribute("name").as_string());
        }
        for (pugi::xml_node o : n.children("object")) {
            const int oid = o.attribute("id").as_int(0);
            if (oid <= 0 || oid >= nextObject || !objectIds.insert(oid).second)
                p.add("object id %d: ids must be unique and below nextobjectid %d", oid, nextObject);
        }
    }
    return p.take();
}

std::vector<std::string> checkBoardTileset(const engine::TmxTileset& t) {
    Problems p("boardTiles.tsx: ");
    if (t.name != "board") p.add("name \"%s\", not \"board\"", t.name.c_str());
    if (t.tileWidth != kCellPixels || t.tileHeight != kCellPixels)
        p.add("tiles are %d x %d, not %d x %d", t.tileWidth, t.tileHeight, kCellPixels, kCellPixels);
    if (t.columns != 8 || t.tileCount != 16) p.add("%d columns and %d tiles, not 8 and 16", t.columns, t.tileCount);
    if (t.spacing != 0 || t.margin != 0) p.add("spacing %d and margin %d, not 0", t.spacing, t.margin);
    // 16 tiles in 8 columns make 2 rows, so 72-pixel cells require an image of 8 * 72 = 576 by 2 *
    // 72 = 144. The message spells these numbers out and must follow if the cell size changes.
    if (t.imageSource != "boardTiles.png" || t.imageWidth != 8 * kCellPixels || t.imageHeight != 2 * kCellPixels)
        p.add("image \"%s\" %d x %d, not \"boardTiles.png\" 576 x 144", t.imageSource.c_str(), t.imageWidth,
              t.imageHeight);
    return p.take();
}

}  // namespace levels
