// The level rules catch what they are meant to: each case breaks one thing in
// a sound level and expects the complaint that names it.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <ostream>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "levelcheck/LevelFiles.h"
#include "levelcheck/LevelRules.h"
#include "support/TempDir.h"

using namespace levels;

namespace {

// MEADOW_SOURCE_DIR is a macro that has to expand to text a std::string can be built from. The
// path goes to each readLevelMapFromString call here, along with map text that names its tileset
// by bare file name.
const std::string kAssets = std::string(MEADOW_SOURCE_DIR) + "/assets";

// ---- a small map writer for the cases -------------------------------------

struct Obj {
    // With gid 0, str() leaves the attribute out and the object is a plain rectangle. The learn
    // highlight is written that way.
    int gid = 0;
    int x = 0, y = 0, w = 72, h = 72;  // file coordinates: pixels, y down
    // An empty string means the attribute is not written. A non-empty lesson also turns the object
    // from a self-closing element into one with a nested property.
    std::string name, type, lesson;
};

// Groups are written in vector order, and that order decides the layer and object ids as well as
// what the reader meets first.
struct Group {
    std::string name;
    int type = 0;  // 0: no "Type" property
    std::vector<Obj> objects;
};

// Builds a Tiled map in memory. The editing methods return *this so calls can be chained, and
// str() writes the result. The fields stay open so a case can spoil one detail after the sound map
// is built.
struct MapText {
    int width = 7;
    int height = 7;
    int tile = 72;
    std::string layerName = "map";
    std::vector<std::string> rows;  // '.' playable (checkerboard), ' ' hole, a digit: that gid
    std::vector<Group> groups;

    MapText() : rows(7, std::string(7, '.')) {}
    // Keep rows in step with width and height: pieces() and str() index rows by those two numbers
    // without checking.
    MapText(int w, int h) : width(w), height(h), rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.')) {}

    // Looks a group up by name alone, so the type counts only when the group is first made. The
    // returned reference points into the vector and is lost once another group is added.
    Group& group(const std::string& name, int type) {
        for (Group& g : groups)
            if (g.name == name) return g;
        groups.push_back({name, type, {}});
        return groups.back();
    }
    // A tile object on cell (c, r): tile objects are anchored at their bottom-left corner.
    MapText& put(const std::string& groupName, int type, int gid, int c, int r) {
        Obj o;
        o.gid = gid;
        o.x = c * tile;
        // The anchor is the bottom edge of the cell and y runs down, hence r + 1. For cell (3, 5)
        // with 72-pixel tiles the object is at x = 216, y = 432.
        o.y = (r + 1) * tile;
        group(groupName, type).objects.push_back(o);
        return *this;
    }
    // The fixed pieces of a teaching level, one digit per cell ('.' for a hole).
    MapText& pieces(const std::vector<std::string>& kinds) {
        // Goes row by row, so the last object in the group is the bottom-right cell. The case
        // about a cell without a fixed piece pops exactly that one. The caller must pass at least
        // height strings of at least width characters.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const char k = kinds[static_cast<size_t>(r)][static_cast<size_t>(c)];
                // A dot here means a hole, while in rows it means a playable cell, so it is stored
                // as a space. Digits 0 to 4 become gids 3 to 7.
                if (k == '.') rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = ' ';
                else put("pieces", kPieces, 3 + (k - '0'), c, r);
            }
        return *this;
    }
    // The highlight over cells (c, r) and (c + dc, r + dr).
    MapText& learn(int c, int r, int dc, int dr, const std::string& lesson, const std::string& type = "1",
                   int groupType = kTeach) {
        Obj o;
        o.name = "learn";
        o.type = type;
        o.lesson = lesson;
        // A plain rectangle is anchored at its top-left corner, unlike the tile objects of put(),
        // so there is no + 1 on the row. learn(2, 3, 0, 1, ...) gives x = 144, y = 216, 72 wide
        // and 144 high.
        o.x = c * tile;
        o.y = r * tile;
        o.w = (1 + dc) * tile;
        o.h = (1 + dr) * tile;
        Group g{"learn", groupType, {o}};
        // The highlight goes to the front, whenever learn() is called, so cases can reach it as
        // groups[0]. The insertion shifts the other groups and invalidates references to them.
        groups.insert(groups.begin(), g);
        return *this;
    }

    // Names and lessons are copied in without XML escaping, so keep them free of quotes and angle
    // brackets. EditorAttributesAreChecked replaces exact snippets of this text, so attribute
    // order and spacing matter.
    std::string str() const {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // The next ids are fixed numbers well above those handed out below, so the maps built here
        // stay consistent for the editor check.
        s += "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
             "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
             std::to_string(tile) + "\" tileheight=\"" + std::to_string(tile) +
             "\" infinite=\"0\" nextlayerid=\"99\" nextobjectid=\"999\">\n";
        // With firstgid 1, a gid is the tile's index in the tileset plus one, and 0 is left for an
        // empty cell.
        s += " <tileset firstgid=\"1\" source=\"boardTiles.tsx\"/>\n";
        s += " <layer id=\"1\" name=\"" + layerName + "\" width=\"" + std::to_string(width) + "\" height=\"" +
             std::to_string(height) + "\">\n  <data encoding=\"csv\">\n";
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                // A space gives 0 and a digit gives itself, so '8' is gid 8. Dots alternate
                // between 1 and 2: cell (0, 0) gets 1, its neighbours (1, 0) and (0, 1) get 2.
                const int gid = ch == ' ' ? 0 : ch == '.' ? 1 + (c + r) % 2 : ch - '0';
                s += std::to_string(gid);
                // CSV layer data has a comma between rows too, so only the very last cell goes
                // without one.
                if (c + 1 < width || r + 1 < height) s += ",";
            }
            s += "\n";
        }
        s += "</data>\n </layer>\n";
        // Layer id 1 belongs to the tile layer above, so groups start at 2. Object ids start at 1
        // and run on across groups, which is what the object numbers in the expected complaints
        // refer to.
        int layerId = 2;
        int objectId = 1;
        for (const Group& g : groups) {
            s += " <objectgroup id=\"" + std::to_string(layerId++) + "\" name=\"" + g.name + "\">\n";
            // Type 0 writes no property at all, which is how the case of a group without Type is
            // made.
            if (g.type)
                s += "  <properties>\n   <property name=\"Type\" type=\"int\" value=\"" + std::to_string(g.type) +
                     "\"/>\n  </properties>\n";
            for (const Obj& o : g.objects) {
                s += "  <object id=\"" + std::to_string(objectId++) + "\"";
                if (!o.name.empty()) s += " name=\"" + o.name + "\"";
                if (!o.type.empty()) s += " type=\"" + o.type + "\"";
                if (o.gid) s += " gid=\"" + std::to_string(o.gid) + "\"";
                s += " x=\"" + std::to_string(o.x) + "\" y=\"" + std::to_string(o.y) + "\" width=\"" +
                     std::to_string(o.w) + "\" height=\"" + std::to_string(o.h) + "\"";
                if (o.lesson.empty()) {
                    s += "/>\n";
                } else {
                    s += ">\n   <properties>\n    <property name=\"lesson\" value=\"" + o.lesson +
                         "\"/>\n   </properties>\n  </object>\n";
                }
            }
            s += " </objectgroup>\n";
        }
        s += "</map>\n";
        return s;
    }
};

// Takes a whole record of at least eight numbers: level, moves, five goals, season. The ordinary
// record below gives 25 moves, goals 10, 0, 12, 0, 0 and season 2.
LevelGoals goalsOf(std::vector<int> elements) {
    LevelGoals g;
    // The raw record is kept as well, because the level number in element 0 has no field of its
    // own here and a rule complains about it.
    g.elements = elements;
    g.moves = elements[1];
    for (size_t k = 0; k < 5; ++k) g.goals[k] = elements[2 + k];
    g.season = elements[7];
    return g;
}

// Writes the map, reads it back and runs the rules on it as level 7, so a sound record must start
// with 7.
std::vector<Problem> problemsOf(const MapText& map, const LevelGoals& goals) {
    LevelMap m;
    std::string why;
    // A map that fails to read comes back as a single problem carrying the reader's reason. Cases
    // can thus expect a reader's complaint in the same way as a rule's.
    if (!readLevelMapFromString(map.str(), kAssets, m, why)) return {Problem{"the map reads", -1, -1, why}};
    return checkLevel(7, goals, m);
}

std::string joined(const std::vector<Problem>& problems) {
    std::string s;
    for (const Problem& p : problems) s += "\n  " + p.line();
    return s;
}

// Looks for a piece of text in the printed line of each problem. Further problems do not matter,
// since one fault may break several rules.
bool mentions(const std::vector<Problem>& problems, const std::string& needle) {
    for (const Problem& p : problems)
        if (p.line().find(needle) != std::string::npos) return true;
    return false;
}

// ---- the two sound levels the cases start from ---------------------------------

// Ordinary level: every obstacle and creature once.
MapText ordinaryMap() {
    // The order of these calls fixes the object ids: 1 and 2 for the landforms, 3 for the ice,
    // then sand, flower and mouse. Ice added by a case joins the existing group and becomes object
    // 4, as one complaint expects.
    MapText m;
    m.put("landform", kLandform, 9, 1, 1).put("landform", kLandform, 10, 5, 1);
    m.put("ice", kIce, 8, 3, 3);
    m.put("sand", kSand, 13, 3, 5);
    m.put("flower", kFlower, 12, 1, 5);
    m.put("robber", kMouse, 11, 6, 2);
    return m;
}
// Level 7 with 25 moves, 10 pieces of kind 0, 12 of kind 2, season 2.
const std::vector<int> kOrdinaryGoals = {7, 25, 10, 0, 12, 0, 0, 2};

// No two neighbours in a row or a column share a kind: (c + 2r) mod 5 ...
const std::vector<std::string> kNoLines = {"0123401", "2340123", "4012340", "1234012",
                                           "3401234", "0123401", "2340123"};
// ... then rows 3 and 5 are set up for one move each lesson teaches.
std::vector<std::string> withRows(std::string row3, std::string row5 = "0123401") {
    // The default for row 5 equals the row already in kNoLines, so callers that pass one argument
    // change row 3 alone.
    std::vector<std::string> k = kNoLines;
    k[3] = std::move(row3);
    k[5] = std::move(row5);
    return k;
}
// Moving the 0 at (2, 4) up to (2, 3) lines up three 0s in row 3.
const std::vector<std::string> kThree = withRows("0034012");
// The same move up fills the gap in 0 0 _ 0, which makes four in a row.
const std::vector<std::string> kFour = withRows("0030412");
// Here the gap lies in 0 0 _ 0 0, so the move makes five.
const std::vector<std::string> kFive = withRows("0030012");
// Moving the 0 at (3, 3) left to (2, 3) makes a row and a column of three.
const std::vector<std::string> kCross = withRows("0030412", "0103401");

// The cross is made by moving a piece sideways, the other lessons by moving one up.
MapText teachingMap(const std::vector<std::string>& kinds = kThree, const std::string& lesson = "three",
                    bool sideways = false) {
    MapText m;
    m.pieces(kinds);
    // Sideways, the highlight covers (2, 3) and (3, 3); otherwise it covers (2, 3) and (2, 4).
    // These are the two cells that the taught move swaps.
    if (sideways) m.learn(2, 3, 1, 0, lesson);
    else m.learn(2, 3, 0, 1, lesson);
    return m;
}
// Level 7 with 20 moves, 12 pieces of kind 0, season 1.
const std::vector<int> kTeachingGoals = {7, 20, 12, 0, 0, 0, 0, 1};

// The baseline for the fault cases: if a starting level had a problem of its own, a match there
// could come from that instead of from the fault put in.
TEST(LevelRules, TheSoundLevelsPass) {
    EXPECT_TRUE(problemsOf(ordinaryMap(), goalsOf(kOrdinaryGoals)).empty())
        << joined(problemsOf(ordinaryMap(), goalsOf(kOrdinaryGoals)));
    EXPECT_TRUE(problemsOf(teachingMap(), goalsOf(kTeachingGoals)).empty())
        << joined(problemsOf(teachingMap(), goalsOf(kTeachingGoals)));
}

// ---- one fault per case ----------------------------------------------------

struct Case {
    // Also becomes the test name through caseName, so within one table the descriptions must still
    // differ once punctuation, spacing and the case of each word's first letter are gone.
    const char* what;
    // A function and not a finished map, so the map is built when its test runs and not while the
    // tables are being initialised.
    std::function<MapText()> map;
    std::vector<int> goals;
    // Any part of the printed problem line will do, including its cell prefix or its rule suffix.
    const char* complaint;
};

// Works on its own copy, so a lambda can spoil one detail of a fresh map and return the result in
// a single expression.
MapText changed(MapText m, const std::function<void(MapText&)>& f) {
    f(m);
    return m;
}

// GoogleTest finds this by argument-dependent lookup and prints the description for a parameter in
// place of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// "a row of holes cuts the board" -> "ARowOfHolesCutsTheBoard"
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest allows no spaces or punctuation in parameter names. Every run of other characters
    // is dropped and the next letter raised, so the description of the missing layer becomes
    // NoLayerMap.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // The cast matters: isalnum and toupper have undefined behaviour for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

class BrokenLevel : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenLevel, IsCaught) {
    const Case& c = GetParam();
    // A fresh map and fresh goals are made for each case, so no fault carries over into another.
    const std::vector<Problem> problems = problemsOf(c.map(), goalsOf(c.goals));
    EXPECT_TRUE(mentions(problems, c.complaint)) << c.what << ": expected \"" << c.complaint << "\", got"
                                                 << joined(problems);
}

// These two must stay below the vectors they copy and above the tables that use them, because
// objects in one source file are initialised in order of definition.
const std::vector<int> O = kOrdinaryGoals;
const std::vector<int> T = kTeachingGoals;

// Where the complaint starts with a cell, it is the column and then the row, both counted from 0
// at the top left.
const Case kBoardCases[] = {
    {"no layer \"map\"", [] { return changed(ordinaryMap(), [](MapText& m) { m.layerName = "board"; }); }, O,
     "no tile layer \"map\""},
    {"ten columns", [] { return MapText(10, 9); }, O, "the limit is 9 x 9"},
    {"cells of 64 pixels", [] { return changed(MapText(), [](MapText& m) { m.tile = 64; }); }, O,
     "not 72 x 72"},
    {"a piece tile drawn as a cell", [] { return changed(ordinaryMap(), [](MapText& m) { m.rows[4][4] = '8'; }); },
     O, "not a cell background"},
    {"ice right of the board", [] { return ordinaryMap().put("ice", kIce, 8, 7, 2); }, O, "outside every cell"},
    {"ice drawn with the lawn tile", [] { return ordinaryMap().put("ice", kIce, 9, 2, 2); }, O,
     "cell (2, 2): object 4 is drawn with the lawn tile, which ice objects (Type 2) do not use"},
    {"a mouse drawn as a flower", [] { return ordinaryMap().put("robber", kMouse, 12, 6, 4); }, O,
     "which mouse objects (Type 5) do not use"},
    {"bog over a hole", [] { return changed(ordinaryMap(), [](MapText& m) { m.rows[1][5] = ' '; }); }, O,
     "cell (5, 1): bog object 2 is on a hole [rule: obstacles and creatures stand on playable cells]"},
    {"ice off the grid",
     [] { return changed(ordinaryMap(), [](MapText& m) { m.group("ice", kIce).objects[0].x += 20; }); }, O,
     "does not sit squarely"},
    {"two ice blocks on one cell", [] { return ordinaryMap().put("ice", kIce, 8, 3, 3); }, O,
     "cell (3, 3): the cell holds two objects of one kind"},
    {"a frozen mouse", [] { return ordinaryMap().put("ice", kIce, 8, 6, 2); }, O,
     "creature together with ice"},
    {"a mouse with nowhere to go", [] { return ordinaryMap().put("robber", kMouse, 11, 0, 4); }, O,
     "leftmost column"},
    {"a group without Type", [] { return ordinaryMap().put("notes", 0, 8, 2, 2); }, O, "no Type from 1 to 7"},
    {"an empty group", [] { return changed(ordinaryMap(), [](MapText& m) { m.group("empty", kIce); }); }, O,
     "is empty"},
    {"a row of holes cuts the board",
     [] { return changed(MapText(7, 8), [](MapText& m) { m.rows[3] = "       "; }); }, O,
     "cell (0, 4): new pieces can never drop into this cell"},
    {"three sand traps over one cell",
     [] {
         // The traps at (2, 1), (3, 1) and (4, 1) close the cell above (3, 2) and both cells
         // diagonally above it. With two traps a piece could still slip in from the side.
         return MapText().put("sand", kSand, 13, 2, 1).put("sand", kSand, 13, 3, 1).put("sand", kSand, 13, 4, 1);
     },
     O, "cell (3, 2): new pieces can never drop into this cell"},
    {"a tiny board", [] { return MapText(5, 5); }, O, "only 25 open cells"},
    {"too many mice",
     [] { return MapText().put("r", kMouse, 11, 6, 1).put("r", kMouse, 11, 6, 3).put("r", kMouse, 11, 6, 5); }, O,
     "3 mice"},
    {"a mouse level without an entry",
     [] {
         // The mouse stands in column 5 because the whole of column 6 becomes holes; left in
         // column 6 it would be on a hole itself, which is another fault.
         return changed(MapText(), [](MapText& m) {
             for (auto& r : m.rows) r[6] = ' ';
             m.put("robber", kMouse, 11, 5, 3);
         });
     },
     O, "rightmost column"},
    {"a marsh",
     [] {
         // Bog in three rows of seven covers 21 of the 49 cells, well over the quarter, which is
         // 12.25.
         MapText m;
         for (int c = 0; c < 7; ++c)
             for (int r = 4; r < 7; ++r) m.put("landform", kLandform, 10, c, r);
         return m;
     },
     O, "more than a quarter"},
};

// The maps here are sound and the record carries the fault. In the case of goals out of reach, 50
// + 40 gives the 90 pieces named in the complaint.
const Case kGoalCases[] = {
    {"no goal", ordinaryMap, {7, 25, 0, 0, 0, 0, 0, 2}, "no goal"},
    {"too few moves", ordinaryMap, {7, 3, 10, 0, 0, 0, 0, 2}, "3 moves"},
    {"goals out of reach", ordinaryMap, {7, 10, 50, 40, 0, 0, 0, 2}, "90 goal pieces in 10 moves"},
    {"a negative goal", ordinaryMap, {7, 25, 10, -4, 0, 0, 0, 2}, "negative goal"},
    {"season five", ordinaryMap, {7, 25, 10, 0, 0, 0, 0, 5}, "season 5"},
    {"the record of another level", ordinaryMap, {8, 25, 10, 0, 0, 0, 0, 2}, "element 0"},
    {"a kind that never comes",
     [] {
         // Nothing drops in below a row of holes, and the fixed pieces hold no kind 4.
         MapText m;
         // The top row turns into holes and the rest use kinds 0 to 3, so the 9 in element 6, the
         // goal for kind 4, cannot be met.
         m.pieces({".......", "0123012", "2301230", "0123012", "2301230", "0123012", "2301230"});
         // The switched-on learn object is needed for the fixed pieces to count; on a board that
         // does not teach, pieces are random and kind 4 could turn up. The lesson is left empty.
         m.learn(0, 1, 1, 0, "");
         return m;
     },
     {7, 20, 0, 0, 0, 0, 9, 1}, "a goal for kind 4, which can never be on the board"},
};

const Case kTeachingCases[] = {
    {"the highlight covers three cells",
     [] {
         MapText m;
         m.pieces(kThree);
         // learn() has just put its group at the front, so groups[0] is the highlight. Three cells
         // high, it covers (2, 3) to (2, 5).
         Obj& o = m.learn(2, 3, 0, 1, "three").groups[0].objects[0];
         o.h = 3 * 72;
         return m;
     },
     T, "does not cover exactly two neighbouring cells"},
    {"the highlight over a hole",
     [] { return changed(teachingMap(), [](MapText& m) { m.groups[0].objects[0].x = -72; }); }, T,
     "not over two playable cells"},
    {"a cell without a fixed piece",
     [] { return changed(teachingMap(), [](MapText& m) { m.group("pieces", kPieces).objects.pop_back(); }); }, T,
     "cell (6, 6): no fixed piece"},
    {"a ready-made line", [] { return teachingMap(withRows("0034012", "0003401")); }, T, "already hold a line"},
    {"a move that makes no line",
     [] {
         MapText m;
         m.pieces(kThree);
         // Swapping (5, 5) and (6, 5) turns the end of row 5 from 4 0 1 into 4 1 0, and neither
         // piece meets two of its kind in a row or column.
         m.learn(5, 5, 1, 0, "three");
         return m;
     },
     T, "makes no line"},
    {"a frozen piece in the move", [] { return teachingMap().put("ice", kIce, 8, 2, 4); }, T,
     "needs two free pieces"},
    {"three taught as four", [] { return teachingMap(kThree, "four"); }, T, "not the \"four\""},
    {"four taught as three", [] { return teachingMap(kFour, "three"); }, T, "not the \"three\""},
    {"five taught as four", [] { return teachingMap(kFive, "four"); }, T, "not the \"four\""},
    {"a cross taught as three", [] { return teachingMap(kCross, "three", true); }, T, "not the \"three\""},
    {"ice taught without ice", [] { return teachingMap(kThree, "ice"); }, T, "not the \"ice\""},
    {"ice read before the pieces",
     [] {
         MapText m;
         // The ice group has to come before the pieces in the file, which is the fault. The same
         // ice placed after them passes in EachLessonIsRecognised.
         m.put("ice", kIce, 8, 1, 3);
         m.pieces(kThree);
         m.learn(2, 3, 0, 1, "ice");
         return m;
     },
     T, "does not freeze its piece"},
    {"the learn object in the ice group",
     [] {
         MapText m;
         m.pieces(kThree);
         // The object keeps its name and its place over a good move; the group's Type alone is
         // wrong.
         m.learn(2, 3, 0, 1, "three", "1", kIce);
         return m;
     },
     T, "not in a Type 1 group"},
    {"a learn object that is switched off",
     [] {
         MapText m;
         m.pieces(kThree);
         // The type text decides whether the object is on, and "false" reads as off, so the level
         // no longer teaches although the highlight is there.
         m.learn(2, 3, 0, 1, "three", "false");
         return m;
     },
     T, "on a level that does not teach"},
    {"a mouse on a teaching level", [] { return teachingMap().put("robber", kMouse, 11, 6, 1); }, T,
     "has a mouse"},
    {"an unknown lesson", [] { return teachingMap(kThree, "juggling"); }, T, "unknown lesson"},
};

// The prefix keeps the three tables apart in test names, as in
// Board/BrokenLevel.IsCaught/TenColumns, so a description may appear again in another table.
INSTANTIATE_TEST_SUITE_P(Board, BrokenLevel, ::testing::ValuesIn(kBoardCases), caseName);
INSTANTIATE_TEST_SUITE_P(Goals, BrokenLevel, ::testing::ValuesIn(kGoalCases), caseName);
INSTANTIATE_TEST_SUITE_P(Teaching, BrokenLevel, ::testing::ValuesIn(kTeachingCases), caseName);

// Every lesson, set up right, passes.
TEST(LevelRules, EachLessonIsRecognised) {
    struct Lesson {
        const char* name;
        std::vector<std::string> kinds;
        bool frozen;
    };
    const Lesson lessons[] = {
        {"three", kThree, false}, {"four", kFour, false}, {"five", kFive, false},
        {"cross", kCross, false}, {"ice", kThree, true},
    };
    for (const Lesson& l : lessons) {
        // The cross needs the sideways highlight, because its move takes (3, 3) to (2, 3) and not
        // (2, 4) up.
        MapText m = teachingMap(l.kinds, l.name, std::string(l.name) == "cross");
        // Cell (1, 3) is the middle of the three 0s that the move lines up, yet not one of the two
        // pieces being swapped, which have to be free.
        if (l.frozen) m.put("ice", kIce, 8, 1, 3);  // after the pieces
        const std::vector<Problem> problems = problemsOf(m, goalsOf(kTeachingGoals));
        EXPECT_TRUE(problems.empty()) << l.name << joined(problems);
    }
}

// ---- the readers' own rules ----------------------------------------------------

TEST(LevelFiles, LearnTypeReadsAsTheGameReadsIt) {
    // Empty, "0" and "false" are off, and other text counts as on, even "yes".
    const std::pair<const char*, bool> cases[] = {{"", false}, {"0", false}, {"false", false},
                                                  {"1", true}, {"true", true}, {"yes", true}};
    for (const auto& c : cases) EXPECT_EQ(learnTypeIsTrue(c.first), c.second) << '"' << c.first << '"';
}

TEST(LevelFiles, TargetCellIsUnderTheCentreOfATileSizedObject) {
    LevelMap m;
    std::string why;
    ASSERT_TRUE(readLevelMapFromString(MapText(7, 5).str(), kAssets, m, why)) << why;
    // Positions here have y up from the lower-left corner of a board 504 wide and 360 high, while
    // rows count from the top. The centre lies 36 pixels right of and above the given point, so
    // the last two cases miss the board by one pixel: x = -1 and y = 361.
    struct {
        engine::Vec2 lowerLeft;
        int col, row;
    } const cases[] = {
        {{0, 0}, 0, 4},       // lower-left cell
        {{432, 288}, 6, 0},   // upper-right cell
        {{100, 100}, 1, 3},   // centre (136, 136): inside cell (1, 3)
        {{36, 36}, 0, 4},     // centre on a corner of four cells: bottom row first, then left column
        {{-37, 0}, -1, -1},   // left of the board
        {{0, 325}, -1, -1},   // above it
    };
    for (const auto& c : cases) {
        // Starting at -2 shows that a miss really sets both to -1 and does not just leave them
        // alone.
        int col = -2, row = -2;
        const bool found = targetCell(m, c.lowerLeft, col, row);
        EXPECT_EQ(found, c.col >= 0);
        EXPECT_EQ(col, c.col) << c.lowerLeft.x << "," << c.lowerLeft.y;
        EXPECT_EQ(row, c.row) << c.lowerLeft.x << "," << c.lowerLeft.y;
    }
}

TEST(LevelFiles, TeachingBoardHoldsOnlyTheFixedPieces) {
    LevelMap m;
    std::string why;
    MapText t = teachingMap();
    t.put("ice", kIce, 8, 1, 3);
    ASSERT_TRUE(readLevelMapFromString(t.str(), kAssets, m, why)) << why;
    ASSERT_TRUE(m.teaching);
    // The expected kinds come from kThree: row 3 is 0034012, row 4 is 3401234 and row 6 ends in 3.
    EXPECT_EQ(m.cell(0, 3).fixedKind, 0);
    EXPECT_EQ(m.cell(2, 4).fixedKind, 0);
    EXPECT_EQ(m.cell(6, 6).fixedKind, 3);
    EXPECT_TRUE(m.cell(1, 3).frozen);
    EXPECT_FALSE(m.cell(2, 3).frozen);
    ASSERT_TRUE(m.hasTeachRect);
    // (2, 3) and (2, 4) on a board of 7 rows: lower-left at (144, 144), y up.
    EXPECT_EQ(m.teachRect, engine::Rect(144, 144, 72, 144));

    // Switched off, the same map is an ordinary board: random pieces, no rectangle.
    MapText off;
    off.pieces(kThree);
    off.learn(2, 3, 0, 1, "three", "0");
    // Reads into the same m on purpose, so the checks below also show that the teaching state of
    // the first map is cleared.
    ASSERT_TRUE(readLevelMapFromString(off.str(), kAssets, m, why)) << why;
    EXPECT_FALSE(m.teaching);
    EXPECT_FALSE(m.hasTeachRect);
    // -1 stands for no fixed kind; the cell still holds a piece, as the next check shows.
    EXPECT_EQ(m.cell(0, 3).fixedKind, -1);
    EXPECT_TRUE(m.cell(0, 3).hasPiece);
}

// Where new pieces can come from, shape by shape.
TEST(LevelRules, RefillReachesAroundHolesThatNarrowDownward) {
    // Each shape needs seven rows of seven, since the map keeps its default size. The expected
    // cell is the first starved one, row by row from the top.
    struct Shape {
        const char* what;
        std::vector<std::string> rows;
        int starvedCol, starvedRow;  // -1: every cell is reached
    };
    // The three-wide hole starves (2, 3), which has holes above it and on both upper diagonals;
    // under the two-wide one each cell still has an open diagonal. In the square corner (0, 2)
    // lacks a left neighbour to help, and the step in the last shape opens its way.
    const Shape shapes[] = {
        {"a diamond", {"   .   ", "  ...  ", " ..... ", ".......", " ..... ", "  ...  ", "   .   "}, -1, -1},
        {"a two-wide hole", {".......", ".......", "..  ...", ".......", ".......", ".......", "......."}, -1, -1},
        {"a three-wide hole", {".......", ".......", ".   ...", ".......", ".......", ".......", "......."}, 2, 3},
        {"a hole narrowing down", {".......", ".   ...", "..  ...", ".......", ".......", ".......", "......."}, -1, -1},
        {"a square top corner", {"  .....", "  .....", ".......", ".......", ".......", ".......", "......."}, 0, 2},
        {"a stepped top corner", {"  .....", " ......", ".......", ".......", ".......", ".......", "......."}, -1, -1},
    };
    for (const Shape& s : shapes) {
        MapText t;
        t.rows = s.rows;
        LevelMap m;
        std::string why;
        ASSERT_TRUE(readLevelMapFromString(t.str(), kAssets, m, why)) << why;
        const std::vector<bool> fed = refillReach(m);
        int col = -1, row = -1;
        // The break leaves the inner loop and the test on col ends the outer one, so the first
        // starved cell is kept. Both stay at -1 if every playable cell is fed.
        for (int r = 0; r < m.height && col < 0; ++r)
            for (int c = 0; c < m.width; ++c)
                if (m.cell(c, r).playable && !fed[static_cast<size_t>(r * m.width + c)]) {
                    col = c;
                    row = r;
                    break;
                }
        EXPECT_EQ(col, s.starvedCol) << s.what;
        EXPECT_EQ(row, s.starvedRow) << s.what;
    }
}

// ---- the goals file ------------------------------------------------------------

std::string goalsFileWith(const std::function<void(std::string& members, int level)>& edit) {
    // The edit sees each level's member in turn and may replace it, clear it, or add a further
    // member after a comma.
    std::string members;
    for (int n = 1; n <= kLevelCount; ++n) {
        std::string m = "\"MyLevel" + std::to_string(n) + "\": [" + std::to_string(n) + ", 25, 10, 0, 0, 0, 0, 1]";
        edit(m, n);
        // A cleared member is skipped before the separator is added, so the file remains valid
        // JSON with that level absent.
        if (m.empty()) continue;
        if (!members.empty()) members += ",\n";
        members += m;
    }
    return "{\n" + members + "\n}\n";
}

TEST(LevelFiles, GoalsFileRulesFollowTheGameReaders) {
    struct FileCase {
        const char* what;
        std::function<void(std::string&, int)> edit;
        const char* complaint;  // nullptr: no complaint
    };
    const FileCase cases[] = {
        {"complete", [](std::string&, int) {}, nullptr},
        {"a missing level", [](std::string& m, int n) { if (n == 40) m.clear(); }, "no member \"MyLevel40\""},
        {"a short record", [](std::string& m, int n) { if (n == 3) m = "\"MyLevel3\": [3, 25, 10, 0, 0, 0, 0]"; },
         "\"MyLevel3\" has 7 elements"},
        {"a record that is no array", [](std::string& m, int n) { if (n == 9) m = "\"MyLevel9\": {\"moves\": 20}"; },
         "\"MyLevel9\" is not an array"},
        {"a fraction", [](std::string& m, int n) { if (n == 5) m = "\"MyLevel5\": [5, 25.5, 10, 0, 0, 0, 0, 1]"; },
         "element 1 is not a plain integer"},
        {"a padded name", [](std::string& m, int n) { if (n == 1) m += ",\n\"MyLevel01\": [1, 25, 10, 0, 0, 0, 0, 1]"; },
         "member \"MyLevel01\""},
    };
    for (const FileCase& c : cases) {
        rapidjson::Document doc;
        std::string why;
        // These files must all parse: their faults lie in the names and values, which
        // checkGoalsFile judges afterwards.
        ASSERT_TRUE(parseGoalsFile(goalsFileWith(c.edit), doc, why)) << c.what << ": " << why;
        const std::vector<Problem> problems = checkGoalsFile(doc);
        if (c.complaint) EXPECT_TRUE(mentions(problems, c.complaint)) << c.what << joined(problems);
        else EXPECT_TRUE(problems.empty()) << c.what << joined(problems);
    }

    rapidjson::Document doc;
    std::string why;
    // Failures of the parser itself: a root that is an array, then text that breaks off in the
    // middle.
    EXPECT_FALSE(parseGoalsFile("[1, 2]", doc, why));
    EXPECT_NE(why.find("not an object"), std::string::npos) << why;
    EXPECT_FALSE(parseGoalsFile("{\"MyLevel1\": [1, 2,", doc, why));
    EXPECT_NE(why.find("does not parse"), std::string::npos) << why;

    // Element meanings: [7, 25, 0, 30, 0, 0, 12, 2] is 25 moves, 30 of kind 1, 12 of kind 4, summer.
    ASSERT_TRUE(parseGoalsFile("{\"MyLevel7\": [7, 25, 0, 30, 0, 0, 12, 2]}", doc, why)) << why;
    LevelGoals g;
    ASSERT_TRUE(readLevelGoals(doc, 7, g, why)) << why;
    EXPECT_EQ(g.moves, 25);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(g.goals, (std::array<int, 5>{0, 30, 0, 0, 12}));
    EXPECT_EQ(g.season, 2);
}

// The tools read a designer's goals file as the game does: no nesting runs them
// out of stack, no size out of memory.
TEST(LevelFiles, GoalsFilesAreReadIterativelyAndWithinTheGameSize) {
    rapidjson::Document doc;
    std::string why;
    // 150000 nested arrays would need as many nested calls in a recursive parser. The text is
    // valid JSON, so parsing succeeds, and the failure comes later, when the member is read as a
    // level record.
    const std::string deep = "{\"MyLevel1\": " + std::string(150000, '[') + std::string(150000, ']') + "}";
    EXPECT_TRUE(parseGoalsFile(deep, doc, why)) << why;
    levels::LevelGoals g;
    EXPECT_FALSE(readLevelGoals(doc, 1, g, why));

    test::TempDir dir;
    const std::string big = dir.file("tollgate.json");
    {
        // The inner block closes the stream, so everything is on disk before the file is read.
        std::ofstream out(big, std::ios::binary);
        // The padding alone is as long as the limit, so the text around it takes the file over.
        out << "{\"MyLevel1\": [1, 20, 0, 12, 0, 0, 0, 1], \"pad\": \"" << std::string(levelfile::kMaxGoalsFileBytes, 'x')
            << "\"}";
    }
    EXPECT_FALSE(readGoalsFile(big, doc, why));
    // The limit is spelled out in this message, so a change to kMaxGoalsFileBytes needs a change
    // here too.
    EXPECT_NE(why.find("more than the 1048576 allowed"), std::string::npos) << why;
    EXPECT_FALSE(parseGoalsFile(std::string(levelfile::kMaxGoalsFileBytes + 1, ' '), doc, why));
}

// ---- what the editor needs ----------------------------------------------------

TEST(LevelRules, EditorAttributesAreChecked) {
    const std::string good = ordinaryMap().str();
    EXPECT_TRUE(checkEditorAttributes(good).empty()) << joined(checkEditorAttributes(good));
    struct EditCase {
        const char* from;
        const char* to;
        const char* complaint;
    };
    // Each edit hits the first match in the text. Giving object 2 the id 1 makes a duplicate, and
    // nextlayerid 3 is too low because the groups here use layer ids 2 to 6.
    const EditCase cases[] = {
        {" nextobjectid=\"999\"", "", "no nextobjectid"},
        {"tiledversion=\"1.10.2\" ", "", "no tiledversion"},
        {"nextlayerid=\"99\"", "nextlayerid=\"3\"", "below nextlayerid 3"},
        {"<object id=\"2\"", "<object id=\"1\"", "object id 1"},
        {"encoding=\"csv\"", "encoding=\"base64\"", "not stored as csv"},
        {"infinite=\"0\"", "infinite=\"1\"", "infinite is not"},
    };
    for (const EditCase& c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Stops the test if the snippet is gone, say after a change to str(); otherwise the
        // replacement would have no valid position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        EXPECT_TRUE(mentions(checkEditorAttributes(text), c.complaint)) << c.complaint << joined(checkEditorAttributes(text));
    }
}

TEST(LevelRules, BoardTilesetIsChecked) {
    // The numbers must agree with each other: 8 columns of 72 pixels make 576, and 16 tiles in 8
    // columns make 2 rows, 144 pixels high.
    engine::TmxTileset t;
    t.name = "board";
    t.tileWidth = t.tileHeight = 72;
    t.columns = 8;
    t.tileCount = 16;
    t.imageSource = "boardTiles.png";
    t.imageWidth = 576;
    t.imageHeight = 144;
    EXPECT_TRUE(checkBoardTileset(t).empty()) << joined(checkBoardTileset(t));
    engine::TmxTileset wrong = t;
    wrong.columns = 4;
    EXPECT_TRUE(mentions(checkBoardTileset(wrong), "4 columns"));
    // Starts again from the sound tileset, so the image name is the one thing wrong in this check.
    wrong = t;
    wrong.imageSource = "board.png";
    EXPECT_TRUE(mentions(checkBoardTileset(wrong), "image \"board.png\""));
}

}  // namespace
