// What bad data and a store that cannot write do to the player: a level whose
// goals cannot be read is not played, stored progress stays on screen when it
// cannot be saved, purchases that cannot be kept are not made, and a refused
// purchase token is settled once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameGlobals.h"
#include "MainGame.h"
#include "MyLevel.h"
#include "MyPopUp.h"
#include "MyStoreLayer.h"
#include "PlayerState.h"
#include "PlayerTexts.h"
#include "SandboxStore.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"

using namespace engine;

namespace {

class BadDataTest : public test::StoreTestBase {
protected:
    static std::string noticeOn(Node* map, int tag) {
        Node* strip = map ? map->getChildByTag(tag) : nullptr;
        if (!strip) return "";
        for (Node* c : strip->getChildren())
            if (auto* l = dynamic_cast<Label*>(c)) return l->getString();
        return "(no text)";
    }
    static MyLevel* mapOf(Scene* scene) {
        return scene && !scene->getChildren().empty() ? dynamic_cast<MyLevel*>(scene->getChildren()[0]) : nullptr;
    }
};

TEST_F(BadDataTest, ALevelWhoseGoalsCannotBeReadIsNotPlayed) {
    const std::vector<std::string> files = {
        R"({"MyLevel1": [1, NaN]})",                          // not JSON
        R"({"MyLevel1": [1, 20, 0, 12,)",                      // cut short
        R"({"MyLevel2": [2, 20, 0, 12, 0, 0, 0, 1]})",        // no record for the level
        "{\"MyLevel1\": [1, 20, 0, 12, 0, 0, 0, 1], \"pad\": \"" + std::string(1100000, 'x') + "\"}",  // too large
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 40));
        clearStore();
        PlayerState::writeInt("cornNumName", 500);
        writeText("tollgate.json", file);
        MovesNum = MySpGoal0 = MySpGoal1 = MySpGoal2 = MySpGoal3 = MySpGoal4 = 0;  // a fresh process: none

        // From the map: no popup, a line saying so.
        ASSERT_NE(openMap(), nullptr);
        MyLevelNum = 1;
        map->initMyLevelGoal();
        EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), nullptr);
        EXPECT_EQ(noticeOn(map, MyLevel::kLevelNoticeTag), "Sorry, level 1 can't be opened.");

        // Wherever a play scene was to come (retry, next level, the runner): the map instead.
        MyLevelNum = 1;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        MyLevel* shown = mapOf(Director::getInstance()->getRunningScene());
        ASSERT_NE(shown, nullptr) << "no play scene with nothing to play";
        EXPECT_EQ(noticeOn(shown, MyLevel::kLevelNoticeTag), "Sorry, level 1 can't be opened.");
        EXPECT_EQ(mainGameLayerGoal, nullptr);
        EXPECT_EQ(PlayerState::readInt("cornNumName"), 500);
        EXPECT_FALSE(PlayerState::floatKeyExists("MyLevel1Star"));
        host.advance(5.0);
        EXPECT_EQ(shown->getChildByTag(MyLevel::kLevelNoticeTag), nullptr) << "the line goes after a while";
    }
}

TEST_F(BadDataTest, AStoreThatCannotWriteShowsTheStoredProgressAndSaysSoOnTheMap) {
    PlayerState::writeInt("diamondNumName", 135);
    passLevels(1, 2);
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(noticeOn(map, MyLevel::kSavingNoticeTag), "") << "nothing to say while progress is saved";

    KeyValueStore::setSharedDirectory(data.path());  // the next use opens the file again
    test::FullDisk full;
    ASSERT_NE(openMap(), nullptr);
    EXPECT_TRUE(KeyValueStore::shared().isInMemory());
    EXPECT_EQ(noticeOn(map, MyLevel::kSavingNoticeTag), "Progress can't be saved right now.");
    EXPECT_EQ(text(diamondLable), "135") << "not a new player's 30";
    EXPECT_NE(openButton(3), nullptr) << "the passed levels stay passed";

    // No diamond pack is sold for diamonds that may be gone at the next start.
    SandboxStore sandbox(data.path());
    MyStoreLayer::showStoreOn(map, 32);
    store()->buyDiamond();
    host.advance(4.0);
    Node* diamonds = page(MyStoreLayer::kDiamondPageTag);
    ASSERT_NE(diamonds, nullptr);
    Node* band = diamonds->getChildByTag(MyStoreLayer::kPurchasesPausedTag);
    ASSERT_NE(band, nullptr);
    ASSERT_FALSE(band->getChildren().empty());
    auto* paused = dynamic_cast<Label*>(band->getChildren()[0]);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->getString(), "Purchases are paused\nuntil progress can be saved.");
    for (int pack = 0; pack < 5; ++pack) {
        auto* item = dynamic_cast<MenuItem*>(itemBelow(diamonds, pack));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isEnabled()) << pack;
        store()->buyDiamondItem(item);
    }
    EXPECT_EQ(store()->getChildByTag(SandboxStore::kSheetTag), nullptr) << "no purchase sheet";
    EXPECT_EQ(PlayerState::readInt("diamondNumName"), 135);

    full.lift();
    EXPECT_TRUE(KeyValueStore::shared().retryWriting());
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(noticeOn(map, MyLevel::kSavingNoticeTag), "");
}

// The billing service's side of a purchase that cannot be kept, or that the game refuses.
TEST_F(BadDataTest, APurchaseIsKeptOpenOrRefusedNeverHalf) {
    {
        SandboxStore sandbox(data.path());
        test::FullDisk full;
        test::LogCapture logs;
        sandbox.purchase("T-full", 2);
        EXPECT_EQ(logs.count("refused, nothing charged"), 1u);
        EXPECT_EQ(PlayerState::readInt("diamondNumName", -10), -10) << "nothing credited";
    }
    // After a restart nothing comes back: no money was taken.
    test::LogCapture logs;
    SandboxStore again(data.path());
    EXPECT_EQ(logs.count("changePropsNum"), 0u);
    EXPECT_TRUE(again.consumedTokens().empty());
}

TEST_F(BadDataTest, ARefusedTokenIsSettledOnceAndNeverLoggedWhole) {
    const std::vector<std::string> tokens = {
        std::string(1 << 20, 'q'),                  // far longer than any token
        std::string("with\0nul", 8),                // cut short by a NUL
    };
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token.size());
        {
            test::LogCapture logs;
            SandboxStore sandbox(data.path());
            sandbox.purchase(token, 1);
            EXPECT_EQ(logs.count("recorded as refused"), 1u);
            for (const std::string& l : logs.lines()) EXPECT_LT(l.size(), 200u) << l.substr(0, 200);
            const std::vector<std::string> refused = sandbox.refusedTokens();
            EXPECT_NE(std::find(refused.begin(), refused.end(), purchaseTokenDigest(token)), refused.end());
        }
        test::LogCapture logs;
        SandboxStore again(data.path());  // a restart: nothing is reported again
        EXPECT_EQ(logs.count("changePropsNum"), 0u);
        EXPECT_LT(std::filesystem::file_size(data.file(SandboxStore::kFileName)), 200000u);
    }
    EXPECT_EQ(PlayerState::readInt("diamondNumName", -10), -10);
}

}  // namespace
