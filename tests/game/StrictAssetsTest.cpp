// Every screen the game has, with the generated art and caches that report any
// frame or image the code asks for and the art lacks.
#include <gtest/gtest.h>

#include "AppDelegate.h"
#include "MainGame.h"
#include "MyLevelDone.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

class StrictAssetsTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        const std::string generated = std::string(MEADOW_BINARY_DIR) + "/assets";
        // Skipping leaves SetUp at once, so the strict flags stay unset and the test body does not
        // run; TearDown still does, and clearing the flags again is harmless.
        if (!FileUtils::instance().isFileExist(generated + "/MainGame.plist")) GTEST_SKIP() << "no generated art";
        // The real art only: drop the stand-in piece frames.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FileUtils::instance().setSearchPaths({generated, std::string(MEADOW_SOURCE_DIR) + "/assets"});
        SpriteFrameCache::getInstance()->setStrict(true);
        TextureCache::getInstance()->setStrict(true);
    }
    void TearDown() override {
        // Both caches are shared instances, so a flag left on would carry into whatever test runs
        // next in the process.
        SpriteFrameCache::getInstance()->setStrict(false);
        TextureCache::getInstance()->setStrict(false);
        // The result dialog is one shared object. It has to leave the scene before the base
        // fixture tears down, and lose its children so that nothing of this test stays in it.
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
        PlayTest::TearDown();
    }
    void expectNoMissingArt(const test::LogCapture& logs, const std::string& where) {
        for (const std::string& line : logs.lines())
            EXPECT_EQ(line.find("error: missing"), std::string::npos) << where << ": " << line;
    }
};

TEST_F(StrictAssetsTest, TitleScene) {
    test::LogCapture logs;
    Director::getInstance()->reset();
    AppDelegate app;
    ASSERT_TRUE(host.launch(app));
    host.advance(2.0);
    expectNoMissingArt(logs, "title");
}

TEST_F(StrictAssetsTest, PlayScenesMovesAndDialogsOfEveryShippedLevel) {
    PlayerState::writeInt("heartNumName", 5);
    for (int level = 1; level <= 114; ++level) {
        test::LogCapture logs;
        MyLevelNum = level;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
        host.advance(3.0);
        // One cascade with every kind of effect: a line of five on the top row.
        MyTileMap* b = board();
        for (int i = 0; i < tileWidthNum; ++i)
            if (b->cellAt(i, 0)->landform != kLandformHole) b->putPiece(i, 0, 1);
        b->beforeFirstTouch = 0;
        b->doMergeSameMySp_RowOrLine();
        host.advance(3.0);
        // A result dialog opens over a board at rest only (a validating build checks it).
        ASSERT_TRUE(runUntil([b] { return b->atRest(); }, 30.0)) << "level " << level;
        if (level % 2) {
            MovesNum = 0;
            b->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
        } else {
            b->popUpLevelResult();
        }
        host.advance(3.0);
        expectNoMissingArt(logs, "level " + std::to_string(level));
        MyLevelDone* d = MyLevelDone::sharedMyLevelDone();
        if (d->getParent()) d->removeFromParentAndCleanup(true);
        d->removeAllChildrenWithCleanup(true);
    }
}

}  // namespace
