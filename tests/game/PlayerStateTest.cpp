/*
 * Checks how game values are read from and written to the shared key-value store: telling absent
 * keys from stored ones, flushing, grouping writes into one commit, and repairing out-of-range
 * numbers. Many tests write, close the store and read again; closing drops unflushed writes, so a
 * value that survives was really committed. Where timing matters, commitCount() and
 * pendingWrites() show when the commit happened.
 */
#include <gtest/gtest.h>

#include "MyLifeCornDiamond.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/KeyValueStore.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class PlayerStateTest : public test::GameTest {};

// A key counts as absent when reading it gives the sentinel, so 0 is present but a stored integer
// of -10 is not. The wallet and the board look at the same store, so a write through one is seen
// by the other.
TEST_F(PlayerStateTest, ExistenceTestsUseTheirSentinels) {
    RefPtr<MyLifeCornDiamond> wallet(new MyLifeCornDiamond());
    // The RefPtr holds its own reference besides the one from new; dropping the latter leaves the
    // RefPtr as sole owner.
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
    // This stores a real 0 and flushes it; the fallback of -1 in the read below tells that from a
    // missing key.
    board.initKeyContext(key);
    KeyValueStore::shared().close();
    EXPECT_FLOAT_EQ(PlayerState::readFloat(key, -1.f), 0.f);
}

TEST_F(PlayerStateTest, OneCommitHoldsItsWritesForOneDurableCommitAtItsEnd) {
    KeyValueStore& store = KeyValueStore::shared();
    PlayerState::writeInt("cornNumName", 500);
    // Taken after the write above, which commits by itself because no scope is open yet.
    const uint64_t before = store.commitCount();
    {
        PlayerState::OneCommit outer;
        PlayerState::writeInt("prop1KeyName", 1);
        PlayerState::writeFloat("prop1ProgressKey", 100.f);
        {
            // Ending the inner scope must not commit; its write joins the two outer ones, giving
            // the three pending writes checked below.
            PlayerState::OneCommit inner;
            PlayerState::writeDouble("SystemTime", 12.0);
        }
        EXPECT_TRUE(PlayerState::OneCommit::open());
        EXPECT_EQ(store.commitCount(), before) << "nothing commits before the outermost scope ends";
        EXPECT_EQ(store.pendingWrites(), 3u);
        EXPECT_EQ(PlayerState::readInt("prop1KeyName"), 1) << "reads see the writes at once";
    }
    EXPECT_FALSE(PlayerState::OneCommit::open());
    EXPECT_EQ(store.commitCount(), before + 1);
    EXPECT_EQ(store.pendingWrites(), 0u);
    store.close();  // closing drops what was not flushed: all of it must have been
    EXPECT_EQ(PlayerState::readInt("prop1KeyName"), 1);
    EXPECT_FLOAT_EQ(PlayerState::readFloat("prop1ProgressKey"), 100.f);
    EXPECT_DOUBLE_EQ(PlayerState::readDouble("SystemTime"), 12.0);
    EXPECT_EQ(PlayerState::readInt("cornNumName"), 500);
}

// writeIntsTogether() reports success to its caller, so it cannot wait for the scope to end. Its
// commit also takes along the write already pending, which is why one commit leaves nothing
// pending while the scope is still open.
TEST_F(PlayerStateTest, APurchaseInsideOneCommitIsStillCommittedAtOnce) {
    KeyValueStore& store = KeyValueStore::shared();
    PlayerState::writeInt("diamondNumName", 30);
    PlayerState::OneCommit scope;
    PlayerState::writeInt("prop2KeyName", 1);
    const uint64_t before = store.commitCount();
    EXPECT_TRUE(PlayerState::writeIntsTogether({{"diamondNumName", 10}, {"heartNumName", 5}}));
    EXPECT_EQ(store.commitCount(), before + 1) << "the purchase's answer is a commit, scope or not";
    EXPECT_EQ(store.pendingWrites(), 0u);
}

TEST_F(PlayerStateTest, PassedLevelsHaveAStarValueAboveZero) {
    PlayerState::writeFloat("MyLevel1Star", 0.0f);   // a teaching level shown, not won
    PlayerState::writeFloat("MyLevel2Star", 12.5f);
    // A stored 0 and a missing key both count as not passed; only a value above zero does.
    EXPECT_FALSE(PlayerState::levelPassed(1));
    EXPECT_TRUE(PlayerState::levelPassed(2));
    EXPECT_FALSE(PlayerState::levelPassed(3));
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 0) << "an absent count reads as 0";
}

// Numbers the game never stores under a key, found there (a damaged or
// hand-edited store), are put back in range when read, once, with a log line,
// and the repair is kept. In-range values, and keys whose readers check their
// own range, are left as they are.
TEST_F(PlayerStateTest, StoredNumbersTheGameNeverWritesAreRepairedWhenRead) {
    struct Case {
        const char* key;
        bool isFloat;
        double stored, read;
    };
    // Counts below zero read as 0. Star values are held between -1 and 100, so 250 becomes 100 and
    // -55 becomes -1, while -1 itself stays. The last two keys keep whatever is stored, even -4.
    const Case cases[] = {
        {"heartNumName", false, -3, 0},          {"cornNumName", false, -2147483647.0 - 1, 0},
        {"diamondNumName", false, -1, 0},        {"prop3KeyName", false, -7, 0},
        {"MyLevel5Star", true, 250, 100},        {"MyLevel6Star", true, -55, -1},
        {"heartNumName", false, 7, 7},           {"cornNumName", false, 2147483647.0, 2147483647.0},
        {"MyLevel7Star", true, -1, -1},          {"MyLevel8Star", true, 0, 0},
        {"MyLevelLatestNum", false, -4, -4},     {"minitStrKey", false, 99, 99},
    };
    auto readBack = [](const Case& c) {
        // No row expects -10, so a lost key cannot look like a correct read.
        return c.isFloat ? static_cast<double>(PlayerState::readFloat(c.key, -10.f))
                         : static_cast<double>(PlayerState::readInt(c.key, -10));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        KeyValueStore& store = KeyValueStore::shared();
        if (c.isFloat) {
            // Written straight to the store, so the bad number is in place before PlayerState
            // first reads it.
            store.setFloatForKey(c.key, static_cast<float>(c.stored));
        } else {
            store.setIntegerForKey(c.key, static_cast<int>(c.stored));
        }
        ASSERT_TRUE(store.flush());
        const bool repairs = c.read != c.stored;
        // Created anew for each row, so the count covers this row's reads only.
        test::LogCapture logs;
        EXPECT_EQ(readBack(c), c.read);
        EXPECT_EQ(logs.count("repaired"), repairs ? 1u : 0u);
        store.close();  // the repair was flushed
        // Reading again after the close shows the repaired number was saved; had it been lost, the
        // bad value would be back and a second log line would follow.
        EXPECT_EQ(readBack(c), c.read);
        EXPECT_EQ(logs.count("repaired"), repairs ? 1u : 0u) << "repaired once";
    }
}

}  // namespace
