// The level checks read the files with their own small model; the game reads
// them with its own loaders. Both must see the same levels.
#include <gtest/gtest.h>

#include <string>

#include "GameGlobals.h"
#include "LevelGoals.h"
#include "MainGame.h"
#include "MyTileMap.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "levelcheck/LevelFiles.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class GameLoadersAgreeTest : public test::GameTest {};

TEST_F(GameLoadersAgreeTest, GoalsAndBoardsOfEveryShippedLevel) {
    // The game's loaders get the source tree's asset folder as their only search path, and the
    // model opens maps from the same folder, so both sides read identical files.
    const std::string shipped = std::string(MEADOW_SOURCE_DIR) + "/assets";
    FileUtils::instance().setSearchPaths({shipped});
    std::string text;
    ASSERT_TRUE(FileUtils::instance().getString("tollgate.json", text));
    rapidjson::Document doc;
    std::string why;
    ASSERT_TRUE(levels::parseGoalsFile(text, doc, why)) << why;

    for (int level = 1; level <= levels::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        levels::LevelGoals expected;
        ASSERT_TRUE(levels::readLevelGoals(doc, level, expected, why)) << why;
        // This loader leaves its results in globals, which are compared before the next level
        // overwrites them.
        ASSERT_TRUE(LevelGoals::read(level, true));
        EXPECT_EQ(MovesNum, expected.moves);
        // The five separate goal globals are gathered in an array so that the index is the piece
        // kind, as in the model.
        const int goals[5] = {MySpGoal0, MySpGoal1, MySpGoal2, MySpGoal3, MySpGoal4};
        for (int k = 0; k < 5; ++k) EXPECT_EQ(goals[k], expected.goals[static_cast<size_t>(k)]) << "kind " << k;
        EXPECT_EQ(MyLevelSeason, expected.season);

        levels::LevelMap model;
        ASSERT_TRUE(levels::readLevelMap(shipped + "/map" + std::to_string(level) + ".tmx", model, why)) << why;
        // A first attempt: no star stored, so teaching levels teach.
        KeyValueStore::shared().removeKey("MyLevel" + std::to_string(level) + "Star");
        // The level number must be set before the scene is created, because the board built there
        // is the one compared with this level's model.
        MyLevelNum = level;
        RefPtr<Scene> scene(MainGame::createScene());
        MyTileMap* b = mainGameLayerGoal->board;
        ASSERT_NE(b->tileMap, nullptr);
        EXPECT_EQ(b->teachLevel != 0, model.teaching);
        // The sizes are asserted first: the loops below use the model's size to index the game's
        // board.
        ASSERT_EQ(tileWidthNum, model.width);
        ASSERT_EQ(tileHeightNum, model.height);
        for (int j = 0; j < model.height; ++j)
            for (int i = 0; i < model.width; ++i) {
                const levels::BoardCell& want = model.cell(i, j);
                const MySpTileBox* got = b->cellAt(i, j);
                ASSERT_NE(got, nullptr);
                EXPECT_EQ(got->landform, want.landform) << i << "," << j;
                EXPECT_EQ(got->piece != nullptr, want.hasPiece) << i << "," << j;
                // A hole can hold a piece too, so cover and kind are compared on playable cells
                // only.
                if (got->piece && want.playable) {
                    EXPECT_EQ(got->piece->cover == kMySpCoverFrozen, want.frozen) << i << "," << j;
                    // A negative fixed kind means the map does not set the piece, which leaves
                    // nothing to compare.
                    if (want.fixedKind >= 0) {
                        EXPECT_EQ(got->piece->type, want.fixedKind) << i << "," << j;
                    }
                }
                EXPECT_EQ(b->iceSprites[static_cast<size_t>(i)][static_cast<size_t>(j)] != nullptr, want.iceSprite)
                    << i << "," << j;
            }
        if (model.hasTeachRect) {
            // The model's rectangle is relative to the map, the game's to the placed board. With
            // the board at (10, 20), an origin of (72, 0) becomes (82, 20).
            EXPECT_EQ(teachRect, Rect(model.teachRect.origin + b->mapPosition, model.teachRect.size));
        }
        // The scene is let go before the director is reset, so the next level starts without this
        // one's board.
        scene.reset();
        Director::getInstance()->reset();
    }
}

}  // namespace
