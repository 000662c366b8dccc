// Replays through the scripted runner: a play recorded with `record` plays
// back with `replay` on the same boards at every move, against a store of its
// own; a replay that no longer matches, or whose level has changed, says so.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using Result = test::ScriptResult;

class ReplayRunnerTest : public ::testing::Test {
protected:
    Result run(const std::string& script, const std::string& seed = "7", const std::string& extra = "") {
        std::ofstream(data.file("script.txt")) << script;
        return test::runProgram(std::string(MEADOW_BINARY_DIR) + "/meadow",
                                "--headless --seed " + seed + " --data " + data.path() + " --assets " + assets.path() +
                                    " --script " + data.file("script.txt") + extra,
                                true, data.file("stderr.txt"));
    }
    // Records a few moves on the small level into `file`; the last board it printed.
    std::string record(const std::string& file) {
        test::writeSmallLevel(assets.path(), 9);
        Result r = run("set cornNumName int 777\nset prop2KeyName int 3\nrecord " + file +
                       "\nlevel 1\nwait 3\nswap 0 1 0 0\nwait 2\nswap 3 3 3 4\nwait 2\nswap 1 2 2 2\nwait 0.5\n"
                       "swap 4 0 4 1\nwait 3\nboard\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.lines.empty() ? "" : r.lines.back();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    test::TempDir data, assets;
};

TEST_F(ReplayRunnerTest, ARecordedPlayReplaysOnTheSameBoardsAtEveryMoveWithAStoreOfItsOwn) {
    const std::string file = data.file("play.replay");
    const std::string lastBoard = record(file);
    const std::string text = read(file);
    ASSERT_NE(text.find("key cornNumName int 777"), std::string::npos) << text;
    const size_t settles = count(text, "\ns ");
    ASSERT_GE(settles, 3u) << text;

    // Another seed for the runner: the play's own randomness comes from the file.
    Result r = run("keys\nreplay " + file + "\nkeys\n", "12345");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2 + 2 * settles + 1);
    EXPECT_EQ(r.lines.front(), r.lines.back()) << "the player's store changed";
    for (size_t k = 0; k < settles; ++k) {
        rapidjson::Document move = test::parseJson(r.lines[1 + 2 * k]);
        EXPECT_EQ(move["move"].GetUint64(), k + 1);
        EXPECT_TRUE(move["same"].GetBool()) << r.lines[1 + 2 * k];
    }
    rapidjson::Document summary = test::parseJson(r.lines[r.lines.size() - 2]);
    EXPECT_TRUE(summary["replay"]["same"].GetBool());
    EXPECT_EQ(summary["replay"]["moves"].GetUint64(), settles);
    // The board after the last move is the one the recorded play ended on.
    rapidjson::Document replayed = test::parseJson(r.lines[r.lines.size() - 3]), recorded = test::parseJson(lastBoard);
    EXPECT_TRUE(replayed["cells"] == recorded["cells"]);
    EXPECT_EQ(replayed["moves"].GetInt(), recorded["moves"].GetInt());
}

TEST_F(ReplayRunnerTest, APlayRecordedThroughTheWindowsEventsReplaysHeadlessAndInTheWindow) {
    // Every touch of this play goes in as an SDL mouse event through SDL's queue and the
    // desktop host, and its frames through the window's fixed-step loop; the drag moves
    // through three cells before it comes back to a neighbour.
    test::writeSmallLevel(assets.path(), 9);
    const std::string file = data.file("window.replay");
    // A player who has met the numbers on pieces: no card comes between the swaps.
    Result w = run("set MyIntroSeenNumbers int 1\nrecord " + file +
                       "\nlevel 1\nwait 3\nswap 0 1 0 0\nwait 2\ndrag 100 700 300 700\nwait 2\nswap 3 3 3 4\nwait 0.3\n"
                       "swap 1 2 2 2\nwait 3\nbackground\nwait 1\nforeground\nswap 4 0 4 1\nwait 3\nboard\n",
                   "28", " --window");
    ASSERT_EQ(w.status, 0) << w.err;
    const std::string text = read(file);
    ASSERT_GE(count(text, "\ns "), 3u) << text;
    ASSERT_GE(count(text, "\nm "), 4u) << text;
    for (const std::string& how : {std::string(""), std::string(" --window")}) {
        Result r = run("replay " + file + "\n", "99", how);
        ASSERT_EQ(r.status, 0) << how << r.err;
        ASSERT_GE(r.lines.size(), 2u);
        rapidjson::Document summary = test::parseJson(r.lines.back());
        EXPECT_TRUE(summary["replay"]["same"].GetBool()) << how << r.lines.back();
        rapidjson::Document replayed = test::parseJson(r.lines[r.lines.size() - 2]), recorded = test::parseJson(w.lines.back());
        EXPECT_TRUE(replayed["cells"] == recorded["cells"]) << how;
    }
}

TEST_F(ReplayRunnerTest, APlayGoingWhenTheGameIsEndedInTheBackgroundIsKeptAsFarAsItWent) {
    test::writeSmallLevel(assets.path(), 9);
    // The system ends the game in the background, without a word (SIGKILL).
    Result killed = run("level 1\nwait 3\nswap 0 1 0 0\nwait 2\nswap 3 3 3 4\nwait 2\nbackground\nkill-at before-commit\n"
                        "purchase T 0\n",
                        "28");
    EXPECT_EQ(killed.signal, SIGKILL);
    const std::string shelf = data.path() + "/replays/";
    EXPECT_GT(read(shelf + "playing.replay").size(), 0u);
    Result next = run("level 1\nwait 1\nquit\n");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(read(shelf + "playing.replay").empty()) << "taken in, and gone";
    const std::string interrupted = read(shelf + "recent-2.replay");
    EXPECT_EQ(count(interrupted, "\nd "), 2u) << interrupted;
    EXPECT_NE(interrupted.find("\nend "), std::string::npos);
    EXPECT_EQ(count(read(shelf + "recent-1.replay"), "\nd "), 0u) << "the new play, without a touch";
    Result r = run("replay " + shelf + "recent-2.replay\n", "5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.lines.back().find("\"same\":true"), std::string::npos) << r.lines.back();
}

TEST_F(ReplayRunnerTest, AReplayThatNoLongerPlaysTheSameSaysAtWhichMove) {
    const std::string file = data.file("play.replay");
    record(file);
    std::string text = read(file);
    // The third move's print as another game would have had it.
    size_t at = text.find("\ns ");
    at = text.find("\ns ", at + 1);
    at = text.find("\ns ", at + 1);
    const size_t print = text.find(' ', at + 3) + 1;
    text[print] = text[print] == '0' ? '1' : '0';
    std::ofstream(file) << text;
    Result r = run("replay " + file + "\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().find("differs from the recording's at move 3"), std::string::npos) << r.lines.back();
    EXPECT_NE(r.lines[4].find("\"same\":false"), std::string::npos) << r.lines[4];
}

TEST_F(ReplayRunnerTest, AReplayOfALevelThatHasChangedOrOfNoGameAtAllPlaysNothing) {
    const std::string file = data.file("play.replay");
    record(file);
    test::writeSmallLevel(assets.path(), 8);  // one move fewer since
    std::ofstream(data.file("broken.replay")) << "meadow-replay 1\ngame x\nlevel 1\n";
    Result r = run("keys\nreplay " + file + "\nreplay " + data.file("broken.replay") + "\nreplay " +
                   data.file("absent.replay") + "\nkeys\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_NE(r.lines[1].find("has changed since this replay was recorded"), std::string::npos) << r.lines[1];
    EXPECT_NE(r.lines[2].find("line 4: the file ends before the play does (cut short?)"), std::string::npos)
        << r.lines[2];
    EXPECT_NE(r.lines[3].find("no replay file there"), std::string::npos) << r.lines[3];
    EXPECT_EQ(r.lines[0], r.lines[4]);
}

}  // namespace
