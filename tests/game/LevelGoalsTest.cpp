/*
 * Checks how a level's record in tollgate.json becomes the global move count, goals and season,
 * and when a level counts as a teaching level. The record tests write the file, fill the globals
 * with a marker value, run the reading method of the map or of the play scene and compare the
 * globals afterwards; the clamping test calls LevelGoals::parse directly instead. MyLevelNum has
 * to be set before a read through the scenes, since it picks the member, such as MyLevel7. The
 * last two tests write TMX text, load it as a map and ask MyTileMap about its object groups.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameGlobals.h"
#include "LevelGoals.h"
#include "MainGame.h"
#include "MyLevel.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/TileMap.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class LevelGoalsTest : public test::GameTest {
protected:
    // One marker value in all seven globals makes a write visible that should not have happened,
    // or one that is missing.
    void setGlobals(int v) {
        MovesNum = MySpGoal0 = MySpGoal1 = MySpGoal2 = MySpGoal3 = MySpGoal4 = MyLevelSeason = v;
    }
    // The arguments follow the order of a record after its level number: moves, five goals,
    // season.
    void expectGlobals(int moves, int g0, int g1, int g2, int g3, int g4, int season) {
        EXPECT_EQ(MovesNum, moves);
        EXPECT_EQ(MySpGoal0, g0);
        EXPECT_EQ(MySpGoal1, g1);
        EXPECT_EQ(MySpGoal2, g2);
        EXPECT_EQ(MySpGoal3, g3);
        EXPECT_EQ(MySpGoal4, g4);
        EXPECT_EQ(MyLevelSeason, season);
    }
};

// In [7, 25, 0, 30, 0, 0, 12, 2] the 7 is the level, 25 the moves, the next five numbers the goals
// and 2 the season. The map's read leaves the season at the marker -5; the play scene's read
// brings the 2.
TEST_F(LevelGoalsTest, TheMapReadsMovesAndGoalsAndThePlaySceneTheSeasonToo) {
    writeText("tollgate.json", R"({"MyLevel6": [6, 1, 1, 1, 1, 1, 1, 3], "MyLevel7": [7, 25, 0, 30, 0, 0, 12, 2]})");
    setGlobals(-5);
    MyLevelNum = 7;
    MyLevel::create()->initMyLevelGoal();
    expectGlobals(25, 0, 30, 0, 0, 12, -5);
    RefPtr<MainGame> game(MainGame::create());  // no map here: the scene comes without a board
    game->initMyGoal();
    expectGlobals(25, 0, 30, 0, 0, 12, 2);
}

TEST_F(LevelGoalsTest, BadFilesChangeNothing) {
    const char* cases[] = {
        R"({"MyLevel7": {"moves": 25}})",               // member not an array
        R"({"MyLevel8": [8, 25, 0, 30, 0, 0, 12, 2]})",  // member missing
        R"([7, 25, 0, 30, 0, 0, 12, 2])",                // root not an object
        R"({"MyLevel7": [7, 25, 0, 30)",                 // truncated
        R"({"MyLevel7": [7, 25, 0, 30, 0]})",            // too short
        R"({"MyLevel7": [7, 25.5, 0, 30, 0, 0, 12, 2]})",  // not integers
        R"({"MyLevel7": [7, "25", 0, 30, 0, 0, 12, 2]})",
    };
    MyLevelNum = 7;
    RefPtr<MainGame> game(MainGame::create());  // no map here: the scene comes without a board
    for (const char* text : cases) {
        writeText("tollgate.json", text);
        // Reset for each text, so that a write caused by one of them cannot pass as the untouched
        // state of the next.
        setGlobals(9);
        test::LogCapture logs;
        game->initMyGoal();
        expectGlobals(9, 9, 9, 9, 9, 9, 9);
        EXPECT_EQ(logs.count("goals:"), 1u) << text;
    }
    // A file that is gone altogether must leave the globals alone too.
    std::remove(assets.file("tollgate.json").c_str());
    setGlobals(9);
    game->initMyGoal();
    expectGlobals(9, 9, 9, 9, 9, 9, 9);
}

// Numbers no level can be played with are clamped where they enter, with a
// log line: a negative move count would stop every level-end decision, goals
// near the integer range would overflow the goal sum.
TEST_F(LevelGoalsTest, RecordsOutOfBoundsAreClampedAndLogged) {
    // The field logged is the number of values in the record that get clamped, since each of them
    // writes its own line.
    struct Case {
        const char* record;
        LevelGoals::Record expected;
        size_t logged;
    };
    // Moves are held to 0..999 and each goal to 0..9999. In the fourth record -2147483648, -1 and
    // 10000 are changed while 0 and 9999 stay, which gives three lines. The season is passed on as
    // it stands, even 77.
    const Case cases[] = {
        {"[7, -5, 10, 0, 0, 0, 0, 1]", {0, {10, 0, 0, 0, 0}, 1}, 1},
        {"[7, 2147483647, 10, 0, 0, 0, 0, 2]", {999, {10, 0, 0, 0, 0}, 2}, 1},
        {"[7, 20, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 3]",
         {20, {9999, 9999, 9999, 9999, 9999}, 3}, 5},
        {"[7, 20, -2147483648, -1, 0, 9999, 10000, 4]", {20, {0, 0, 0, 9999, 9999}, 4}, 3},
        {"[7, 0, 1, 0, 0, 0, 0, 77]", {0, {1, 0, 0, 0, 0}, 77}, 0},  // a season out of range plays as spring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string text = std::string("{\"MyLevel7\": ") + c.record + "}";
        LevelGoals::Record r;
        test::LogCapture logs;
        ASSERT_TRUE(LevelGoals::parse(text.data(), text.size(), 7, r));
        EXPECT_EQ(r.moves, c.expected.moves);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(r.goals[k], c.expected.goals[k]) << k;
        EXPECT_EQ(r.season, c.expected.season);
        EXPECT_EQ(logs.count("goals: \"MyLevel7\" asks for"), c.logged);
    }
}

TEST_F(LevelGoalsTest, DeeplyNestedFileFailsCleanly) {
    // 200000 open brackets would use up the stack of a parser that recurses once per bracket
    // without a limit. The read has to give up and leave the marker 4 in place.
    writeText("tollgate.json", "{\"MyLevel7\":" + std::string(200000, '[') + std::string(200000, ']') + "}");
    setGlobals(4);
    test::LogCapture logs;
    RefPtr<MainGame> game(MainGame::create());  // no map here: the scene comes without a board
    MyLevelNum = 7;
    game->initMyGoal();
    expectGlobals(4, 4, 4, 4, 4, 4, 4);
}

// A 3 × 2 map with a "learn" object, written as TMX text.
std::string learnMap(const std::string& learnGroups) {
    // The groups go between the tile layer and the closing map tag, so a test varies nothing but
    // the object groups. The csv leaves one cell empty, the middle one of the second row.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="72" tileheight="72" infinite="0">
 <tileset firstgid="1" name="t" tilewidth="72" tileheight="72" tilecount="16" columns="8"><image source="boardTiles.png" width="576" height="144"/></tileset>
 <layer id="1" name="map" width="3" height="2"><data encoding="csv">1,1,1,1,0,1</data></layer>
)" + learnGroups + "</map>\n";
}

// The number is a custom property of the group itself, separate from the type attribute of the
// objects inside it.
std::string group(int type, const std::string& objects) {
    return "<objectgroup name=\"g\"><properties><property name=\"Type\" type=\"int\" value=\"" + std::to_string(type) +
           "\"/></properties>" + objects + "</objectgroup>\n";
}

TEST_F(LevelGoalsTest, TeachingLevelNeedsATrueLearnObjectAndNoStarRecord) {
    struct Case {
        std::string groups;
        float star;  // -1: absent
        bool teach;
    };
    const std::string learnTrue = R"(<object id="1" name="learn" type="1" x="0" y="0" width="144" height="72"/>)";
    const std::string learnFalse = R"(<object id="2" name="learn" type="false" x="0" y="0" width="144" height="72"/>)";
    const std::string learnZero = R"(<object id="3" name="learn" type="0" x="0" y="0" width="144" height="72"/>)";
    const std::string learnNone = R"(<object id="4" name="learn" x="0" y="0" width="144" height="72"/>)";
    const Case cases[] = {
        {group(1, learnTrue), -1, true},
        {group(1, learnTrue), 0.0f, false},    // shown once: has a record
        {group(1, learnTrue), 42.0f, false},
        {group(1, learnFalse), -1, false},
        {group(1, learnZero), -1, false},
        {group(1, learnNone), -1, false},
        {group(1, learnTrue) + group(3, learnFalse), -1, false},  // the last group decides
        {group(3, learnFalse) + group(1, learnTrue), -1, true},
        {"", -1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file name of its own keeps the map of one case from answering for another.
        const std::string name = "learn" + std::to_string(++n) + ".tmx";
        writeText(name, learnMap(c.groups));
        TileMap* map = TileMap::create(name);
        ASSERT_NE(map, nullptr) << c.groups;
        PlayerState::KeyName<32> key("MyLevel%dStar", 3);
        // Removes what an earlier case stored; otherwise the cases marked -1 would still find the
        // 42 of the third one. A stored 0.0 does count as a record.
        KeyValueStore::shared().removeKey(key.text);
        if (c.star != -1) PlayerState::writeFloat(key, c.star);
        EXPECT_EQ(MyTileMap::isTeachingLevel(*map, 3), c.teach) << n;
    }
}

TEST_F(LevelGoalsTest, ObjectGroupTypesOutsideOneToSevenAreIgnored) {
    writeText("types.tmx", learnMap(group(0, "") + group(1, "") + group(7, "") + group(8, "") +
                                    "<objectgroup name=\"untyped\"/>\n" +
                                    "<objectgroup name=\"text\"><properties><property name=\"Type\" value=\"4\"/>"
                                    "</properties></objectgroup>\n"));
    TileMap* map = TileMap::create("types.tmx");
    ASSERT_NE(map, nullptr);
    std::vector<int> types;
    for (const auto& g : map->getObjectGroups()) types.push_back(MyTileMap::objectGroupType(g));
    // In the order of the file: 0, 8 and the group without the property give 0, while 1 and 7 keep
    // their numbers. A Type property without type="int" is still read as the number 4.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 7, 0, 0, 4}));
}

}  // namespace
