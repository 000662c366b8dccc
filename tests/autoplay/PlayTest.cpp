// Plays of the real game in child processes: outcomes, repeatability, and a
// child that dies or hangs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "GameGlobals.h"
#include "MainGame.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "Pool.h"
#include "support/PlayFixture.h"
#include "support/TempDir.h"

using namespace autoplay;

namespace {

// Five columns, five rows; level 1 has an easy goal, level 2 an impossible one
// on a board whose whole top row is sand traps, which let no new piece in: the
// board empties move by move until the game gives up on it. Level 3 asks for
// more than its six moves can bring, unless boosters help.
class PlaysTest : public ::testing::Test {
protected:
    // googletest calls this once, before the suite's first test, so the tests share these three
    // levels and none may leave the game set up otherwise. The files have to be written before
    // setUpGame is called, and the temporary directory comes ahead of the default asset
    // directories in the list it gets.
    static void SetUpTestSuite() {
        dir = new test::TempDir();
        const std::vector<std::string> rows(5, ".....");
        write("map1.tmx", test::mapText(rows));
        // One trap for each column of row 0, from (0, 0) to (4, 0): a column left out would let
        // new pieces in and the board would not drain.
        std::vector<std::array<int, 3>> traps;
        for (int i = 0; i < 5; ++i) traps.push_back({i, 0, 13});
        write("map2.tmx", test::mapText(rows, test::tileObjects(7, traps, 5)));
        write("map3.tmx", test::mapText(rows));
        // The second number of a record is the level's moves. The tests below expect 25 for level
        // 1 and 6 for level 3, so a change here has to be carried over to them.
        write("tollgate.json",
              "{\"MyLevel1\": [1, 25, 6, 0, 0, 0, 0, 1, 0], \"MyLevel2\": [2, 40, 0, 0, 99, 0, 0, 1, 0], "
              "\"MyLevel3\": [3, 6, 0, 40, 0, 0, 0, 1, 0]}");
        std::string error;
        std::vector<std::string> dirs = {dir->path()};
        for (const std::string& d : defaultAssetDirs()) dirs.push_back(d);
        ASSERT_TRUE(setUpGame(dirs, false, error)) << error;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // The stream is a temporary, closed at the end of the statement, so the text is written out by
    // the time the call returns. Binary mode keeps the line ends as given.
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(dir->file(name), std::ios::binary) << text;
    }
    // Plays are numbered from 0 and each seed follows from the level and the play number alone, so
    // two calls with the same arguments ask for the same plays. Tests that pass their own play
    // function use the number to tell the plays apart.
    static std::vector<PlayRequest> requests(int level, int plays, Policy policy = Policy::Casual) {
        std::vector<PlayRequest> v;
        for (int k = 0; k < plays; ++k) {
            PlayRequest rq;
            rq.level = level;
            rq.play = k;
            rq.policy = policy;
            rq.seed = playSeed(7, level, k);
            v.push_back(rq);
        }
        return v;
    }
    static PoolOptions workers(int n) {
        PoolOptions o;
        o.workers = n;
        return o;
    }
    // Static because the suite's set-up is static and googletest makes a new fixture object for
    // each test.
    static test::TempDir* dir;
};
test::TempDir* PlaysTest::dir = nullptr;

// Equality is exact, the game time included, so that time has to come out alike on every run, as a
// wall clock's would not. Level and play number are compared too: a result handed back in another
// request's place is a mismatch.
bool same(const PlayResult& a, const PlayResult& b) {
    return a.level == b.level && a.play == b.play && a.won == b.won && a.drained == b.drained &&
           a.outOfMoves == b.outOfMoves && a.stuck == b.stuck && a.crashed == b.crashed &&
           a.movesLeftAtGoal == b.movesLeftAtGoal && a.movesLeftAtEnd == b.movesLeftAtEnd && a.stars == b.stars &&
           a.swaps == b.swaps && a.reshuffles == b.reshuffles && a.gameSeconds == b.gameSeconds;
}

}  // namespace

TEST_F(PlaysTest, AnEasyLevelIsWonWithMovesToSpareAndItsStarsCounted) {
    for (Policy p : {Policy::Casual, Policy::Greedy, Policy::Goal, Policy::Lookahead, Policy::Human}) {
        const std::vector<PlayResult> r = runPlays(requests(1, 3, p), workers(3));
        for (const PlayResult& x : r) {
            EXPECT_TRUE(x.won) << policyName(p);
            EXPECT_FALSE(x.crashed || x.stuck || x.noBoard) << policyName(p);
            EXPECT_EQ(x.movesAtStart, 25);
            EXPECT_GT(x.movesLeftAtGoal, 0) << policyName(p);
            EXPECT_EQ(x.movesLeftAtEnd, 0) << policyName(p);  // the bonus moves are played out
            // The swaps after the goal count as well: a goal met on the 5th swap leaves 20 moves,
            // and the total still comes to 25.
            EXPECT_EQ(x.swaps, 25) << policyName(p);
            EXPECT_GE(x.stars, 1) << policyName(p);
            EXPECT_FALSE(x.disagreed) << x.finding;
        }
    }
}

TEST_F(PlaysTest, ABoardThatCannotRefillDrainsAndEndsWithMovesLeft) {
    const std::vector<PlayResult> r = runPlays(requests(2, 2), workers(2));
    for (const PlayResult& x : r) {
        EXPECT_FALSE(x.won);
        EXPECT_TRUE(x.drained);
        EXPECT_FALSE(x.outOfMoves || x.stuck || x.crashed);
        EXPECT_GT(x.movesLeftAtEnd, 0);
        EXPECT_GE(x.reshuffles, 4);  // the game's four tries before it ends the level
        EXPECT_FALSE(x.disagreed) << x.finding;
    }
    const LevelStats s = summarize(r).front();
    // Both requests are for level 2, so the first entry covers them all; stars[0] counts the plays
    // that ended without a star.
    EXPECT_EQ(s.drains, 2);
    EXPECT_EQ(s.stars[0], 2);
}

TEST_F(PlaysTest, ABoosterPlayerUsesItsBoostersThroughThePropBarWhenTheMovesRunOut) {
    std::vector<PlayRequest> rq = requests(3, 3);
    for (PlayRequest& r : rq) r.boosters = true;
    for (const PlayResult& x : runPlays(rq, workers(3))) {
        EXPECT_FALSE(x.crashed || x.stuck || x.noBoard);
        EXPECT_GE(x.boostersUsed, 2);  // every kind at once near the end, then five more moves
        EXPECT_GT(x.swaps, 6);         // the five extra moves were played
        EXPECT_EQ(x.movesLeftAtEnd, 0);
    }
    // The same levels and seeds without boosters, as a comparison: the play then ends after
    // exactly the six moves of the level's record.
    for (const PlayResult& x : runPlays(requests(3, 3), workers(3))) {
        EXPECT_EQ(x.boostersUsed, 0);
        EXPECT_EQ(x.swaps, 6);
    }
}

// The dialog that ends a play is held against the board once that has come to rest: each
// way it can tell the player something else is found, and a dialog that agrees is not.
TEST_F(PlaysTest, ADialogIsCheckedAgainstTheBoardAtRest) {
    struct Case {
        const char* name;
        bool goalsMet, win, loss;
        float storedStar;  // below 0: none stored
        const char* finding;
    };
    // Static, so that the play function below can read the table without capturing anything.
    static const Case cases[] = {
        {"a loss with the goals met", true, false, true, -1, "the out-of-moves dialog, with the goals met"},
        {"a win with the goals short", false, true, false, -1, "the win dialog, with the goals not met"},
        {"both dialogs", true, true, true, -1, "the win and the out-of-moves dialogs are both up"},
        {"a loss that stored a star progress", false, false, true, 40, "a loss that stored a star progress"},
        {"a loss", false, false, true, -1, ""},
        {"a win", true, true, false, 30.3f, ""},
    };
    // One play for each case: the play number is the index into the table, so a new row needs no
    // other change than the count of disagreements at the end.
    const size_t n = sizeof cases / sizeof cases[0];
    const std::vector<PlayResult> r = runPlays(requests(1, static_cast<int>(n)), workers(3), [](const PlayRequest& rq) {
        const Case& c = cases[rq.play];
        PlayResult x;
        x.level = rq.level;
        x.play = rq.play;
        MainGame* game = startPlay(rq);
        // A child cannot fail the test itself, so a missing board is reported in the result and
        // turned into a failure by the checks after the run.
        if (!game) {
            x.noBoard = true;
            return x;
        }
        MyTileMap& b = *game->board;
        // Level 1 wants pieces of kind 0 only, so this one count meets all its goals.
        if (c.goalsMet) b.collectedCount[0] = MySpGoal0;
        // The same in every case, so the findings can differ only through the goals, the dialog
        // and the stored star.
        MovesNum = 0;
        if (c.storedStar >= 0) PlayerState::writeFloat("MyLevel1Star", c.storedStar);
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        game->addChild(d, 11);
        // Not an else-if: the case with both dialogs makes both calls on the one shared object,
        // the loss first.
        if (c.loss) d->levelFailedSinceNoMoreMoves(b.collectedCount[0], 0, 0, 0, 0, &b);
        if (c.win) d->initMyLevelDone(9900, 75, 30.3f);
        x.won = c.win;
        // Comes last, once goals, moves, store and dialog are all in place; it enters what it
        // finds in x, where disagreed and finding are read later.
        checkDialogAtRest(b, x);
        return x;
    });
    ASSERT_EQ(r.size(), n);
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_FALSE(r[k].crashed || r[k].noBoard);
        EXPECT_EQ(r[k].disagreed, *cases[k].finding != '\0') << r[k].finding;
        // The expected text is searched for within the finding, which may say more around it.
        EXPECT_NE(std::strstr(r[k].finding, cases[k].finding), nullptr) << r[k].finding;
    }
    // The first four rows of the table disagree with the board, the last two do not.
    EXPECT_EQ(summarize(r).front().disagreements, 4);
}

TEST_F(PlaysTest, TheSamePlaysGiveTheSameResultsWhateverTheNumberOfWorkers) {
    std::vector<PlayRequest> rq = requests(1, 4);
    // Plays of two levels, so that long and short ones mix and workers may finish them out of
    // order; the results must still stand in the order of the requests.
    for (const PlayRequest& extra : requests(2, 2)) rq.push_back(extra);
    const std::vector<PlayResult> one = runPlays(rq, workers(1));
    const std::vector<PlayResult> three = runPlays(rq, workers(3));
    ASSERT_EQ(one.size(), rq.size());
    ASSERT_EQ(three.size(), rq.size());
    bool someDiffer = false;
    for (size_t k = 0; k < rq.size(); ++k) {
        EXPECT_TRUE(same(one[k], three[k])) << k;
        if (k > 0 && rq[k].level == rq[0].level) someDiffer |= !same(one[k], one[0]);
    }
    EXPECT_TRUE(someDiffer);  // the seeds do reach the game and the player
}

TEST_F(PlaysTest, APlayWhoseProcessDiesOrHangsCostsOnlyThatPlay) {
    PoolOptions o = workers(2);
    // Far below the 30 seconds that play 2 sleeps, so it is the pool that ends that play, and the
    // test stays short.
    o.timeoutSeconds = 1;
    const std::vector<PlayResult> r = runPlays(requests(1, 4), o, [](const PlayRequest& rq) {
        if (rq.play == 1) std::abort();
        if (rq.play == 2) ::sleep(30);
        PlayResult x;
        x.level = rq.level;
        x.play = rq.play;
        x.won = true;
        return x;
    });
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].won && !r[0].crashed);
    EXPECT_TRUE(r[1].crashed && !r[1].won);
    EXPECT_TRUE(r[2].crashed && !r[2].won);
    EXPECT_TRUE(r[3].won && !r[3].crashed);
    // The aborted child never returned a result, so the pool has to fill in the play number from
    // the request.
    EXPECT_EQ(r[1].play, 1);
    // Play 1, which died, and play 2, which ran out of time, are counted alike.
    EXPECT_EQ(summarize(r).front().crashed, 2);
}

TEST_F(PlaysTest, ALevelFileOutsideTheLevelSetIsMeasuredUnderItsOwnName) {
    test::TempDir elsewhere;
    std::ofstream(elsewhere.file("castle.tmx"), std::ios::binary) << test::mapText(std::vector<std::string>(5, "....."));
    // As easy as level 1, with 25 moves and a goal of 6, but for another kind; hence three wins
    // out of three below.
    std::ofstream(elsewhere.file("goals.json"), std::ios::binary) << "{\"MyLevel9\": [9, 25, 0, 6, 0, 0, 0, 1, 0]}";
    Measure m;
    m.plays = 3;
    m.workers = 2;
    LevelStats s;
    std::string error;
    ASSERT_TRUE(measureLevelFile(elsewhere.file("castle.tmx"), elsewhere.file("goals.json"), 9, m, s, error)) << error;
    EXPECT_EQ(s.level, 9);
    EXPECT_EQ(s.plays, 3);
    EXPECT_EQ(s.wins, 3);

    // A failure has to name what was missing, here the map file and further down the goals record
    // built from the level number 8.
    EXPECT_FALSE(measureLevelFile(elsewhere.file("nowhere.tmx"), elsewhere.file("goals.json"), 9, m, s, error));
    EXPECT_NE(error.find("nowhere.tmx"), std::string::npos);
    // A record the goals file does not hold would be played with the last level's goals.
    EXPECT_FALSE(measureLevelFile(elsewhere.file("castle.tmx"), elsewhere.file("goals.json"), 8, m, s, error));
    EXPECT_NE(error.find("MyLevel8"), std::string::npos);

    // The game's set-up belongs to the whole process, and under googletest's shuffling other tests
    // of the suite may follow this one. The list is the same, in the same order, as in
    // SetUpTestSuite.
    std::vector<std::string> dirs = {dir->path()};
    for (const std::string& d : defaultAssetDirs()) dirs.push_back(d);
    ASSERT_TRUE(setUpGame(dirs, false, error));  // back to this suite's levels
}
