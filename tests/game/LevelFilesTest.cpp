// The shipped levels: every record of tollgate.json and every map<n>.tmx is
// read the way the game reads them and held to the level rules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "levelcheck/LevelFiles.h"
#include "levelcheck/LevelRules.h"

using namespace levels;

namespace {

const std::string kAssets = std::string(MEADOW_SOURCE_DIR) + "/assets/";

std::string mapPath(int level) { return kAssets + "map" + std::to_string(level) + ".tmx"; }

// Every entry is put on its own indented line with the break in front, so the list starts below
// the failure message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

std::string joined(const std::vector<Problem>& problems) {
    std::string s;
    for (const Problem& p : problems) s += "\n  " + p.line();
    return s;
}

// The default reason stands for a file that could not be opened; parseGoalsFile receives the same
// string for its own reason.
struct ShippedGoals {
    std::string text;
    rapidjson::Document doc;
    bool read = false;
    std::string why = "cannot read tollgate.json";
};

// Reads and parses the goals on the first call only. The tests in one run share the result, and a
// failed load is kept too, not tried again.
const ShippedGoals& shippedGoals() {
    static ShippedGoals g;
    static const bool loaded = [] {
        // The && order matters: parsing starts only once the text is in, otherwise the default
        // reason stays.
        g.read = engine::FileUtils::instance().getString(kAssets + "tollgate.json", g.text) &&
                 parseGoalsFile(g.text, g.doc, g.why);
        return true;
    }();
    (void)loaded;
    return g;
}

class ShippedLevels : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on goals that did
    // not load.
    void SetUp() override { ASSERT_TRUE(shippedGoals().read) << shippedGoals().why; }
    static const rapidjson::Document& goals() { return shippedGoals().doc; }
};

TEST_F(ShippedLevels, GoalsFileHoldsOneFullRecordPerLevel) {
    const std::vector<Problem> problems = checkGoalsFile(goals());
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Problems are gathered over all levels and reported together. A level whose goals or map cannot
// be read adds that one reason and is skipped, since checkLevel needs both.
TEST_F(ShippedLevels, EveryLevelIsSoundAndFair) {
    std::vector<std::string> problems;
    for (int n = 1; n <= kLevelCount; ++n) {
        LevelGoals g;
        LevelMap m;
        std::string why;
        if (!readLevelGoals(goals(), n, g, why)) {
            problems.push_back(why);
            continue;
        }
        if (!readLevelMap(mapPath(n), m, why)) {
            problems.push_back(why);
            continue;
        }
        for (const Problem& p : checkLevel(n, g, m)) problems.push_back("level " + std::to_string(n) + ": " + p.line());
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << joined(problems);
}

// Works on the raw text of each map, not on a parsed LevelMap.
TEST_F(ShippedLevels, MapsOpenInTheEditorAsWritten) {
    std::vector<std::string> problems;
    for (int n = 1; n <= kLevelCount; ++n) {
        std::string text;
        if (!engine::FileUtils::instance().getString(mapPath(n), text)) {
            problems.push_back("cannot read " + mapPath(n));
            continue;
        }
        for (const Problem& p : checkEditorAttributes(text))
            problems.push_back("map" + std::to_string(n) + ".tmx: " + p.line());
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ShippedLevels, BoardTilesetMatchesTheArt) {
    LevelMap m;
    std::string why;
    ASSERT_TRUE(readLevelMap(mapPath(1), m, why)) << why;
    // Fatal, because the next line indexes the first tileset.
    ASSERT_EQ(m.info.tilesets().size(), 1u);
    const std::vector<Problem> problems = checkBoardTileset(m.info.tilesets()[0]);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The player meets each move and the ice first on a level that shows it.
TEST_F(ShippedLevels, NewMovesAndTheIceAreTaughtWhereTheyFirstAppear) {
    std::map<std::string, std::vector<int>> taughtAt;
    int firstIce = 0;
    int firstIceTaught = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        LevelMap m;
        std::string why;
        ASSERT_TRUE(readLevelMap(mapPath(n), m, why)) << why;
        std::string lesson;
        // The last learn object names the lesson; the empty test must come before back().
        if (m.teaching && !m.learnObjects.empty()) lesson = m.learnObjects.back()->properties.getString("lesson");
        if (!lesson.empty()) taughtAt[lesson].push_back(n);
        bool hasIce = false;
        for (const MapObject& o : m.objects) hasIce |= o.groupType == kIce;
        // Levels count from 1, so 0 means no ice yet. If ice first came on level 6 but its lesson
        // on 7, firstIceTaught would stay 0 and the last check would fail.
        if (hasIce && firstIce == 0) {
            firstIce = n;
            if (lesson == "ice") firstIceTaught = n;
        }
    }
    EXPECT_EQ(taughtAt["three"], std::vector<int>{1}) << "the first level teaches the three-line, once";
    // Indexing the map adds an empty list for a lesson that was never given, so it fails with size
    // 0.
    for (const char* lesson : {"four", "five", "ice"})
        EXPECT_EQ(taughtAt[lesson].size(), 1u) << "the " << lesson << " lesson is given once";
    // Without this, levels with no ice at all would pass the next check as 0 equal to 0.
    EXPECT_NE(firstIce, 0);
    EXPECT_EQ(firstIceTaught, firstIce) << "the first level with ice teaches breaking it";
}

}  // namespace
