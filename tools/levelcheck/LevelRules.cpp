/*
 * Checks a level's goals, map, editor attributes and the shared tileset against the design rules,
 * and returns what it finds as a list of Problem values. Each check fills a local Problems
 * collector and gives its list away at the end. checkLevel expects a map already built by one of
 * the readers; it works from the board through the objects, the teaching part and the room to play
 * to the goals, and stops early where the rest would have nothing to stand on. The teaching part
 * plays the guided move on a copy of the piece kinds, while the drop and goal checks rest on
 * refillReach.
 */
#include "levelcheck/LevelRules.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "engine/FileUtils.h"
#include "engine/Image.h"

namespace levels {

namespace {

// Collects problems in the order they are found. Both entry points take printf formats, which the
// attributes let the compiler check; their positions count the hidden this as argument 1, so a new
// parameter before the format shifts them.
class Problems {
public:
    // A problem of the level as a whole, against `rule`.
    void add(const char* rule, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        va_list ap;
        va_start(ap, format);
        // Column and row -1 stand for a problem without a cell.
        push(rule, -1, -1, format, ap);
        va_end(ap);
    }
    // A problem on cell (col, row).
    void at(int col, int row, const char* rule, const char* format, ...) __attribute__((format(printf, 5, 6))) {
        va_list ap;
        va_start(ap, format);
        push(rule, col, row, format, ap);
        va_end(ap);
    }
    // Moves the list out, so this is the last call on a collector.
    std::vector<Problem> take() { return std::move(m_found); }

private:
    void push(const char* rule, int col, int row, const char* format, va_list ap) {
        // A message longer than 399 characters is cut off at that length.
        char buf[400];
        std::vsnprintf(buf, sizeof buf, format, ap);
        m_found.push_back(Problem{rule, col, row, buf});
    }
    std::vector<Problem> m_found;
};

// The rules in a designer's words, the way a level check names them.
namespace rule {
// Problem::line prints these texts in brackets behind the message, so they must read well on their
// own.
const char* const kBoardSize = "the board fits the screen";
const char* const kTileSize = "cells have the board's tile size";
const char* const kShapeLayer = "the board's shape is the tile layer \"map\"";
const char* const kOneTileset = "maps use the board tileset alone";
const char* const kCellTiles = "the layer \"map\" holds cell tiles only";
const char* const kGroupType = "every object group says what it holds";
const char* const kNoEmptyGroup = "no empty object groups";
const char* const kGroupTile = "each object group uses its own tile";
const char* const kUpright = "objects are not flipped or rotated";
const char* const kOnBoard = "objects stand on the board";
const char* const kOnPlayable = "obstacles and creatures stand on playable cells";
const char* const kSquare = "objects sit squarely on one cell";
const char* const kMouseRoom = "a mouse starts with room to walk";
const char* const kOnePerCell = "one object of a kind per cell";
const char* const kCreatureAlone = "creatures stand on plain cells";
const char* const kTeachGroup = "the teaching group holds just the \"learn\" rectangle";
const char* const kOnlyTeaching = "highlight and fixed pieces belong to teaching levels";
const char* const kOneLearn = "a teaching level has one \"learn\" rectangle";
const char* const kNoCreatureTeaching = "teaching levels have no creatures";
const char* const kHighlight = "the highlight covers the two cells of the guided move";
const char* const kFixedPieces = "every playable cell of a teaching level has a fixed piece";
const char* const kIceAfterPieces = "ice on a teaching level comes after the pieces";
const char* const kNoReadyLine = "the fixed pieces hold no ready-made line";
const char* const kFreeMove = "the guided move swaps two free pieces";
const char* const kMoveLines = "the guided move makes a line";
const char* const kLesson = "the guided move shows what its lesson names";
const char* const kOpenCells = "enough open cells to play on";
const char* const kRefill = "new pieces can drop into every cell";
const char* const kCreatureCount = "mice, flowers and sand traps within their limits";
const char* const kCrowd = "creatures leave room to play";
const char* const kBogShare = "bog rots at most a quarter of the board";
const char* const kIceShare = "ice freezes at most a third of the board";
const char* const kMouseEntry = "mice can enter in the rightmost column";
const char* const kRecordNumber = "the goals row starts with its level number";
const char* const kMoves = "moves within limits";
const char* const kSeason = "the season is 1 to 4: spring, summer, autumn, winter";
const char* const kGoals = "goals a player can reach";
const char* const kGoalsRow = "every level has a full goals row";
const char* const kGoalsOnly = "the goals file holds level rows only";
const char* const kEditor = "Tiled opens and saves the map as it is";
const char* const kTileset = "boardTiles.tsx is the tileset the board art is drawn for";
const char* const kTilesetPicture = "the tileset's picture lies beside it, or the editor shows placeholders";
}  // namespace rule

// The names go straight into messages such as "a mouse group". They are literals, so callers may
// keep the pointer.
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
    // Compares the gid without its flip flags, which checkLevel tests separately. A type outside
    // the listed ones owns no tile.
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

// Gid 0 does not count as a background here; the caller accepts it separately as a hole.
bool isCellBackground(uint32_t gid) {
    return gid == levelfile::gid::kCellLight || gid == levelfile::gid::kCellDark ||
           (gid >= levelfile::gid::kSpareCellFirst && gid <= levelfile::gid::kSpareCellLast);
}

// A tile as the editor's tileset names it: "the ice tile", "tile 20".
std::string tileWord(const LevelMap& m, uint32_t gid) {
    // Falls back step by step: the tile's type, then its local number, then the plain gid when no
    // tileset covers it.
    const engine::TmxTileset* ts = m.info.tilesetForGid(gid);
    const engine::TmxTileInfo* t = ts ? ts->tile(ts->localId(gid)) : nullptr;
    if (t && !t->type.empty()) return "the " + t->type + " tile";
    return "tile " + std::to_string(ts ? ts->localId(gid) : gid);
}

// What an object stands for: "bog object 12".
std::string objectWord(const LevelMap& m, const MapObject& o) {
    // The landform group holds two sorts of tile, so its word comes from the tile's type. The gid
    // is tested first, so that a foreign tile keeps the group's name instead of lending its own.
    std::string what = groupName(o.groupType);
    if (o.groupType == kLandform && gidBelongsToGroup(kLandform, o.source->gid)) {
        const engine::TmxTileset* ts = m.info.tilesetForGid(o.source->gid);
        const engine::TmxTileInfo* t = ts ? ts->tile(ts->localId(o.source->gid)) : nullptr;
        if (t && !t->type.empty()) what = t->type;
    }
    return what + " object " + std::to_string(o.source->id);
}

// Kinds on the board for line counting: -1 for none; holes hold a barrier that never matches.
struct KindGrid {
    int width = 0;
    int height = 0;
    std::vector<int> kinds;
    // Everything outside the board reads as -1, which lets the loops in run stop at the edges
    // without bounds tests of their own.
    int at(int c, int r) const {
        return (c < 0 || r < 0 || c >= width || r >= height) ? -1 : kinds[static_cast<size_t>(r * width + c)];
    }
    // Length of the unbroken run of equal kinds through the cell, counted backwards and then
    // forwards. In a row 1 2 2 2 0, asking at column 2 gives 1 for the cell, 1 to the left and 1
    // to the right, so 3.
    int run(int c, int r, int dc, int dr) const {
        const int k = at(c, r);
        // This exit is needed to end the loops: with k at -1 the cells beyond the edge would match
        // for ever.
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

// Runs in stages: the rectangle, the fixed pieces, the guided move and its lesson. Most stages
// return on failure because the next one uses their result, so fixing one problem can bring up
// another.
void checkTeaching(const LevelMap& m, Problems& p) {
    // A wrong count does not end the check, since the rectangle may still be usable.
    if (m.learnObjects.size() != 1)
        p.add(rule::kOneLearn, "a teaching level needs exactly one \"learn\" object, it has %zu",
              m.learnObjects.size());
    if (!m.hasTeachRect) {
        p.add(rule::kTeachGroup, "the \"learn\" object is not in a Type 1 group: no highlight rectangle is set");
        return;
    }
    for (const MapObject& o : m.objects)
        if (o.groupType == kMouse || o.groupType == kFlower || o.groupType == kSand) {
            p.at(o.col, o.row, rule::kNoCreatureTeaching,
                 "a teaching level has a %s (object %d): its cell gets a random piece", groupName(o.groupType),
                 o.source->id);
            // One creature is enough to report; the rest would repeat the same message.
            break;
        }

    // The rectangle must cover exactly the two cells of the guided move.
    const engine::Rect& r = m.teachRect;
    // The rectangle is turned from pixels into cell units. With 72-pixel tiles, (144, 72, 144 x
    // 72) becomes column 2, height 1 from the bottom, 2 wide and 1 high.
    const float tw = static_cast<float>(m.tileWidth);
    const float th = static_cast<float>(m.tileHeight);
    const float cx = r.origin.x / tw;
    const float cy = r.origin.y / th;
    const float cw = r.size.width / tw;
    const float ch = r.size.height / th;
    // Comparing floats exactly works here because a whole multiple of the tile size divides
    // without a remainder. A rectangle off by one pixel is therefore refused.
    const bool aligned = cx == std::floor(cx) && cy == std::floor(cy) && cw == std::floor(cw) && ch == std::floor(ch);
    const bool twoCells = (cw == 2.f && ch == 1.f) || (cw == 1.f && ch == 2.f);
    if (!aligned || !twoCells) {
        p.add(rule::kHighlight,
              "the \"learn\" rectangle (%g, %g, %g x %g) does not cover exactly two neighbouring cells",
              static_cast<double>(r.origin.x), static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
              static_cast<double>(r.size.height));
        return;
    }
    const int col = static_cast<int>(cx);
    // The map's y runs up while rows run down. On a board of 8 rows, cy 1 is row 6; a 2 x 1
    // rectangle at column 2 then gives a = (2, 6) and b = (3, 6), and a 1 x 2 one gives a = (2, 5)
    // and b = (2, 6).
    const int rowBottom = m.height - 1 - static_cast<int>(cy);
    const int bCol = cw == 2.f ? col + 1 : col;
    const int aRow = ch == 2.f ? rowBottom - 1 : rowBottom;
    const int aCol = col;
    const int bRow = rowBottom;
    // The inside tests come first because cell() indexes without a bounds check.
    if (!m.inside(aCol, aRow) || !m.inside(bCol, bRow) || !m.cell(aCol, aRow).playable ||
        !m.cell(bCol, bRow).playable) {
        p.add(rule::kHighlight, "the \"learn\" rectangle is not over two playable cells");
        return;
    }

    // Starts at -1 throughout, so holes keep that value and break up runs like the board's edge
    // does.
    KindGrid g{m.width, m.height, std::vector<int>(m.cells.size(), -1)};
    // Limits the missing-piece report to the first cell; the scan itself goes on to fill the grid.
    bool complete = true;
    for (int row = 0; row < m.height; ++row) {
        for (int c = 0; c < m.width; ++c) {
            const BoardCell& cell = m.cell(c, row);
            if (!cell.playable) continue;
            // A creature's cell is left out because its piece is random and the creature has been
            // reported above.
            if (cell.fixedKind < 0 && cell.creature == 0) {
                if (complete)
                    p.at(c, row, rule::kFixedPieces, "no fixed piece (a Type 3 object on every playable cell)");
                complete = false;
            }
            // A cell without a fixed piece stores -1 here, so an unknown piece cannot add to a
            // line.
            g.kinds[static_cast<size_t>(row * m.width + c)] = cell.fixedKind;
            // Such a cell has the ice sprite but a free piece, which is what build leaves when the
            // ice group comes before the pieces.
            if (cell.iceSprite && !cell.frozen)
                p.at(c, row, rule::kIceAfterPieces,
                     "the ice does not freeze its piece: the ice group must follow the pieces");
        }
    }
    // The board must be free of lines before the swap, otherwise a line found afterwards could not
    // be put down to the guided move. The first hit ends the check.
    for (int row = 0; row < m.height; ++row)
        for (int c = 0; c < m.width; ++c)
            if (g.lineAt(c, row)) {
                p.at(c, row, rule::kNoReadyLine, "the fixed pieces already hold a line through this cell");
                return;
            }

    const BoardCell& a = m.cell(aCol, aRow);
    const BoardCell& b = m.cell(bCol, bRow);
    // Both ends need a known kind and no ice, or the swap below would mean nothing.
    if (a.frozen || b.frozen || a.fixedKind < 0 || b.fixedKind < 0) {
        p.add(rule::kFreeMove, "the guided move needs two free pieces at (%d, %d) and (%d, %d)", aCol, aRow, bCol,
              bRow);
        return;
    }
    // Only the kinds change places. The frozen flags in the map stay where they are, which fits
    // because both pieces are free.
    std::swap(g.kinds[static_cast<size_t>(aRow * m.width + aCol)], g.kinds[static_cast<size_t>(bRow * m.width + bCol)]);
    // The line is looked for at a first and at b only when a has none. When both ends make one,
    // the lesson is judged by the line at a.
    int lc = aCol, lr = aRow;
    if (!g.lineAt(lc, lr)) {
        lc = bCol;
        lr = bRow;
    }
    if (!g.lineAt(lc, lr)) {
        p.add(rule::kMoveLines, "the guided move (%d, %d) <-> (%d, %d) makes no line", aCol, aRow, bCol, bRow);
        return;
    }

    // The last "learn" object is used, and without a lesson property there is nothing more to
    // compare.
    const engine::TmxObject* learn = m.learnObjects.empty() ? nullptr : m.learnObjects.back();
    const std::string lesson = learn ? learn->properties.getString("lesson") : "";
    if (lesson.empty()) return;
    const int row = g.rowRun(lc, lr);
    const int column = g.columnRun(lc, lr);
    // The row counts when it is long enough, otherwise the column. One of them is at least 3,
    // because lineAt has just held for this cell.
    const int along = row >= 3 ? row : column;
    const bool both = row >= 3 && column >= 3;
    // Does the run through (lc, lr) along (dc, dr) take in a frozen piece?
    auto runHasFrozen = [&](int dc, int dr) {
        // The kind is not -1 here, so the loops end at the board's edge at the latest and cell()
        // is asked about cells inside only.
        const int k = g.at(lc, lr);
        bool found = false;
        // The backward walk starts at 0 to take in the cell itself, and the forward walk at 1 so
        // as not to visit it twice.
        for (int sgn : {-1, 1})
            for (int i = sgn < 0 ? 0 : 1; g.at(lc + sgn * i * dc, lr + sgn * i * dr) == k; ++i)
                found |= m.cell(lc + sgn * i * dc, lr + sgn * i * dr).frozen;
        return found;
    };
    // A direction counts only when it forms a line: a frozen neighbour in a run of two is not part
    // of the result.
    const bool frozenInLine = (row >= 3 && runHasFrozen(1, 0)) || (column >= 3 && runHasFrozen(0, 1));
    bool ok;
    // The lengths are exact and exclude a cross. A row of 4 with a column of 1 passes as "four"
    // but not as "three"; 3 by 3 passes as "cross". The "ice" lesson accepts a line of any length
    // or shape with a frozen piece in it.
    if (lesson == "three") ok = !both && along == 3;
    else if (lesson == "four") ok = !both && along == 4;
    else if (lesson == "five") ok = !both && along == 5;
    else if (lesson == "cross") ok = both;
    else if (lesson == "ice") ok = frozenInLine;
    else {
        p.add(rule::kLesson, "unknown lesson \"%s\": three, four, five, cross or ice", lesson.c_str());
        return;
    }
    if (!ok)
        p.at(lc, lr, rule::kLesson, "the guided move makes a %d-by-%d line here, not the \"%s\" it teaches", row,
             column, lesson.c_str());
}

}  // namespace

// Gives for example "cell (3, 4): ice object 12 is on a hole [rule: obstacles and creatures stand
// on playable cells]". The cell part is left out for problems of the whole level.
std::string Problem::line() const {
    std::string s;
    if (hasCell()) s = "cell (" + std::to_string(col) + ", " + std::to_string(row) + "): ";
    return s + text + " [rule: " + rule + "]";
}

// Marks the cells that new pieces can drop into, in the same row-major order as the cells. One
// pass from the top is enough, because a cell depends on the row above it alone.
std::vector<bool> refillReach(const LevelMap& m) {
    std::vector<bool> fed(m.cells.size(), false);
    // A sand trap blocks the way like a hole does. The inside test guards the lookups, so the
    // callers below may ask about columns beyond the edge.
    auto open = [&](int c, int r) {
        return m.inside(c, r) && m.cell(c, r).playable && m.cell(c, r).creature != kSand;
    };
    auto isFed = [&](int c, int r) { return open(c, r) && fed[static_cast<size_t>(r * m.width + c)]; };
    for (int r = 0; r < m.height; ++r) {
        for (int c = 0; c < m.width; ++c) {
            if (!open(c, r)) continue;
            bool ok;
            // The top row is fed directly. Below an open cell, pieces come straight down, so that
            // cell alone decides. Below a hole or a sand trap they come diagonally: under a hole
            // at (2, 3), the cell (2, 4) is fed when (1, 3) or (3, 3) is.
            if (r == 0) ok = true;
            else if (open(c, r - 1)) ok = isFed(c, r - 1);
            else ok = isFed(c + 1, r - 1) || isFed(c - 1, r - 1);
            fed[static_cast<size_t>(r * m.width + c)] = ok;
        }
    }
    return fed;
}

// Tells for each kind whether it can be on the board at some time. On a teaching level without a
// single fed cell, only the kinds of the fixed pieces remain.
std::vector<bool> kindsThatCanAppear(const LevelMap& m) {
    std::vector<bool> can(kKinds, false);
    bool drawn = !m.teaching;  // ordinary levels start from random pieces of every kind
    const std::vector<bool> fed = refillReach(m);
    // One fed cell is enough, since a new piece may be of any kind.
    for (bool f : fed) drawn |= f;
    for (const BoardCell& c : m.cells)
        if (c.fixedKind >= 0) can[static_cast<size_t>(c.fixedKind)] = true;
    if (drawn) can.assign(kKinds, true);
    return can;
}

// Wraps the reason given by readLevelGoals, so that an unread row is reported under the same rule
// as in checkGoalsFile.
Problem goalsRowUnread(const std::string& why) { return Problem{rule::kGoalsRow, -1, -1, why}; }

// Looks both ways: each level needs a readable row, and each member must belong to a level.
// Members are compared by their exact name, so "MyLevel07" or "MyLevel115" is reported.
std::vector<Problem> checkGoalsFile(const rapidjson::Value& root) {
    Problems p;
    // Looking up and walking members both need an object, so nothing further can be checked on
    // another root.
    if (!root.IsObject()) {
        p.add(rule::kGoalsRow, "tollgate.json: the root is not an object");
        return p.take();
    }
    for (int n = 1; n <= kLevelCount; ++n) {
        LevelGoals g;
        std::string why;
        // The reason goes through "%s" so that a percent sign in it would stay plain text.
        if (!readLevelGoals(root, n, g, why)) p.add(rule::kGoalsRow, "%s", why.c_str());
    }
    std::set<std::string> known;
    for (int n = 1; n <= kLevelCount; ++n) known.insert("MyLevel" + std::to_string(n));
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it)
        if (!known.count(it->name.GetString()))
            p.add(rule::kGoalsOnly, "tollgate.json: member \"%s\" is not the record of a level 1 to %d",
                  it->name.GetString(), kLevelCount);
    return p.take();
}

// The goals may be empty when no row could be read; the map is still checked in full. Most
// findings do not end the check, so one run lists as much as possible.
std::vector<Problem> checkLevel(int level, const LevelGoals& goals, const LevelMap& m) {
    Problems p;

    // ---- the board ----
    if (m.width < 3 || m.height < 3 || m.width > kMaxSide || m.height > kMaxSide)
        p.add(rule::kBoardSize, "the board is %d x %d cells, the limit is %d x %d", m.width, m.height, kMaxSide,
              kMaxSide);
    if (m.tileWidth != kCellPixels || m.tileHeight != kCellPixels)
        p.add(rule::kTileSize, "cells are %d x %d pixels, not %d x %d", m.tileWidth, m.tileHeight, kCellPixels,
              kCellPixels);
    // Without the layer all cells are holes, and the checks below would only repeat that in other
    // words.
    if (!m.layer) {
        p.add(rule::kShapeLayer, "the map has no tile layer \"map\"");
        return p.take();
    }
    if (m.layer->width != m.width || m.layer->height != m.height)
        p.add(rule::kShapeLayer, "the layer \"map\" is %d x %d, the map %d x %d", m.layer->width, m.layer->height,
              m.width, m.height);
    // The gids in the level file codes count from a first gid of 1; another start would shift each
    // tile to a different number. The size is tested first, so the first element exists when it is
    // read.
    const auto& tilesets = m.info.tilesets();
    if (tilesets.size() != 1 || tilesets[0].firstGid != 1 || tilesets[0].source != "boardTiles.tsx")
        p.add(rule::kOneTileset, "the map must use only the tileset boardTiles.tsx from gid 1");
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const uint32_t gid = m.layer->gidAt(c, r);
            // Gid 0 is a hole and is allowed. Flags are tested as well, since a flipped background
            // still has a valid gid.
            if ((gid != 0 && !isCellBackground(gid)) || m.layer->flagsAt(c, r) != 0) {
                p.at(c, r, rule::kCellTiles, "the layer \"map\" has %s%s here, not a cell background",
                     tileWord(m, gid).c_str(), m.layer->flagsAt(c, r) ? " flipped or rotated" : "");
                // Setting r to the height ends the outer loop too, so a layer drawn with wrong
                // tiles gives one message rather than one for each cell.
                r = m.height;
                break;
            }
        }

    // ---- object groups and objects ----
    for (const engine::TmxObjectGroup* g : m.ignoredGroups)
        p.add(rule::kGroupType, "object group \"%s\" has no Type from 1 to 7: the game ignores it", g->name.c_str());
    for (const engine::TmxObjectGroup& g : m.info.objectGroups())
        if (g.objects.empty()) p.add(rule::kNoEmptyGroup, "object group \"%s\" is empty", g.name.c_str());

    // The counters below have one entry per cell and use the same row-major index as the cells.
    const size_t n = m.cells.size();
    std::vector<int> ice(n, 0), land(n, 0), pieces(n, 0), creatures(n, 0);
    int mice = 0, flowers = 0, sand = 0, bog = 0, iceCount = 0, teachObjects = 0;
    for (const MapObject& o : m.objects) {
        const engine::TmxObject& s = *o.source;
        const char* gname = groupName(o.groupType);
        // An object with a foreign tile is left out of the counts below. One that has no target
        // cell passes -1 for column and row, as a problem without a cell does.
        if (!gidBelongsToGroup(o.groupType, s.gid)) {
            const std::string drawn = s.gid ? "drawn with " + tileWord(m, s.gid) : "not a tile object";
            p.at(o.col, o.row, rule::kGroupTile, "object %d is %s, which %s objects (Type %d) do not use", s.id,
                 drawn.c_str(), gname, o.groupType);
            continue;
        }
        if (s.gidFlags != 0 || s.rotation != 0.f)
            p.at(o.col, o.row, rule::kUpright, "%s is flipped or rotated", objectWord(m, o).c_str());
        // The teaching rectangle covers two cells, so the tests for a single target cell further
        // down do not suit it.
        if (o.groupType == kTeach) {
            ++teachObjects;
            if (s.name != levelfile::kTeachObjectName)
                p.add(rule::kTeachGroup, "object %d in the teaching group is not the \"learn\" object", s.id);
            continue;
        }
        // Must come before the cell lookup, which would otherwise be asked for column and row -1.
        if (!o.hasTarget()) {
            p.add(rule::kOnBoard, "object %d (%s) at %g, %g pixels is outside every cell", s.id, gname,
                  static_cast<double>(s.x), static_cast<double>(s.y));
            continue;
        }
        const BoardCell& cell = m.cell(o.col, o.row);
        if (!cell.playable) p.at(o.col, o.row, rule::kOnPlayable, "%s is on a hole", objectWord(m, o).c_str());
        // The target cell is found by the object's centre, so an object can be off by some pixels
        // and still have one. At x 80 with 72-pixel tiles the centre is 116, in column 1, but the
        // cell starts at 72 and the object is reported.
        const float x0 = static_cast<float>(o.col * m.tileWidth);
        const float y0 = static_cast<float>((m.height - 1 - o.row) * m.tileHeight);
        if (s.lowerLeft.x != x0 || s.lowerLeft.y != y0 || s.width != static_cast<float>(m.tileWidth) ||
            s.height != static_cast<float>(m.tileHeight))
            p.at(o.col, o.row, rule::kSquare, "%s does not sit squarely on the cell", objectWord(m, o).c_str());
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
                ++creatures[at];
                mice += o.groupType == kMouse;
                flowers += o.groupType == kFlower;
                sand += o.groupType == kSand;
                if (o.groupType == kMouse && o.col == 0)
                    p.at(o.col, o.row, rule::kMouseRoom,
                         "the mouse of object %d starts in the leftmost column and leaves at once", s.id);
                break;
        }
    }
    // Done after all objects are counted, because the groups may come in any order in the file.
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const size_t at = static_cast<size_t>(r * m.width + c);
            // Creatures share one counter, so a mouse and a flower on the same cell are reported
            // here as well.
            if (ice[at] > 1 || land[at] > 1 || pieces[at] > 1 || creatures[at] > 1)
                p.at(c, r, rule::kOnePerCell, "the cell holds two objects of one kind");
            if (creatures[at] > 0 && (ice[at] > 0 || land[at] > 0))
                p.at(c, r, rule::kCreatureAlone, "the cell holds a creature together with ice or a landform");
        }

    // ---- teaching or not ----
    for (const MapObject& o : m.objects)
        if (o.source->name == levelfile::kTeachObjectName && o.groupType != kTeach)
            p.add(rule::kTeachGroup, "the \"learn\" object %d is in a %s group, not a Type 1 group", o.source->id,
                  groupName(o.groupType));
    if (m.teaching) {
        // Objects of the group that are not plain rectangles were skipped before the count, so a
        // "learn" object drawn with a tile gives 0 here.
        if (teachObjects != 1) p.add(rule::kTeachGroup, "the teaching group must hold just the \"learn\" object");
        checkTeaching(m, p);
    } else {
        if (!m.learnObjects.empty())
            p.add(rule::kOnlyTeaching, "a \"learn\" object whose type is false teaches nothing");
        // One message is enough for a level, so the loop ends at the first such object.
        for (const MapObject& o : m.objects)
            if (o.groupType == kTeach || o.groupType == kPieces) {
                p.add(rule::kOnlyTeaching, "a %s group on a level that does not teach: the game ignores it",
                      groupName(o.groupType));
                break;
            }
    }

    // ---- room to play ----
    int playable = 0, open = 0;
    // Sand traps stand on playable cells but leave no room for pieces, so the shares below go by
    // playable and the room to play by open.
    for (const BoardCell& c : m.cells) {
        playable += c.playable;
        open += c.playable && c.creature != kSand;
    }
    if (open < kMinOpenCells)
        p.add(rule::kOpenCells, "only %d open cells, at least %d are needed", open, kMinOpenCells);
    const std::vector<bool> fed = refillReach(m);
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const BoardCell& cell = m.cell(c, r);
            // A sand trap's cell is not fed either, by the way refillReach works, and must not be
            // reported for it.
            if (cell.playable && cell.creature != kSand && !fed[static_cast<size_t>(r * m.width + c)]) {
                p.at(c, r, rule::kRefill, "new pieces can never drop into this cell");
                r = m.height;
                break;
            }
        }
    if (mice > kMaxMice) p.add(rule::kCreatureCount, "%d mice, at most %d", mice, kMaxMice);
    if (flowers > kMaxFlowers) p.add(rule::kCreatureCount, "%d flowers, at most %d", flowers, kMaxFlowers);
    if (sand > kMaxSandTraps) p.add(rule::kCreatureCount, "%d sand traps, at most %d", sand, kMaxSandTraps);
    // The division rounds down: 50 playable cells allow 6 creatures, and the seventh is reported.
    if (mice + flowers + sand > playable / 8)
        p.add(rule::kCrowd, "%d creatures on %d cells crowd the board (one per 8 cells at most)", mice + flowers + sand,
              playable);
    // Multiplying avoids rounding. On 50 cells, 12 bogs make 48 and pass, while 13 make 52 and are
    // reported.
    if (bog * 4 > playable) p.add(rule::kBogShare, "%d bog cells rot more than a quarter of the board", bog);
    // On 50 cells, 16 ice blocks make 48 and pass, while 17 make 51 and are reported.
    if (iceCount * 3 > playable)
        p.add(rule::kIceShare, "%d ice blocks freeze more than a third of the board", iceCount);
    // The entry column matters only when the map itself has mice; one open cell in it is enough.
    if (mice > 0) {
        bool entry = false;
        for (int r = 0; r < m.height; ++r) {
            const BoardCell& cell = m.cell(m.width - 1, r);
            entry |= cell.playable && cell.creature != kSand;
        }
        if (!entry) p.add(rule::kMouseEntry, "new mice enter in the rightmost column, which has no open cell");
    }

    // ---- goals ----
    if (goals.elements.empty()) return p.take();  // no row was read; the reader says why
    // The first element has no part in play values here; it guards against a row copied to another
    // level without its number being changed.
    if (goals.elements[0] != level)
        p.add(rule::kRecordNumber, "element 0 of its record should repeat the level number %d", level);
    if (goals.moves < kMinMoves || goals.moves > kMaxMoves)
        p.add(rule::kMoves, "%d moves, not within %d to %d", goals.moves, kMinMoves, kMaxMoves);
    if (goals.season < 1 || goals.season > 4) p.add(rule::kSeason, "season %d is not 1 to 4", goals.season);
    // Only goals above zero are added, so a negative one cannot cancel out another and hide an
    // empty or excessive total.
    int goalSum = 0;
    // Taken from the map, so the goals are judged against the pieces this board can really show.
    const std::vector<bool> can = kindsThatCanAppear(m);
    for (int k = 0; k < kKinds; ++k) {
        const int g = goals.goals[static_cast<size_t>(k)];
        if (g < 0) p.add(rule::kGoals, "a negative goal %d for kind %d", g, k);
        if (g > 0) {
            goalSum += g;
            if (!can[static_cast<size_t>(k)])
                p.add(rule::kGoals, "a goal for kind %d, which can never be on the board", k);
        }
    }
    if (goalSum == 0) p.add(rule::kGoals, "no goal: the level would be won before the first move");
    // The limit grows with the moves: with 20 moves, the sum may reach 20 times the allowed pieces
    // per move.
    if (goalSum > kMaxGoalPiecesPerMove * goals.moves)
        p.add(rule::kGoals, "%d goal pieces in %d moves is more than %.1f a move", goalSum, goals.moves,
              kMaxGoalPiecesPerMove);
    return p.take();
}

// Works on the raw XML rather than on a loaded map, and looks at the attributes the editor writes.
// It needs no LevelMap, so it can run on a text that the map reader refuses.
std::vector<Problem> checkEditorAttributes(const std::string& text) {
    Problems p;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        p.add(rule::kEditor, "not XML");
        return p.take();
    }
    const pugi::xml_node map = doc.child("map");
    if (!map) {
        p.add(rule::kEditor, "no <map> element");
        return p.take();
    }
    // A missing attribute does not end the check, so one run names all of them.
    for (const char* a : {"version", "tiledversion", "orientation", "renderorder", "width", "height", "tilewidth",
                          "tileheight", "infinite", "nextlayerid", "nextobjectid"})
        if (!map.attribute(a)) p.add(rule::kEditor, "<map> has no %s attribute", a);
    // A missing attribute reads as an empty string, so it is reported here in addition to the loop
    // above.
    if (std::string(map.attribute("orientation").as_string()) != "orthogonal")
        p.add(rule::kEditor, "the map is not orthogonal");
    if (std::string(map.attribute("infinite").as_string()) != "0") p.add(rule::kEditor, "infinite is not \"0\"");
    // A missing value reads as 0, and then no id can be below it: each layer, group and object is
    // reported.
    const int nextLayer = map.attribute("nextlayerid").as_int();
    const int nextObject = map.attribute("nextobjectid").as_int();
    // Layers and object groups share one set of ids. Objects have their own, which spans all
    // groups of the map.
    std::set<int> layerIds, objectIds;
    for (pugi::xml_node n : map.children()) {
        const std::string name = n.name();
        if (name != "layer" && name != "objectgroup") continue;
        const int id = n.attribute("id").as_int(0);
        // The range is tested before the insert, whose result tells whether the id was new. With
        // nextlayerid 4 the ids 1 to 3 are accepted, once each.
        if (id <= 0 || id >= nextLayer || !layerIds.insert(id).second)
            p.add(rule::kEditor, "%s \"%s\" has id %d: ids must be unique and below nextlayerid %d", name.c_str(),
                  n.attribute("name").as_string(), id, nextLayer);
        if (name == "layer") {
            const pugi::xml_node data = n.child("data");
            // A layer without a data element reads as an empty encoding and is reported too.
            if (std::string(data.attribute("encoding").as_string()) != "csv" || data.attribute("compression"))
                p.add(rule::kEditor, "layer \"%s\" is not stored as csv", n.attribute("name").as_string());
        }
        for (pugi::xml_node o : n.children("object")) {
            const int oid = o.attribute("id").as_int(0);
            if (oid <= 0 || oid >= nextObject || !objectIds.insert(oid).second)
                p.add(rule::kEditor, "object id %d: ids must be unique and below nextobjectid %d", oid, nextObject);
        }
    }
    return p.take();
}

// Compares the tileset with the fixed layout of the board art: 16 square tiles in 2 rows of 8,
// without gaps or border. The checks are independent, so one run lists all differences.
std::vector<Problem> checkBoardTileset(const engine::TmxTileset& t) {
    Problems p;
    if (t.name != "board") p.add(rule::kTileset, "boardTiles.tsx: name \"%s\", not \"board\"", t.name.c_str());
    if (t.tileWidth != kCellPixels || t.tileHeight != kCellPixels)
        p.add(rule::kTileset, "boardTiles.tsx: tiles are %d x %d, not %d x %d", t.tileWidth, t.tileHeight, kCellPixels,
              kCellPixels);
    if (t.columns != 8 || t.tileCount != 16)
        p.add(rule::kTileset, "boardTiles.tsx: %d columns and %d tiles, not 8 and 16", t.columns, t.tileCount);
    if (t.spacing != 0 || t.margin != 0)
        p.add(rule::kTileset, "boardTiles.tsx: spacing %d and margin %d, not 0", t.spacing, t.margin);
    // The message spells out 576 x 144, which is 8 and 2 tiles of 72 pixels. It has to follow when
    // kCellPixels changes.
    if (t.imageSource != "boardTiles.png" || t.imageWidth != 8 * kCellPixels || t.imageHeight != 2 * kCellPixels)
        p.add(rule::kTileset, "boardTiles.tsx: image \"%s\" %d x %d, not \"boardTiles.png\" 576 x 144",
              t.imageSource.c_str(), t.imageWidth, t.imageHeight);
    // The editor looks for the picture beside the tileset; without it every tile is a placeholder.
    if (!t.imagePath.empty()) {
        // The picture is opened to compare its real size with the one the tileset declares. The
        // file test comes first, so that a missing picture and an unreadable one get different
        // messages, and a failed read ends the condition before the size is asked for.
        engine::Image picture;
        if (!engine::FileUtils::instance().isFileExist(t.imagePath))
            p.add(rule::kTilesetPicture, "boardTiles.tsx: its picture \"%s\" is not beside it", t.imageSource.c_str());
        else if (!picture.initWithFile(t.imagePath) || picture.width() != t.imageWidth ||
                 picture.height() != t.imageHeight)
            p.add(rule::kTilesetPicture, "boardTiles.tsx: \"%s\" does not read as a %d x %d picture",
                  t.imageSource.c_str(), t.imageWidth, t.imageHeight);
    }
    return p.take();
}

}  // namespace levels
