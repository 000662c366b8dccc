/*
 * Builds boards from small text maps and level records and checks them as they stand before the
 * first touch: cells, pieces, covers, landforms, the teaching rectangle, and the maps that must be
 * refused. Most tests go through the fixture's play(); the others write map1.tmx and
 * tollgate.json, set MyLevelNum and create the MainGame layer themselves, in that order, because
 * the layer takes its level from them while it is created. Results are read from the layer's board
 * and from globals such as tileWidthNum and teachRect, which the next board overwrites.
 */
#include <gtest/gtest.h>

#include "MainGame.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

class BoardConstructionTest : public test::PlayTest {};

TEST_F(BoardConstructionTest, RandomFillLeavesNoLineAndHolesHoldHiddenBarriers) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Seeded before play(), because the random fill happens in there; fixed seeds make a
        // failure repeatable.
        Random::instance().seed(seed);
        play({"..#....", ".......", "...#...", ".......", "##.....", "......."});
        MyTileMap* b = board();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(tileWidthNum, 7);
        EXPECT_EQ(tileHeightNum, 6);
        EXPECT_FLOAT_EQ(tileSizeWidth, 72);
        EXPECT_FALSE(b->judgeRowOrLine_canMerge()) << seed;
        // Cells are given as column, then row, with row 0 being the first string of the map. The
        // "#" in the third string is thus (3, 2).
        for (auto [i, j] : {std::pair{2, 0}, std::pair{3, 2}, std::pair{0, 4}, std::pair{1, 4}}) {
            MySpTileBox* hole = b->cellAt(i, j);
            ASSERT_NE(hole->piece, nullptr);
            EXPECT_EQ(hole->landform, 0);
            EXPECT_EQ(hole->piece->type, 5);
            EXPECT_EQ(hole->piece->cover, 14);
            EXPECT_FALSE(hole->piece->node()->isVisible());
            EXPECT_EQ(hole->centre, MyTileMap::cellCentre(i, j));
        }
        MySpTileBox* cell = b->cellAt(4, 1);
        EXPECT_EQ(cell->landform, 50);
        // Rows count down from the top while y grows upwards: row 1 of 6 has four rows below it,
        // so its y is 4 * 72 = 288. The x of 288 comes straight from column 4.
        EXPECT_EQ(cell->rect, Rect(4 * 72, 4 * 72, 72, 72));
        EXPECT_EQ(cell->piece->node()->getPosition(), cell->centre);
        EXPECT_EQ(cell->piece->node()->getParent(), b->tileMap);
        EXPECT_EQ(cell->piece->node()->getLocalZOrder(), 9);
        // The map is centred on the screen.
        const Size visible = Director::getInstance()->getVisibleSize();
        // The map is 504 x 432 points, so its corner lies 252 left of and 216 below the middle of
        // the screen.
        EXPECT_FLOAT_EQ(b->mapPosition.x, visible.width / 2 - 7 * 72 / 2.f);
        EXPECT_FLOAT_EQ(b->mapPosition.y, visible.height / 2 - 6 * 72 / 2.f);
    }
}

TEST_F(BoardConstructionTest, NoBoardAboveLevel114) {
    writeText("tollgate.json", "{}");
    MyLevelNum = 115;
    // No scene owns this layer, so the RefPtr has to keep it alive for the checks.
    RefPtr<MainGame> layer(MainGame::create());
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->board, nullptr);
    EXPECT_EQ(layer->board->tileMap, nullptr);
    EXPECT_TRUE(layer->board->cells.empty());
}

// Maps bigger than any board the play scene draws are refused before a tile is
// made (a 1000 x 1000 map took a minute and gigabytes to enter), with one line
// that says why; the scene comes up without a board, as for a missing map.
TEST_F(BoardConstructionTest, MapsBeyondTheLargestBoardAreRefusedWhereTheyEnter) {
    // Makes a map of any size by rewriting the text of a 1 x 1 map, with w * h tile ids in place
    // of the single one.
    auto withSize = [](int w, int h, int tile) {
        std::string t = test::mapText(std::vector<std::string>(1, std::string(1, '.')));
        // Goes on searching behind the text just put in. Without that, replacing a tile size of 72
        // by 72 would find the same spot for ever.
        auto put = [&t](const std::string& from, const std::string& to) {
            for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
                t.replace(at, from.size(), to);
        };
        put("width=\"1\"", "width=\"" + std::to_string(w) + "\"");
        put("height=\"1\"", "height=\"" + std::to_string(h) + "\"");
        put("tilewidth=\"72\"", "tilewidth=\"" + std::to_string(tile) + "\"");
        put("tileheight=\"72\"", "tileheight=\"" + std::to_string(tile) + "\"");
        std::string csv;
        for (int k = 0; k < w * h; ++k) csv += k ? ",1" : "1";
        put("<data encoding=\"csv\">1</data>", "<data encoding=\"csv\">" + csv + "</data>");
        return t;
    };
    // The map keeps the allowed 9 x 9 size, so only the number of objects can be the ground for
    // refusing it. All 600 lie on the same spot, as only their count matters.
    std::string manyObjects = test::mapText(std::vector<std::string>(9, std::string(9, '.')));
    {
        std::string group = "<objectgroup name=\"ice\"><properties><property name=\"Type\" type=\"int\" value=\"2\"/>"
                            "</properties>";
        for (int k = 0; k < 600; ++k) group += "<object id=\"" + std::to_string(k + 1) + "\" gid=\"1\" x=\"0\" y=\"72\"/>";
        manyObjects.insert(manyObjects.find("</map>"), group + "</objectgroup>\n");
    }
    // Again an allowed map, this time with a second layer of 20 x 20 = 400 cells that does not fit
    // it.
    std::string bigLayer = test::mapText(std::vector<std::string>(9, std::string(9, '.')));
    {
        std::string csv;
        for (int k = 0; k < 400; ++k) csv += k ? ",1" : "1";
        bigLayer.insert(bigLayer.find("</map>"),
                        "<layer id=\"2\" name=\"decor\" width=\"20\" height=\"20\"><data encoding=\"csv\">" + csv +
                            "</data></layer>\n");
    }
    // The text in why is a part of the log line expected for the map, and it must turn up exactly
    // once.
    struct Case {
        const char* what;
        std::string map;
        const char* why;
    };
    const Case cases[] = {
        {"1000 x 1000", withSize(1000, 1000, 72), "1000 x 1000 cells, more than the 9 x 9"},
        {"10 columns", withSize(10, 9, 72), "10 x 9 cells"},
        {"10 rows", withSize(9, 10, 72), "9 x 10 cells"},
        {"cells of 200 points", withSize(9, 9, 200), "200 x 200 cells, larger than the 72 points"},
        {"600 objects", manyObjects, "600 objects, more than 512"},
        {"a layer larger than the map", bigLayer, "layer \"decor\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("map1.tmx", c.map);
        writeText("tollgate.json", "{\"MyLevel1\": [1, 20, 10, 0, 0, 0, 0, 1]}");
        MyLevelNum = 1;
        test::LogCapture logs;
        RefPtr<MainGame> layer(MainGame::create());
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->board, nullptr);
        // A refused map still gives a layer and a board object, but the board has neither tiles
        // nor cells.
        EXPECT_EQ(layer->board->tileMap, nullptr);
        EXPECT_TRUE(layer->board->cells.empty());
        EXPECT_EQ(logs.count(c.why), 1u);
        EXPECT_EQ(logs.count("no board is built"), 1u);
    }
    // The largest board itself is built.
    writeText("map1.tmx", withSize(9, 9, 72));
    RefPtr<MainGame> layer(MainGame::create());
    ASSERT_NE(layer->board->tileMap, nullptr);
    // Nine entries and not 81: cells holds one inner list for each line of the board.
    EXPECT_EQ(layer->board->cells.size(), 9u);
}

// A teaching level: a "learn" rectangle and fixed pieces on some cells.
std::string teachingGroups(const std::vector<std::array<int, 3>>& pieces, int h) {
    return "<objectgroup name=\"learn\"><properties><property name=\"Type\" type=\"int\" value=\"1\"/>"
           "</properties><object id=\"1\" name=\"learn\" type=\"1\" x=\"0\" y=\"0\" width=\"144\" height=\"72\"/>"
           "</objectgroup>\n" +
           test::tileObjects(3, pieces, h);
}

TEST_F(BoardConstructionTest, TeachingLevelPlacesOnlyItsFixedPieces) {
    play({"....", "....", "...."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         teachingGroups({{0, 0, 3}, {1, 0, 4}, {2, 1, 7}, {3, 2, 5}, {0, 2, 8}}, 3));
    MyTileMap* b = board();
    EXPECT_EQ(b->teachLevel, 1);
    // The digit shown is the gid less 3, so gids 3, 4, 7 and 5 appear as 0, 1, 4 and 2. Cells
    // without a fixed piece stay empty instead of being filled at random.
    EXPECT_EQ(kinds(), (std::vector<std::string>{"01..", "..4.", "...2"})) << "gid 8 places nothing";
    // The "learn" rectangle, in play-layer coordinates.
    EXPECT_EQ(teachRect, Rect(b->mapPosition.x, b->mapPosition.y + 2 * 72, 144, 72));
}

TEST_F(BoardConstructionTest, StarRecordMakesTheLearnObjectMeaningless) {
    // The stored value is zero: it is the presence of a record that turns the teaching off, not
    // the number of stars.
    PlayerState::writeFloat("MyLevel1Star", 0.0f);
    play({"....", "....", "...."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]", teachingGroups({{0, 0, 3}, {1, 0, 3}}, 3));
    EXPECT_EQ(board()->teachLevel, 0);
    for (const std::string& row : kinds()) EXPECT_EQ(row.find('.'), std::string::npos) << "random pieces everywhere";
}

TEST_F(BoardConstructionTest, IceLawnAndBogObjects) {
    // The ice object at (5, 5) lies off this 4 x 3 board, so the build also has to cope with a
    // position that has no cell.
    play({"....", "....", "..#."}, "[1, 20, 10, 10, 0, 0, 0, 1, 0]",
         test::tileObjects(2, {{0, 0, 8}, {2, 2, 8}, {5, 5, 8}}, 3) +
             test::tileObjects(4, {{1, 1, 9}, {3, 1, 10}, {2, 0, 11}}, 3));
    MyTileMap* b = board();
    EXPECT_EQ(b->cellAt(0, 0)->piece->cover, kMySpCoverFrozen);
    // Stops the test before the null sprite would be used in the next line.
    ASSERT_NE(b->iceSprites[0][0], nullptr);
    EXPECT_EQ(b->iceSprites[0][0]->getPosition(), b->cellAt(0, 0)->centre);
    EXPECT_EQ(b->iceSprites[0][0]->getLocalZOrder(), 12);
    // A hole is a cell too: its barrier counts as frozen (it can never be taken, so the ice stays).
    EXPECT_EQ(b->cellAt(2, 2)->piece->cover, kMySpCoverFrozen);
    EXPECT_NE(b->iceSprites[2][2], nullptr);
    EXPECT_EQ(b->cellAt(1, 1)->landform, kLandformLawn);
    EXPECT_EQ(b->cellAt(3, 1)->landform, kLandformBog);
    EXPECT_EQ(b->cellAt(2, 0)->landform, kLandformOrdinary) << "gid 11 in a landform group places nothing";
}

TEST_F(BoardConstructionTest, ACellThatStillLinesUpAfterTwentyOneDrawsIsClearedBeforeTheFirstTouchForNothing) {
    // The robber's cell (2, 2) sits between pairs of four kinds: only kind 4 avoids a line.
    const std::vector<std::array<int, 3>> fixed = {{0, 2, 3}, {1, 2, 3}, {3, 2, 4}, {4, 2, 4},
                                                   {2, 0, 5}, {2, 1, 5}, {2, 3, 6}, {2, 4, 6}};
    // Less 3, the gids put pairs of kinds 0 and 1 left and right of the cell and pairs of 2 and 3
    // above and below it. Each of these four would complete a line of three.
    const std::string groups = teachingGroups(fixed, 5) + test::tileObjects(5, {{2, 2, 11}}, 5);
    bool found = false;
    // A seed is wanted whose draws all miss kind 4. If the five kinds are equally likely, 21
    // misses in a row have a chance of 0.8 to the 21st, about 1 in 108, so 2000 seeds leave ample
    // room.
    for (uint64_t seed = 1; seed < 2000 && !found; ++seed) {
        writeText("map1.tmx", test::mapText({".....", ".....", ".....", ".....", "....."}, groups));
        writeText("tollgate.json", R"({"MyLevel1": [1, 20, 5, 5, 5, 5, 5, 1, 0]})");
        Random::instance().seed(seed);
        KeyValueStore::shared().removeKey("MyLevel1Star");  // each try is a first attempt
        MyLevelNum = 1;
        Director::getInstance()->replaceScene(MainGame::createScene());
        // The step lets the director change to the new scene; after it, game is set to the new
        // layer before the board is read.
        host.step();
        game = mainGameLayerGoal;
        if (!board()->could_MergeOrnot(2, 2)) continue;  // a draw found a way out
        found = true;
        // Read before the clock advances, because the clearing pass may put another piece in the
        // cell.
        const kMySpType stuck = board()->cellAt(2, 2)->piece->type;
        EXPECT_NE(stuck, 4);
        host.advance(3.0);  // the first pass, and the goal banner's 2.8 s
        EXPECT_FALSE(board()->judgeRowOrLine_canMerge());
        // The line was cleared by the game itself, so none of its pieces may count towards the
        // level's goals.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(board()->collectedCount[k], 0) << "cleared before any touch";
        EXPECT_EQ(board()->beforeFirstTouch, 1);
        EXPECT_TRUE(inputOn());
    }
    EXPECT_TRUE(found) << "no seed kept a lined-up draw";
}

TEST_F(BoardConstructionTest, EveryShippedLevelBuildsItsBoardWithoutAWarning) {
    const std::string shipped = std::string(MEADOW_SOURCE_DIR) + "/assets";
    if (!FileUtils::instance().isFileExist(shipped + "/map1.tmx")) GTEST_SKIP() << "the levels are not generated yet";
    // Levels and art are generated separately, so each is looked for and the test is skipped when
    // either is absent.
    if (!FileUtils::instance().isFileExist(std::string(MEADOW_BINARY_DIR) + "/assets/MainGame.plist"))
        GTEST_SKIP() << "the art is not generated yet";
    // Both directories are needed: the art comes from the build tree and the levels from the
    // source tree.
    FileUtils::instance().setSearchPaths({std::string(MEADOW_BINARY_DIR) + "/assets", shipped});
    for (int level = 1; level <= 114; ++level) {
        MyLevelNum = level;
        test::LogCapture logs;
        // Keeps the scene, and with it the layer behind the global pointer, alive for the checks;
        // it is let go at the end of each round, before the next level.
        RefPtr<Scene> scene(MainGame::createScene());
        ASSERT_NE(mainGameLayerGoal, nullptr);
        MyTileMap* b = mainGameLayerGoal->board;
        ASSERT_NE(b->tileMap, nullptr) << level;
        EXPECT_GT(tileWidthNum, 0);
        EXPECT_LE(tileWidthNum, 9);
        EXPECT_LE(tileHeightNum, 9);
        // Any other line counts as a warning. Searching backwards from position 0 can match only
        // at the very start, so this is a test for a prefix.
        for (const std::string& line : logs.lines())
            EXPECT_TRUE(line.rfind("step:doMerge4", 0) == 0 || line.rfind("moves:", 0) == 0)
                << "level " << level << ": " << line;
    }
}

}  // namespace
