// The player's board model and the policies that choose on it.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Model.h"
#include "Policy.h"

using namespace autoplay;

namespace {

using SwapSet = std::set<std::tuple<int, int, int, int>>;

SwapSet asSet(const std::vector<Swap>& swaps) {
    SwapSet s;
    for (const Swap& w : swaps) s.insert({w.i, w.j, w.i2, w.j2});
    return s;
}

// The way lineMakingSwaps names a swap: from the lower (or left) cell to its upper (or right) neighbour.
Swap swapOf(int i, int j, int i2, int j2) { return Swap{i, j, i2, j2}; }

}  // namespace

TEST(BoardModel, OnlySwapsOfMovablePiecesThatMakeALineCount) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Swap> expected;
    } cases[] = {
        {"plain", {"001", "110"}, {swapOf(2, 1, 2, 0)}},
        {"a frozen piece lines up", {"0a1", "110"}, {swapOf(2, 1, 2, 0)}},
        {"a frozen piece does not move", {"00b", "110"}, {}},
        {"a trapped piece does not move", {"00T", "111"}, {}},
        {"equal neighbours are no swap", {"000"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(asSet(Board::fromRows(c.rows).lineMakingSwaps()), asSet(c.expected)) << c.name;

    const Board b = Board::fromRows({"XXX", "###", "TTT"});
    EXPECT_FALSE(b.lineAt(1, 0));  // blocked pieces never line up
    EXPECT_FALSE(b.lineAt(1, 1));  // nor do holes
    EXPECT_TRUE(b.lineAt(1, 2));   // trapped pieces line up with one another
}

TEST(BoardModel, ASwapClearsWithTheGamesEffectsAndCountsWhatTheGoalsWant) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int number00;  // the number on the piece at (0, 0)
        int need0;     // pieces of kind 0 wanted
        int cleared, goalValue, iceBroken, needLeft;
    } cases[] = {
        // The 0 comes up into the top row and the 1 goes down into the middle one: two lines.
        {"two lines of three", {"001", "110", "223"}, 0, 5, 6, 3, 0, 2},
        {"a number counts on top", {"001", "110", "223"}, 3, 9, 6, 6, 0, 3},
        {"a need is never overfilled", {"001", "110", "223"}, 3, 2, 6, 2, 0, 0},
        {"a frozen piece only loses its ice", {"0a1", "110", "223"}, 0, 5, 5, 2, 1, 3},
        {"rotten pieces count for nothing", {"rr1", "110", "223"}, 0, 5, 6, 1, 0, 4},
        // A line of exactly five takes every 0 on the board, the one at (1, 2) too.
        {"five takes the whole kind", {"00100", "23032", "40414"}, 0, 9, 6, 6, 0, 3},
    };
    for (const Case& c : cases) {
        Board b = Board::fromRows(c.rows);
        b.at(0, 0).number = c.number00;
        Needs needs{c.need0, 0, 0, 0, 0};
        const Outcome o = play(b, swapOf(2, 1, 2, 0), needs, 1);
        EXPECT_EQ(o.cleared, c.cleared) << c.name;
        EXPECT_EQ(o.goalValue, c.goalValue) << c.name;
        EXPECT_EQ(o.iceBroken, c.iceBroken) << c.name;
        EXPECT_EQ(needs[0], c.needLeft) << c.name;
    }
}

TEST(BoardModel, LinesSetOffTheirEffectsAndDealNumbersToWantedNeighbours) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Swap swap;
        Needs needs;
        int fours, fives, crosses, numbersGained;
    } cases[] = {
        // Two lines of three: each cell of the bottom row sits under one of them; only kind 2 is wanted.
        {"a three deals 1 to each wanted piece beside it", {"001", "110", "223"}, swapOf(2, 1, 2, 0),
         {5, 0, 3, 0, 0}, 0, 0, 0, 2},
        {"unwanted, rotten and frozen pieces get none", {"001", "110", "tc3"}, swapOf(2, 1, 2, 0),
         {5, 0, 3, 0, 0}, 0, 0, 0, 0},
        // Four 0s along the top; under them 2, 2, 1, 2 and only 2s are wanted.
        {"a four deals 2 along its whole length", {"0010", "2202"}, swapOf(2, 1, 2, 0), {9, 0, 9, 0, 0}, 1, 0, 0,
         6},
        // Five 0s along the top: the whole kind goes, nobody gains a number.
        {"a five takes the kind and deals nothing", {"00100", "23032", "40414"}, swapOf(2, 1, 2, 0),
         {9, 0, 9, 9, 9}, 0, 1, 0, 0},
        // The 0 that comes down to (1, 1) crosses a row of three with a column of three; the two 4s
        // beside the column's middle get 2 from each arm cell beside them and 1 from each three-visit.
        {"a crossing counts once and deals 2 along its arms", {"102", "030", "404", "201"}, swapOf(1, 1, 1, 0),
         {0, 0, 0, 0, 20}, 0, 0, 1, 12},
    };
    Rules numbers;
    numbers.numbers = true;
    for (const Case& c : cases) {
        Board b = Board::fromRows(c.rows);
        Needs needs = c.needs;
        const Outcome o = play(b, c.swap, needs, 1, numbers);
        EXPECT_EQ(o.fours, c.fours) << c.name;
        EXPECT_EQ(o.fives, c.fives) << c.name;
        EXPECT_EQ(o.crosses, c.crosses) << c.name;
        EXPECT_EQ(o.numbersGained, c.numbersGained) << c.name;
        Board plain = Board::fromRows(c.rows);
        Needs again = c.needs;
        EXPECT_EQ(play(plain, c.swap, again, 1).numbersGained, 0) << c.name << ": numbers are only dealt on request";
    }

    // What is shown fades by 2 when the move's lines go, except on the pieces they take.
    Board b = Board::fromRows({"001", "110", "223"});
    b.at(0, 0).number = 3;  // taken by the top line: counts 1 + 3
    b.at(0, 2).number = 4;  // stays: fades to 2, then gains 1
    b.at(2, 2).number = 2;  // stays, unwanted: fades to nothing
    Needs needs{9, 0, 9, 0, 0};
    const Outcome o = play(b, swapOf(2, 1, 2, 0), needs, 1, numbers);
    EXPECT_EQ(o.goalValue, 6);
    EXPECT_EQ(b.at(0, 2).number, 3);
    EXPECT_EQ(b.at(1, 2).number, 1);
    EXPECT_EQ(b.at(2, 2).number, 0);
}

TEST(BoardModel, PiecesFallIntoTheGapsAndKnownPiecesCascade) {
    // The 1s of the third row go; the two 0s above them fall onto the 0 below: a second pass.
    const Board start = Board::fromRows({
        "023",
        "032",
        "112",
        "041",
    });
    Board once = start, all = start;
    Needs n1{10, 0, 0, 0, 0}, n2 = n1;
    const Outcome first = play(once, swapOf(2, 3, 2, 2), n1, 1);
    const Outcome cascade = play(all, swapOf(2, 3, 2, 2), n2, 8);
    EXPECT_EQ(first.cleared, 3);
    EXPECT_EQ(first.cascades, 0);
    EXPECT_EQ(cascade.cleared, 6);
    EXPECT_EQ(cascade.cascades, 1);
    EXPECT_EQ(cascade.goalValue, 3);
    // What falls in from above the board is not known.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all.at(i, 0).type, kUnknown) << i;
    EXPECT_EQ(all.at(0, 1).type, kUnknown);
    EXPECT_EQ(all.at(1, 3).type, 4);  // the bottom row outside the lines stays
}

TEST(Policies, GreedyTakesTheLongestLineAndGoalTheWantedKind) {
    // A line of four 1s on the left, a line of three 2s on the right; only 2s are wanted.
    const Board b = Board::fromRows({
        "1101223",
        "3414342",
    });
    const Needs wants2{0, 0, 6, 0, 0};
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        Player greedy(Policy::Greedy, seed), goal(Policy::Goal, seed);
        EXPECT_EQ(greedy.choose(b, wants2), swapOf(2, 1, 2, 0)) << seed;
        EXPECT_EQ(goal.choose(b, wants2), swapOf(6, 1, 6, 0)) << seed;
    }
}

TEST(Policies, CasualPlaysOnlyLineMakingSwapsAndFollowsItsSeed) {
    const Board b = Board::fromRows({
        "01234",
        "12340",
        "01342",
        "34012",
    });
    const SwapSet legal = asSet(b.lineMakingSwaps());
    ASSERT_GE(legal.size(), 3u);
    SwapSet seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Player casual(Policy::Casual, seed), again(Policy::Casual, seed);
        const std::optional<Swap> s = casual.choose(b, {});
        ASSERT_TRUE(s);
        EXPECT_TRUE(legal.count({s->i, s->j, s->i2, s->j2}));
        EXPECT_EQ(again.choose(b, {}), s);
        seen.insert({s->i, s->j, s->i2, s->j2});
    }
    EXPECT_GE(seen.size(), 3u);  // not one favourite
    for (Policy p : {Policy::Casual, Policy::Greedy, Policy::Goal, Policy::Lookahead, Policy::Human}) {
        Player stuck(p, 1);
        EXPECT_FALSE(stuck.choose(Board::fromRows({"012", "120", "201"}), {})) << policyName(p);
    }
}

TEST(Policies, TheHumanPlayerMostlyTakesWhatStandsOutButNotAlways) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Needs needs;
        SwapSet favourites;
    } cases[] = {
        // Lines of 3s and 4s all over; two of thirteen swaps take the wanted 0s, one
        // at once and one through the cascade it sets off.
        {"the wanted kind", {"3440344", "4303034", "3434343"}, {6, 0, 0, 0, 0}, {{3, 1, 3, 0}, {4, 1, 4, 0}}},
        // Nothing is wanted any more: the two lines of four catch the eye among eleven swaps.
        {"a line of four", {"1101343", "3414334", "4343443"}, {0, 0, 0, 0, 0}, {{2, 1, 2, 0}, {3, 2, 3, 1}}},
    };
    for (const Case& c : cases) {
        const Board b = Board::fromRows(c.rows);
        const SwapSet legal = asSet(b.lineMakingSwaps());
        ASSERT_GE(legal.size(), 10u) << c.name;
        for (const auto& f : c.favourites) ASSERT_TRUE(legal.count(f)) << c.name;
        int human = 0, casual = 0;
        const int plays = 400;
        for (uint64_t seed = 1; seed <= plays; ++seed) {
            Player h(Policy::Human, seed), again(Policy::Human, seed), random(Policy::Casual, seed);
            const std::optional<Swap> s = h.choose(b, c.needs), r = random.choose(b, c.needs);
            ASSERT_TRUE(s && r) << c.name;
            EXPECT_TRUE(legal.count({s->i, s->j, s->i2, s->j2})) << c.name;
            EXPECT_EQ(again.choose(b, c.needs), s) << c.name;
            human += c.favourites.count({s->i, s->j, s->i2, s->j2}) > 0;
            casual += c.favourites.count({r->i, r->j, r->i2, r->j2}) > 0;
        }
        EXPECT_GT(human, plays / 2) << c.name;        // it knows what it is after
        EXPECT_LT(human, plays * 19 / 20) << c.name;  // and sometimes looks past it
        EXPECT_GT(human, 2 * casual) << c.name;
    }
}

TEST(Policies, LookaheadCountsTheCascadeASwapSetsOff) {
    // Three swaps take three wanted pieces each; only the one on the left, under the 0s of
    // the first column, brings those 0s down onto a third for a second clearing.
    const Board b = Board::fromRows({
        "0234234",
        "0323423",
        "1124112",
        "0412341",
    });
    const Needs needs{10, 10, 0, 0, 0};
    SwapSet goalChoices;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Player look(Policy::Lookahead, seed), goal(Policy::Goal, seed);
        EXPECT_EQ(look.choose(b, needs), swapOf(2, 3, 2, 2)) << seed;
        const std::optional<Swap> g = goal.choose(b, needs);
        ASSERT_TRUE(g);
        goalChoices.insert({g->i, g->j, g->i2, g->j2});
    }
    EXPECT_GE(goalChoices.size(), 2u);  // one pass deep they all look alike
}
