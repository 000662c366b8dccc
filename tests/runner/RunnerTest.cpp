// Whole-game behaviour through the scripted runner: the real executable, real
// scenes and touches, the virtual clock, small maps of the test's own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "support/FullDisk.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

namespace {

using Result = test::ScriptResult;
using test::knownBoard;

// Drives the built meadow executable headless with short text scripts and judges it from outside,
// by its printed lines, exit status, ending signal, stderr and the store file it leaves. A test
// builds a script, run() saves it and starts the program on it, and the answers are parsed as
// JSON. Here board, keys, tree and consumed print one line, as does a failed command, while a
// successful swap, wait, set or purchase is silent, which is how the tests know the index of an
// answer. The directories last for one test, so a second run() acts as a restart unless the store
// file is removed.
class RunnerTest : public ::testing::Test {
protected:
    // Passing extra replaces the default seed rather than adding to it, so a test that gives other
    // options has to name a seed itself if it needs one.
    Result run(const std::string& script, const std::string& extra = "--seed 7") {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the program starts reading it.
        std::ofstream(data.file("script.txt")) << script;
        return test::runProgram(std::string(MEADOW_BINARY_DIR) + "/meadow",
                                "--headless " + extra + " --data " + data.path() + " --assets " + assets.path() +
                                    " --script " + data.file("script.txt"),
                                true, data.file("stderr.txt"));
    }
    static rapidjson::Document json(const std::string& line) { return test::parseJson(line); }
    void smallLevel(int moves) { test::writeSmallLevel(assets.path(), moves); }
    test::TempDir data, assets;
};

TEST_F(RunnerTest, AMoveThroughTheRealDispatchSpendsAMoveAndCollects) {
    smallLevel(5);
    // Three seconds after the swap are enough for the move to settle and for input to be open
    // again, which the second board line is checked for. knownBoard() fixes the cells, so the swap
    // is sure to collect.
    Result r = run("level 1\nwait 3\n" + knownBoard() + "board\nswap 0 1 0 0\nwait 3\nboard\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    rapidjson::Document before = json(r.lines[0]), after = json(r.lines[1]);
    EXPECT_EQ(before["moves"].GetInt(), 5);
    // One swap costs one move, 5 - 1 = 4, and the match it makes counts three pieces towards the
    // first goal.
    EXPECT_EQ(after["moves"].GetInt(), 4);
    EXPECT_EQ(after["collected"][0].GetInt(), 3);
    EXPECT_TRUE(after["input"].GetBool());
    EXPECT_EQ(after["cols"].GetInt(), 5);
    EXPECT_EQ(after["cells"].Size(), 5u);
    EXPECT_TRUE(after["cells"][0][0].IsObject());
}

TEST_F(RunnerTest, SameScriptAndSeedPrintTheSameTwice) {
    smallLevel(9);
    // No known board is put here, so the cells come from the seed alone. That makes the first
    // board line a check of the seeded filling and the second a check of what follows the swaps.
    const std::string script = "level 1\nwait 3\nboard\nswap 0 1 0 0\nwait 2\nswap 3 3 3 4\nwait 2\nboard\n";
    Result a = run(script, "--seed 11");
    std::remove(data.file("meadow-store.sqlite").c_str());  // the second run starts fresh too
    Result b = run(script, "--seed 11");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.lines, b.lines);
    // Two empty outputs would also be equal, so the count shows that both board commands really
    // answered.
    ASSERT_EQ(a.lines.size(), 2u);
}

TEST_F(RunnerTest, TheTitlePlayButtonLeadsOnByItsFrame) {
    // A press that succeeds prints nothing. The three lines are therefore the two trees and the
    // error for the frame that is not there, and that one failed command turns the exit status to
    // 1.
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
    // The lines are the keys on the map, the tree with the popup up and the board once the level
    // is ready. The presses between them have to find their frames, or extra error lines would
    // shift the count.
    ASSERT_EQ(r.lines.size(), 3u);
    rapidjson::Document keys = json(r.lines[0]);
    EXPECT_EQ(keys["keys"]["MyLevelLatestNum"].GetInt(), 1);
    EXPECT_EQ(keys["keys"]["heartNumName"].GetInt(), 5);
    EXPECT_NE(r.lines[1].find("\"frame\":\"readyPlayBg.png\""), std::string::npos) << "the popup is up";
    rapidjson::Document board = json(r.lines[2]);
    EXPECT_EQ(board["level"].GetInt(), 1);
    // The shipped level may be retuned, so only a positive number of moves is asked for.
    EXPECT_GT(board["moves"].GetInt(), 0);
}

TEST_F(RunnerTest, StoredKeysAndTheirTypes) {
    // Both fractions are exact in binary (33.5 is 67/2 and 12.25 is 49/4), so a value stored as
    // float and read back as double shows no rounding.
    Result r = run("keys\nset cornNumName int 600\nset MyLevel3Star float 33.5\nset SystemTime double 12.25\nkeys\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    // Comparing the whole line proves more than a missing key would: reaching the title has stored
    // nothing at all by the first command.
    EXPECT_EQ(r.lines[0], "{\"keys\":{}}") << "a fresh data directory is a fresh installation";
    rapidjson::Document k = json(r.lines[1]);
    EXPECT_EQ(k["keys"]["cornNumName"].GetInt(), 600);
    EXPECT_DOUBLE_EQ(k["keys"]["MyLevel3Star"].GetDouble(), 33.5);
    EXPECT_DOUBLE_EQ(k["keys"]["SystemTime"].GetDouble(), 12.25);
}

TEST_F(RunnerTest, AValueThatCannotBeStoredIsAnErrorAndTheRunEndsNonZero) {
    Result before = run("set cornNumName int 500\n");
    ASSERT_EQ(before.status, 0);
    std::ofstream(data.file("script.txt")) << "set cornNumName int 600\nset heartNumName int 3\nkeys\n";
    Result full;
    {
        test::FullDisk disk;  // the runner inherits it: no write to a file goes through
        full = test::runProgram(std::string(MEADOW_BINARY_DIR) + "/meadow",
                                "--headless --data " + data.path() + " --assets " + assets.path() + " --script " +
                                    data.file("script.txt"));
    }
    ASSERT_EQ(full.lines.size(), 3u);
    EXPECT_NE(full.lines[0].find("\"error\":\"set: \\\"cornNumName\\\" could not be stored"), std::string::npos)
        << full.lines[0];
    EXPECT_NE(full.lines[1].find("could not be stored"), std::string::npos) << full.lines[1];
    rapidjson::Document k = json(full.lines[2]);
    EXPECT_EQ(k["keys"]["cornNumName"].GetInt(), 600) << "the run goes on with what it was told";
    EXPECT_EQ(full.status, 1);
    Result after = run("keys\n");
    EXPECT_EQ(json(after.lines[0])["keys"]["cornNumName"].GetInt(), 500) << "the stored value is the last one stored";
}

// Keys, tokens and texts may hold any bytes; what the runner prints is UTF-8 JSON all the same.
TEST_F(RunnerTest, BytesThatAreNotUtf8PrintAsReplacementCharacters) {
    Result r = run("set k\xff\xc3 int 1\nset diamondNumName int 30\npurchase tok\xfe\xe2\x82 2\nconsumed\nkeys\nbogus\xc0\xaf\n");
    ASSERT_EQ(r.lines.size(), 3u);
    for (const std::string& line : r.lines) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str());
        EXPECT_FALSE(d.HasParseError()) << line;
    }
    rapidjson::Document consumed = json(r.lines[0]);
    ASSERT_EQ(consumed["consumed"].Size(), 1u);
    // One U+FFFD a stray byte: the cut sequence at the end counts two.
    EXPECT_EQ(std::string(consumed["consumed"][0].GetString()), "tok\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_TRUE(json(r.lines[1])["keys"].HasMember("k\xef\xbf\xbd\xef\xbf\xbd"));
}

TEST_F(RunnerTest, BadCommandsPrintAnErrorAndTheRunEndsNonZeroAfterTheScript) {
    // Most of these have a missing, negative, non-numeric or unknown argument. A plain board is
    // spelled correctly and fails because this script has not started a level.
    const std::vector<std::string> bad = {"fly 1",       "wait",        "wait -1", "level x", "swap 1 2 3",
                                          "put 0 0 9",   "set k str 1", "touch 1", "board",   "press"};
    std::string script;
    for (const std::string& c : bad) script += c + "\n";
    script += "keys\n";
    Result r = run(script);
    // One line for each bad command plus the keys line, 10 + 1 = 11. It has to be an ASSERT
    // because the loop below indexes the lines by command.
    ASSERT_EQ(r.lines.size(), bad.size() + 1);
    for (size_t i = 0; i < bad.size(); ++i) {
        rapidjson::Document d = json(r.lines[i]);
        EXPECT_TRUE(d.HasMember("error")) << bad[i];
    }
    EXPECT_NE(r.lines.back().find("\"keys\""), std::string::npos) << "the script goes on";
    // The last command worked, yet the status is 1: an error anywhere in the script is remembered
    // until its end.
    EXPECT_EQ(r.status, 1);
}

TEST_F(RunnerTest, OutOfMovesThroughTheRunner) {
    smallLevel(1);
    // The level has a single move, so the one swap uses it up. After the wait the tree must show
    // the dialog that offers more moves.
    Result r = run("level 1\nwait 3\n" + knownBoard() + "swap 0 1 0 0\nwait 3\ntree\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("\"frame\":\"buyMovesBg.png\""), std::string::npos);
}

// The game quits at any moment: while the title still loads its images on the
// loader thread, on the map, in the popup, while a level is built, in the middle
// of a move, with a dialog up, in the background. Every run must end by itself
// with status 0 and nothing from the sanitizers (their reports at exit are the
// faults this catches on the sanitizer build).
TEST_F(RunnerTest, QuittingAtAnyMomentEndsCleanly) {
    // With a single move, the same swap serves three of the moments below: the move itself, its
    // cascade and, after 3 s, the out-of-moves dialog.
    smallLevel(1);
    struct Moment {
        std::string what, script;
        // How often the moment is repeated. The virtual clock fixes the script's timing but not
        // how the loader thread is scheduled, so the moments near the title run two or three
        // times.
        int runs;
    };
    std::vector<Moment> moments = {{"at once", "quit\n", 3}};
    // The title asks for one image every 0.1 s for 1.2 s: quit around each request.
    for (int tenths = 0; tenths <= 14; ++tenths) {
        const std::string t = std::to_string(tenths * 0.1 + 0.03);
        moments.push_back({"title at " + t + " s", "wait " + t + "\nquit\n", 3});
    }
    // Ends right at the swap with no wait, so the wait appended by a moment decides how far into
    // the move the game quits.
    const std::string move = "level 1\nwait 3\n" + knownBoard() + "swap 0 1 0 0\n";
    const std::vector<Moment> later = {
        {"title left for the map", "press play1.png\nquit\n", 2},
        {"on the map", "press play1.png\nwait 1\nquit\n", 1},
        {"popup", "press play1.png\nwait 0.2\npress mapLevelOpen.png\nwait 0.4\nquit\n", 1},
        {"shipped level being built", "level 5\nquit\n", 1},
        {"goal banner", "level 5\nwait 1\nquit\n", 1},
        {"mid move", move + "wait 0.2\nquit\n", 1},
        {"mid cascade", move + "wait 0.6\nquit\n", 1},
        {"out-of-moves dialog", move + "wait 3\nquit\n", 1},
        {"in the background", "press play1.png\nwait 0.2\nbackground\nquit\n", 1},
        {"back from the background", "level 5\nwait 2\nbackground\nwait 1\nforeground\nwait 0.1\nquit\n", 1},
    };
    moments.insert(moments.end(), later.begin(), later.end());
    for (const Moment& m : moments) {
        for (int k = 0; k < m.runs; ++k) {
            SCOPED_TRACE(m.what);
            Result r = run(m.script);
            EXPECT_EQ(r.status, 0) << r.err;
            // Looking at the status is not enough, because the undefined-behaviour sanitizer by
            // default prints its "runtime error" and lets the program go on to exit normally.
            for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
                EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
            // Without this the next moment would start from whatever progress this run saved, and
            // its outcome would depend on the order of the table.
            std::remove(data.file("meadow-store.sqlite").c_str());
        }
    }
}

// ---- diamond purchases through the sandbox store -------------------------------------

// The wallet and purchase records a run left, read from the store's file itself.
struct Stored {
    int diamonds;
    bool recorded;  // the token's record
};
// Call it only once the game has ended. The default of -10 stands for a missing diamonds key, so a
// wallet that was never written cannot be mistaken for an empty one or for the starting 30.
Stored storedPurchase(const std::string& dir, const std::string& token) {
    engine::KeyValueStore store;
    EXPECT_TRUE(store.open(dir + "/meadow-store.sqlite"));
    return {store.getIntegerForKey("diamondNumName", -10), store.hasKey("purchase:" + token)};
}

std::vector<std::string> consumedIn(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    std::vector<std::string> tokens;
    // An unexpected line comes back as a single made-up token instead of stopping the test, so the
    // caller's comparison fails and shows the line itself.
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("consumed")) return {"(not a consumed line: " + line + ")"};
    for (const auto& t : d["consumed"].GetArray()) tokens.push_back(t.GetString());
    return tokens;
}

TEST_F(RunnerTest, APurchaseReportedTwiceOutOfOrderOrAfterARestartIsCreditedOnce) {
    // A is reported three times, twice in a row and once more after B. Pack 2 gives 105 diamonds
    // and pack 0 gives 10, so crediting each token once makes 30 + 105 + 10 = 145.
    Result first = run("set diamondNumName int 30\npurchase A 2\npurchase A 2\npurchase B 0\npurchase A 2\n"
                       "keys\nconsumed\n");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.lines.size(), 2u);
    rapidjson::Document keys = json(first.lines[0]);
    EXPECT_EQ(keys["keys"]["diamondNumName"].GetInt(), 30 + 105 + 10);
    EXPECT_EQ(keys["keys"]["purchase:A"].GetInt(), 2) << "the token is recorded with its pack";
    EXPECT_EQ(consumedIn(first.lines[1]), (std::vector<std::string>{"A", "B"}));

    // The billing service may report it again after a restart.
    Result again = run("purchase B 0\nkeys\nconsumed\n");
    ASSERT_EQ(again.status, 0);
    ASSERT_EQ(again.lines.size(), 2u);
    EXPECT_EQ(json(again.lines[0])["keys"]["diamondNumName"].GetInt(), 145);
    EXPECT_EQ(consumedIn(again.lines[1]), (std::vector<std::string>{"A", "B"}));

    // A purchase before the wallet bar ever stored the diamonds keeps the starting ones.
    std::remove(data.file("meadow-store.sqlite").c_str());
    // No diamonds key is stored at this point, so the credit must be added to the starting 30 and
    // not to zero: 30 + 52 = 82.
    Result fresh = run("purchase C 1\nkeys\n");
    ASSERT_EQ(fresh.lines.size(), 1u);
    EXPECT_EQ(json(fresh.lines[0])["keys"]["diamondNumName"].GetInt(), 30 + 52);
}

TEST_F(RunnerTest, AReportForAnUnknownPackCreditsNothingAndIsNotConsumed) {
    for (const char* pack : {"5", "-1", "1257"}) {
        SCOPED_TRACE(pack);
        Result r = run(std::string("set diamondNumName int 30\npurchase X ") + pack + "\nkeys\nconsumed\n");
        // Refusing a pack is not a script error. The command is well formed, so the status stays
        // 0, unlike the malformed commands at the end of this test.
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.lines.size(), 2u);
        rapidjson::Document keys = json(r.lines[0]);
        EXPECT_EQ(keys["keys"]["diamondNumName"].GetInt(), 30);
        EXPECT_FALSE(keys["keys"].HasMember("purchase:X"));
        EXPECT_EQ(consumedIn(r.lines[1]), std::vector<std::string>{});
        // Still open after a restart: reported again, still refused.
        Result after = run("keys\nconsumed\n");
        ASSERT_EQ(after.lines.size(), 2u);
        EXPECT_EQ(json(after.lines[0])["keys"]["diamondNumName"].GetInt(), 30);
        EXPECT_EQ(consumedIn(after.lines[1]), std::vector<std::string>{});
    }
    // A missing pack, a pack that is not a number and an unknown kill step each print an error,
    // and consumed still answers, which makes four lines.
    Result bad = run("purchase X\npurchase X two\nkill-at later\nconsumed\n");
    ASSERT_EQ(bad.lines.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(json(bad.lines[i]).HasMember("error")) << bad.lines[i];
    EXPECT_EQ(bad.status, 1);
}

TEST_F(RunnerTest, AKillAtAnyStepOfAPurchaseEndsWithItsDiamondsCreditedExactlyOnce) {
    struct Case {
        const char* step;
        bool committed;  // what the killed run left on disk
    };
    // The commit is the dividing point. A kill before it leaves 30 diamonds and no record, and a
    // kill at either later step leaves 30 + 556 = 586 with the token recorded.
    for (Case c : {Case{"before-commit", false}, Case{"after-commit", true}, Case{"before-consume", true}}) {
        SCOPED_TRACE(c.step);
        std::remove(data.file("meadow-store.sqlite").c_str());
        // The billing file has to go as well as the store, or token K would already be known from
        // the previous case.
        std::remove(data.file("meadow-sandbox-billing.sqlite").c_str());
        // kill-at is given before the purchase because it only arms the step. The process dies
        // inside the purchase command, so keys never gets to print.
        Result killed = run(std::string("set diamondNumName int 30\nkill-at ") + c.step + "\npurchase K 3\nkeys\n");
        EXPECT_EQ(killed.signal, SIGKILL);
        EXPECT_TRUE(killed.lines.empty()) << "killed before it could answer";
        // Both halves of the commit or neither.
        const Stored left = storedPurchase(data.path(), "K");
        EXPECT_EQ(left.diamonds, c.committed ? 30 + 556 : 30);
        EXPECT_EQ(left.recorded, c.committed);

        // The next start reports the open purchase again; so may the billing service, later.
        Result restarted = run("consumed\nkeys\npurchase K 3\nkeys\nconsumed\n");
        ASSERT_EQ(restarted.status, 0);
        ASSERT_EQ(restarted.lines.size(), 4u);
        EXPECT_EQ(consumedIn(restarted.lines[0]), std::vector<std::string>{"K"}) << "consumed at the start";
        EXPECT_EQ(json(restarted.lines[1])["keys"]["diamondNumName"].GetInt(), 30 + 556);
        EXPECT_EQ(json(restarted.lines[2])["keys"]["diamondNumName"].GetInt(), 30 + 556);
        EXPECT_EQ(consumedIn(restarted.lines[3]), std::vector<std::string>{"K"});
    }
}

TEST_F(RunnerTest, TheDesktopStoreSellsDiamondsThroughTheSandboxSheet) {
    // Prices delivered as the platform would, the store opened from the wallet bar's diamond button.
    Result r = run("prices US$1 US$2 US$3 US$4 US$5\npress play1.png\nwait 0.1\npress add00.png 3\nwait 1.5\n"
                   "press buy00.png 3\nwait 0.1\ntree\npress askBuy00.png\nwait 0.1\nkeys\nconsumed\n");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    const std::string& tree = r.lines[0];
    EXPECT_NE(tree.find("\"text\":\"US$3\""), std::string::npos) << "the delivered prices";
    EXPECT_NE(tree.find("\"text\":\"SANDBOX STORE: no money is charged\""), std::string::npos);
    EXPECT_NE(tree.find("\"text\":\"SANDBOX PURCHASE\""), std::string::npos);
    EXPECT_NE(tree.find("\"text\":\"105 diamonds for US$3\""), std::string::npos);
    rapidjson::Document keys = json(r.lines[1]);
    EXPECT_EQ(keys["keys"]["diamondNumName"].GetInt(), 30 + 105);
    EXPECT_EQ(consumedIn(r.lines[2]), std::vector<std::string>{"sandbox-1"});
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
                      "swap 0 1 0 0\nback\nwait 3\ntree\nback\nwait 0.5\ntree\nback\nwait 0.5\ntree\n"
                      "back\nwait 0.5\npress askGiveUp00.png\nwait 2\ntree\n");
    ASSERT_EQ(play.status, 0);
    ASSERT_EQ(play.lines.size(), 6u);
    EXPECT_TRUE(shows(play.lines[0], "Backtogame00.png")) << "the play scene's options panel";
    EXPECT_FALSE(shows(play.lines[1], "Backtogame00.png"));
    EXPECT_TRUE(shows(play.lines[2], "buyMovesBg.png")) << "out of moves";
    EXPECT_FALSE(shows(play.lines[2], "Backtogame00.png")) << "Back during the move did nothing";
    // Back declines to buy moves, but giving up costs a heart: it asks first.
    EXPECT_TRUE(shows(play.lines[3], "askGiveUp00.png")) << "Back asks before giving up";
    EXPECT_TRUE(shows(play.lines[3], "buyMovesBg.png"));
    EXPECT_FALSE(shows(play.lines[3], "Backtogame00.png")) << "the dialog's answer, not the scene's options";
    EXPECT_FALSE(shows(play.lines[4], "askGiveUp00.png")) << "Back again keeps playing";
    EXPECT_TRUE(shows(play.lines[4], "buyMovesBg.png"));
    EXPECT_FALSE(shows(play.lines[5], "buyMovesBg.png"));
    EXPECT_TRUE(shows(play.lines[5], "retry00.png")) << "given up once the question was answered";

    Result title = run("back\ntree\n");
    EXPECT_EQ(title.status, 0);
    EXPECT_EQ(title.lines, std::vector<std::string>{"{\"leaving\":true}"}) << "the script ends with the game";
}

}  // namespace

namespace {

// The tutorial's line on level 1, as the runner's scene tree shows it.
std::string tutorialLine(const std::string& tree) {
    for (const char* words : {"Drag a piece", "Перетащи фишку", "Fais glisser un pion"})
        if (tree.find(words) != std::string::npos) return words;
    return "";
}

TEST_F(RunnerTest, TheGameSpeaksTheLanguageAskedForThenTheStoredChoiceThenEnglish) {
    const std::string script = "level 1\nwait 5\ntree\n";
    Result english = run(script);
    ASSERT_EQ(english.status, 0);
    ASSERT_EQ(english.lines.size(), 1u);
    EXPECT_EQ(tutorialLine(english.lines[0]), "Drag a piece") << "the runner speaks English unless asked";

    std::remove(data.file("meadow-store.sqlite").c_str());
    Result russian = run(script, "--seed 7 --lang ru");
    ASSERT_EQ(russian.status, 0);
    EXPECT_EQ(tutorialLine(russian.lines.at(0)), "Перетащи фишку");

    // The player's choice is kept in the store and read at the next launch.
    std::remove(data.file("meadow-store.sqlite").c_str());
    ASSERT_EQ(run("set MyLanguageChoice int 2\nquit\n").status, 0);
    Result french = run(script);
    ASSERT_EQ(french.status, 0);
    EXPECT_EQ(tutorialLine(french.lines.at(0)), "Fais glisser un pion");
    std::remove(data.file("meadow-store.sqlite").c_str());  // the tutorial shows on a first attempt only
    ASSERT_EQ(run("set MyLanguageChoice int 2\nquit\n").status, 0);
    Result forced = run(script, "--seed 7 --lang en");
    EXPECT_EQ(tutorialLine(forced.lines.at(0)), "Drag a piece") << "--lang wins over the stored choice";
}

TEST_F(RunnerTest, AnUnknownLanguageIsRefusedNamingTheOnesTheGameHas) {
    Result r = run("quit\n", "--lang xx");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no language \"xx\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("pt-BR"), std::string::npos) << r.err;
}

}  // namespace
