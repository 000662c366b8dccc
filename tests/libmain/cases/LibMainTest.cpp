// libmain.so as the Android host meets it: what it exports, that it can be
// loaded into a program with thread-local state of its own, and that its entry
// starts the game (headless here) and plays a level to its result.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// readelf reads the ELF of every architecture, so the check is the same for a cross build.
TEST(LibMainExports, OnlyTheEntryTheLoadHookAndTheNativesAndNoTextRelocations) {
    const test::ScriptResult syms = test::runProgram("readelf", std::string("--dyn-syms -W ") + MEADOW_LIBMAIN, false);
    ASSERT_EQ(syms.status, 0) << "readelf is part of binutils";
    std::set<std::string> exported;
    for (const std::string& line : syms.lines) {
        // Num: Value Size Type Bind Vis Ndx Name
        const std::vector<std::string> w = words(line);
        if (w.size() < 8 || w[6] == "UND" || w[6] == "Ndx" || (w[4] != "GLOBAL" && w[4] != "WEAK")) continue;
        std::string name = w[7].substr(0, w[7].find('@'));
        exported.insert(name);
    }
    for (const std::string& name : exported)
        EXPECT_TRUE(name == "SDL_main" || name == "JNI_OnLoad" || name.rfind("Java_", 0) == 0) << name;
    for (const char* wanted : {"SDL_main", "JNI_OnLoad", "Java_org_meadow_game_GameBridge_buyPropSuccessedChangePropsNum",
                               "Java_org_meadow_game_GameBridge_displayPriceString",
                               "Java_org_meadow_game_GameBridge_creditPurchase",
                               "Java_org_meadow_game_GameBridge_keepClearOfEdges",
                               "Java_org_meadow_game_GameBridge_openReplay",
                               "Java_org_meadow_game_GameBridge_privacyOptionsRequired",
                               "Java_org_meadow_game_GameThread_wakeGameThread"})
        EXPECT_EQ(exported.count(wanted), 1u) << wanted;

    const test::ScriptResult dyn = test::runProgram("readelf", std::string("-d -W ") + MEADOW_LIBMAIN, false);
    ASSERT_EQ(dyn.status, 0);
    for (const std::string& line : dyn.lines) EXPECT_EQ(line.find("TEXTREL"), std::string::npos) << line;
}

class LibMainHostTest : public ::testing::Test {
protected:
    // Runs SDL_main --headless on the host's game thread with `script` on the small level.
    test::ScriptResult play(int moves, const std::string& script) {
        test::writeSmallLevel(assets.path(), moves);
        std::ofstream(data.file("script.txt")) << script;
        const std::string shipped = std::string(MEADOW_BINARY_DIR) + "/assets";
        return test::runProgram(MEADOW_LIBMAIN_HOST, std::string(MEADOW_LIBMAIN) + " --headless --seed 5 --data " +
                                                          data.path() + " --assets " + assets.path() + " --assets " +
                                                          shipped + " --assets " + MEADOW_SOURCE_DIR "/assets" +
                                                          " --script " + data.file("script.txt"));
    }
    test::TempDir data, assets;
};

TEST_F(LibMainHostTest, TheEntryStartsTheGameAndALevelIsPlayedToItsWin) {
    // Two moves, three pieces of the goal's six each: the second wins, and after
    // the completion banner the win dialog shows with the best progress stored.
    const std::string move = test::knownBoard() + "swap 0 1 0 0\nwait 3\n";
    const test::ScriptResult r = play(2, "level 1\nwait 3\nboard\n" + move + move + "wait 4\nboard\nkeys\ntree\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 5u);
    rapidjson::Document before = test::parseJson(r.lines[0]), after = test::parseJson(r.lines[1]);
    EXPECT_EQ(before["moves"].GetInt(), 2);
    EXPECT_EQ(after["moves"].GetInt(), 0);
    EXPECT_EQ(after["collected"][0].GetInt(), 6);
    rapidjson::Document keys = test::parseJson(r.lines[2]);
    ASSERT_TRUE(keys["keys"].HasMember("MyLevel1Star"));
    EXPECT_GT(keys["keys"]["MyLevel1Star"].GetDouble(), 0.0);
    EXPECT_NE(r.lines[3].find("\"frame\":\"LevelPassBg.png\""), std::string::npos) << "the win dialog is up";
    rapidjson::Document host = test::parseJson(r.lines[4]);
    EXPECT_EQ(host["host"]["status"].GetInt(), 0);
}

TEST_F(LibMainHostTest, AHostThreadAttachedThroughTheJniHelperKeepsItsOwnThreadLocalsAndIsDetachedOnce) {
    // Out of moves: the board asks the Java side for an advert, from the host's
    // game thread, which the VM has not seen before.
    const test::ScriptResult r = play(1, "level 1\nwait 3\n" + test::knownBoard() + "swap 0 1 0 0\nwait 3\ntree\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NE(r.lines[0].find("\"frame\":\"buyMovesBg.png\""), std::string::npos) << "the out-of-moves dialog";
    rapidjson::Document d = test::parseJson(r.lines[1]);
    const rapidjson::Value& host = d["host"];
    EXPECT_EQ(host["status"].GetInt(), 0);
    EXPECT_TRUE(host["mainValueKept"].GetBool());
    EXPECT_TRUE(host["threadValueKept"].GetBool());
    EXPECT_EQ(host["attaches"].GetInt(), 1);
    EXPECT_EQ(host["detaches"].GetInt(), 1);
    EXPECT_TRUE(host["detachedOnAttachedThread"].GetBool());
    ASSERT_EQ(host["calls"].Size(), 1u);
    EXPECT_STREQ(host["calls"][0].GetString(), "org/meadow/game/GameBridge.showAdPopup()V");
}

}  // namespace
