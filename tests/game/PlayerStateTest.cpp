#include <gtest/gtest.h>

#include "MyLifeCornDiamond.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/KeyValueStore.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class PlayerStateTest : public test::GameTest {};

TEST_F(PlayerStateTest, ExistenceTestsUseTheirSentinels) {
    RefPtr<MyLifeCornDiamond> wallet(new MyLifeCornDiamond());
    wallet->release();
    MyTileMap board;
    PlayerState::KeyName<32> hearts("heartNumName");
    PlayerState::KeyName<32> progress("prop1ProgressKey");
    EXPECT_FALSE(wallet->isKeyExist(hearts));
    EXPECT_FALSE(board.isKeyContextExist(hearts));
    wallet->change_SaveKey(hearts, 0);
    EXPECT_TRUE(wallet->isKeyExist(hearts)) << "0 is a stored value";
    EXPECT_TRUE(board.isKeyContextExist(hearts));
    EXPECT_FALSE(board.isKeyContextExistf(progress));
    board.changeKeyAndSave(progress, 0.5f);
    EXPECT_TRUE(board.isKeyContextExistf(progress));
    // A stored sentinel reads as absent: the game never stores it.
    wallet->change_SaveKey(hearts, -10);
    EXPECT_FALSE(wallet->isKeyExist(hearts));
}

TEST_F(PlayerStateTest, EveryWriteIsFlushedAtOnce) {
    MyTileMap board;
    PlayerState::KeyName<32> key("MyLevel%dStar", 12);
    EXPECT_STREQ(key.text, "MyLevel12Star");
    board.changeKeyAndSave(key, 33.3f);
    PlayerState::writeInt("cornNumName", 500);
    // Closing without a flush drops unflushed writes: these must have been flushed.
    KeyValueStore::shared().close();
    EXPECT_FLOAT_EQ(PlayerState::readFloat(key, -1.f), 33.3f);
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 500);
    board.initKeyContext(key);
    KeyValueStore::shared().close();
    EXPECT_FLOAT_EQ(PlayerState::readFloat(key, -1.f), 0.f);
}

TEST_F(PlayerStateTest, PassedLevelsHaveAStarValueAboveZero) {
    PlayerState::writeFloat("MyLevel1Star", 0.0f);   // a teaching level shown, not won
    PlayerState::writeFloat("MyLevel2Star", 12.5f);
    EXPECT_FALSE(PlayerState::levelPassed(1));
    EXPECT_TRUE(PlayerState::levelPassed(2));
    EXPECT_FALSE(PlayerState::levelPassed(3));
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 0) << "an absent count reads as 0";
}

}  // namespace
