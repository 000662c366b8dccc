// Whole-game behaviour through the scripted runner: the real executable, real
// scenes and touches, the virtual clock, small maps of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using Result = test::ScriptResult;
using test::knownBoard;

class RunnerTest : public ::testing::Test {
protected:
    Result run(const std::string& script, const std::string& extra = "--seed 7") {
        std::ofstream(data.file("script.txt")) << script;
        return test::runProgram(std::string(MEADOW_BINARY_DIR) + "/meadow",
                                "--headless " + extra + " --data " + data.path() + " --assets " + assets.path() +
                                    " --script " + data.file("script.txt"));
    }
    static rapidjson::Document json(const std::string& line) { return test::parseJson(line); }
    void smallLevel(int moves) { test::writeSmallLevel(assets.path(), moves); }
    test::TempDir data, assets;
};

TEST_F(RunnerTest, AMoveThroughTheRealDispatchSpendsAMoveAndCollects) {
    smallLevel(5);
    Result r = run("level 1\nwait 3\n" + knownBoard() + "board\nswap 0 1 0 0\nwait 3\nboard\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    rapidjson::Document before = json(r.lines[0]), after = json(r.lines[1]);
    EXPECT_EQ(before["moves"].GetInt(), 5);
    EXPECT_EQ(after["moves"].GetInt(), 4);
    EXPECT_EQ(after["collected"][0].GetInt(), 3);
    EXPECT_TRUE(after["input"].GetBool());
    EXPECT_EQ(after["cols"].GetInt(), 5);
    EXPECT_EQ(after["cells"].Size(), 5u);
    EXPECT_TRUE(after["cells"][0][0].IsObject());
}

TEST_F(RunnerTest, SameScriptAndSeedPrintTheSameTwice) {
    smallLevel(9);
    const std::string script = "level 1\nwait 3\nboard\nswap 0 1 0 0\nwait 2\nswap 3 3 3 4\nwait 2\nboard\n";
    Result a = run(script, "--seed 11");
    std::remove(data.file("meadow-store.sqlite").c_str());  // the second run starts fresh too
    Result b = run(script, "--seed 11");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.lines, b.lines);
    ASSERT_EQ(a.lines.size(), 2u);
}

TEST_F(RunnerTest, TheTitlePlayButtonLeadsOnByItsFrame) {
    Result r = run("tree\npress play1.png\nwait 0.1\ntree\npress no-such.png\n");
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_NE(r.lines[0].find("\"frame\":\"play1.png\""), std::string::npos);
    EXPECT_EQ(r.lines[1].find("play1.png"), std::string::npos) << "the title has gone";
    EXPECT_NE(r.lines[2].find("\"error\""), std::string::npos);
    EXPECT_EQ(r.status, 1);
}

TEST_F(RunnerTest, FromTheTitleThroughTheMapAndThePopupIntoLevelOne) {
    // The shipped levels and the generated art, as a fresh installation plays them.
    Result r = run("press play1.png\nwait 0.1\nkeys\npress mapLevelOpen.png\nwait 1.0\ntree\n"
                   "press play00.png\nwait 3\nboard\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    rapidjson::Document keys = json(r.lines[0]);
    EXPECT_EQ(keys["keys"]["MyLevelLatestNum"].GetInt(), 1);
    EXPECT_EQ(keys["keys"]["heartNumName"].GetInt(), 5);
    EXPECT_NE(r.lines[1].find("\"frame\":\"readyPlayBg.png\""), std::string::npos) << "the popup is up";
    rapidjson::Document board = json(r.lines[2]);
    EXPECT_EQ(board["level"].GetInt(), 1);
    EXPECT_GT(board["moves"].GetInt(), 0);
}

TEST_F(RunnerTest, StoredKeysAndTheirTypes) {
    Result r = run("keys\nset cornNumName int 600\nset MyLevel3Star float 33.5\nset SystemTime double 12.25\nkeys\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "{\"keys\":{}}") << "a fresh data directory is a fresh installation";
    rapidjson::Document k = json(r.lines[1]);
    EXPECT_EQ(k["keys"]["cornNumName"].GetInt(), 600);
    EXPECT_DOUBLE_EQ(k["keys"]["MyLevel3Star"].GetDouble(), 33.5);
    EXPECT_DOUBLE_EQ(k["keys"]["SystemTime"].GetDouble(), 12.25);
}

TEST_F(RunnerTest, BadCommandsPrintAnErrorAndTheRunEndsNonZeroAfterTheScript) {
    const std::vector<std::string> bad = {"fly 1",       "wait",        "wait -1", "level x", "swap 1 2 3",
                                          "put 0 0 9",   "set k str 1", "touch 1", "board",   "press"};
    std::string script;
    for (const std::string& c : bad) script += c + "\n";
    script += "keys\n";
    Result r = run(script);
    ASSERT_EQ(r.lines.size(), bad.size() + 1);
    for (size_t i = 0; i < bad.size(); ++i) {
        rapidjson::Document d = json(r.lines[i]);
        EXPECT_TRUE(d.HasMember("error")) << bad[i];
    }
    EXPECT_NE(r.lines.back().find("\"keys\""), std::string::npos) << "the script goes on";
    EXPECT_EQ(r.status, 1);
}

TEST_F(RunnerTest, OutOfMovesThroughTheRunner) {
    smallLevel(1);
    Result r = run("level 1\nwait 3\n" + knownBoard() + "swap 0 1 0 0\nwait 3\ntree\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("\"frame\":\"buyMovesBg.png\""), std::string::npos);
}

// The Back key as a player uses it: on the map and in play it opens the
// options, and again closes them; it closes the top dialog; on the title it
// leaves the game; while a move runs it does nothing.
TEST_F(RunnerTest, BackClosesTheTopDialogElseOpensTheOptionsAndLeavesFromTheTitle) {
    const auto shows = [](const std::string& tree, const char* frame) {
        return tree.find(std::string("\"frame\":\"") + frame + "\"") != std::string::npos;
    };
    Result map = run("press play1.png\nwait 0.1\nback\nwait 1\ntree\nback\nwait 1.5\ntree\n"
                     "press mapLevelOpen.png\nwait 1\ntree\nback\nwait 1.5\ntree\n");
    ASSERT_EQ(map.status, 0);
    ASSERT_EQ(map.lines.size(), 4u);
    EXPECT_TRUE(shows(map.lines[0], "backtomap00.png")) << "the map's options panel";
    EXPECT_FALSE(shows(map.lines[1], "backtomap00.png"));
    EXPECT_TRUE(shows(map.lines[2], "readyPlayBg.png")) << "the pre-level popup";
    EXPECT_FALSE(shows(map.lines[3], "readyPlayBg.png"));

    smallLevel(1);
    Result play = run("level 1\nwait 3\nback\nwait 1\ntree\nback\nwait 1.5\ntree\n" + knownBoard() +
                      "swap 0 1 0 0\nback\nwait 3\ntree\nback\nwait 2\ntree\n");
    ASSERT_EQ(play.status, 0);
    ASSERT_EQ(play.lines.size(), 4u);
    EXPECT_TRUE(shows(play.lines[0], "Backtogame00.png")) << "the play scene's options panel";
    EXPECT_FALSE(shows(play.lines[1], "Backtogame00.png"));
    EXPECT_TRUE(shows(play.lines[2], "buyMovesBg.png")) << "out of moves";
    EXPECT_FALSE(shows(play.lines[2], "Backtogame00.png")) << "Back during the move did nothing";
    EXPECT_FALSE(shows(play.lines[3], "buyMovesBg.png")) << "Back declined to buy moves";
    EXPECT_FALSE(shows(play.lines[3], "Backtogame00.png")) << "the dialog's answer, not the scene's options";
    EXPECT_TRUE(shows(play.lines[3], "retry00.png")) << "the level is given up";

    Result title = run("back\ntree\n");
    EXPECT_EQ(title.status, 0);
    EXPECT_EQ(title.lines, std::vector<std::string>{"{\"leaving\":true}"}) << "the script ends with the game";
}

}  // namespace
