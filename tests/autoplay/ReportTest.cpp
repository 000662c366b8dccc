// What a level's plays add up to, and the JSON the level generator reads.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Report.h"

using namespace autoplay;

namespace {

// Two fields follow from the others. Moves left at the end mean the play drained, won or lost. A
// loss with none left is out of moves. The -1 the losses below pass for movesLeftAtGoal stands for
// a goal not reached.
PlayResult result(int level, bool won, int movesLeftAtGoal, int movesLeftAtEnd, int stars) {
    PlayResult r;
    r.level = level;
    r.won = won;
    r.movesLeftAtGoal = movesLeftAtGoal;
    r.movesLeftAtEnd = movesLeftAtEnd;
    r.drained = movesLeftAtEnd > 0;
    r.outOfMoves = !won && movesLeftAtEnd == 0;
    r.stars = stars;
    // One reshuffle per play, so a level's total must equal its number of plays.
    r.reshuffles = 1;
    return r;
}

// Works on a copy, so a play can be wrapped in place inside the list below.
PlayResult disagreeing(PlayResult r) {
    r.disagreed = true;
    return r;
}

}  // namespace

TEST(Report, LevelsAddUpTheirPlaysAndTheJsonCarriesEveryField) {
    // Level 4 is listed before level 2, so the order checked below has to come from summarize().
    const std::vector<PlayResult> plays = {
        result(4, true, 6, 0, 2), result(4, true, 3, 0, 1), disagreeing(result(4, false, -1, 0, 0)),
        result(4, false, -1, 5, 0),
        result(2, true, 9, 2, 3),
    };
    const std::vector<LevelStats> s = summarize(plays);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].level, 2);  // in level order
    const LevelStats& four = s[1];
    EXPECT_EQ(four.plays, 4);
    EXPECT_EQ(four.wins, 2);
    EXPECT_EQ(four.drains, 1);
    EXPECT_EQ(four.outOfMoves, 1);
    // The wins had 6 and 3 moves left, so the median is (6 + 3) / 2 = 4.5. Counting the -1 of the
    // two losses would drag it down.
    EXPECT_DOUBLE_EQ(four.movesLeftMedian, 4.5);  // over the wins only
    // The index is the star count: two plays with 0 stars, one with 1, one with 2, none with 3.
    EXPECT_EQ(four.stars, (std::array<int, 4>{2, 1, 1, 0}));
    EXPECT_EQ(four.reshuffles, 4);
    EXPECT_EQ(four.disagreements, 1);
    EXPECT_EQ(s[0].disagreements, 0);
    EXPECT_EQ(s[0].drains, 1);  // a win with moves left over drained too

    RunInfo info{"greedy", true, 42, 4};
    rapidjson::Document doc;
    doc.Parse(jsonText(s, info).c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_STREQ(doc["policy"].GetString(), "greedy");
    EXPECT_TRUE(doc["boosters"].GetBool());
    EXPECT_EQ(doc["seed"].GetUint64(), 42u);
    const auto& l = doc["levels"][1];
    EXPECT_EQ(l["level"].GetInt(), 4);
    EXPECT_EQ(l["plays"].GetInt(), 4);
    EXPECT_EQ(l["wins"].GetInt(), 2);
    EXPECT_EQ(l["drains"].GetInt(), 1);
    EXPECT_EQ(l["out_of_moves"].GetInt(), 1);
    EXPECT_DOUBLE_EQ(l["moves_left_median"].GetDouble(), 4.5);
    ASSERT_EQ(l["stars"].Size(), 4u);
    EXPECT_EQ(l["stars"][0].GetInt(), 2);
    EXPECT_DOUBLE_EQ(l["win_rate"].GetDouble(), 0.5);
    EXPECT_EQ(l["disagreements"].GetInt(), 1);
    EXPECT_EQ(doc["levels"][0]["moves_left_median"].GetInt(), 9);

    const std::string table = tableText(s);
    EXPECT_NE(table.find("\n    4      4    50.0"), std::string::npos) << table;
    // Over both levels, 2 of the 5 plays drained: one of level 4 and the win of level 2.
    EXPECT_NE(table.find("drains 40.00 % of plays"), std::string::npos) << table;
    EXPECT_NE(table.find("(1 dialogs disagree)"), std::string::npos) << table;
    EXPECT_NE(table.find("dialogs that disagree with the board 1"), std::string::npos) << table;
}
