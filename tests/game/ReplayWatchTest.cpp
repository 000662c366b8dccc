// Watching the best win from the win dialog: the replay plays the recorded
// play on the same boards at every move, while the player's store stays as it
// was (the replay's own reward and stars never reach it); Back leaves it for
// the map. A broken board in the validating build leaves the replay of the
// play that led there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AdmobHelper.h"
#include "BoardRules.h"
#include "MyLevel.h"
#include "MyLevelDone.h"
#include "MyReplayWatch.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "ReplayShelf.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "support/PlayFixture.h"

namespace {

using namespace engine;

class ReplayWatchTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The watch's controls and the dialogs' buttons, from the generated art.
        FileUtils::instance().addSearchPath(std::string(MEADOW_BINARY_DIR) + "/assets");
        for (const char* key : {"heartNumName", "cornNumName", "diamondNumName"}) PlayerState::writeInt(key, 321);
    }
    void TearDown() override {
        Director::getInstance()->getEventDispatcher()->setWatchRoot(nullptr);
        ReplayPlayer::stop();
        PlayTest::TearDown();
    }
    Vec2 view(const Vec2& scene) const { return Vec2(scene.x, Director::getInstance()->getVisibleSize().height - scene.y); }
    // The move the hint would show, made with real touches; false when the board has none to
    // make. (The hint's own search is not used: it clears a ready-made line itself, which no
    // recorded touch did.)
    bool hintMove() {
        MyTileMap* b = board();
        const BoardRules::Move m = b ? BoardRules::findMove(b->rulesGrid()) : BoardRules::Move();
        if (m.kind != BoardRules::Move::kSwap) return false;
        host.touchBegan(view(b->cellAt(m.si, m.sj)->centre + b->mapPosition));
        host.touchMoved(view(b->cellAt(m.ti, m.tj)->centre + b->mapPosition));
        host.touchEnded(view(b->cellAt(m.ti, m.tj)->centre + b->mapPosition));
        return true;
    }
    // Moves the hint finds, through real touches, until the level is won; the touches made.
    int playToAWin() {
        play({"012340", "123401", "234012", "340123", "401234", "012340"}, "[1, 20, 3, 0, 0, 0, 0, 1, 0]");
        int touches = 0;
        for (int move = 0; move < 20 && !won(); ++move) {
            if (!hintMove()) break;
            touches += 3;
            for (int k = 0; k < 40 && !won() && !Director::getInstance()->getEventDispatcher()->isEnabled(); ++k) host.advance(0.25);
            host.advance(0.3);
        }
        for (int k = 0; k < 40 && !won(); ++k) host.advance(0.5);  // the moves left go as a bonus
        return touches;
    }
    static bool won() { return MyLevelDone::sharedMyLevelDone()->getChildByTag(MyLevelDone::kWinTag) != nullptr; }
    static Node* showing(const std::string& frame) {
        Node* found = nullptr;
        Director::getInstance()->getRunningScene()->walkInDrawOrder(
            [&](Node* n) {
                if (auto* s = dynamic_cast<Sprite*>(n); s && s->getDisplayName() == frame && s->isVisible()) found = n;
            },
            true);
        return found;
    }
    void press(Node* n) {
        const Size s = n->getContentSize();
        const Rect box = n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
        host.tap(view(Vec2(box.midX(), box.midY())));
    }
    static std::map<std::string, std::string> stored() {
        std::map<std::string, std::string> out;
        for (const KeyValueStore::Entry& e : KeyValueStore::shared().entries()) out[e.key] = e.describe();
        return out;
    }
};

TEST_F(ReplayWatchTest, TheBestWinReplaysOnTheSameBoardsAndLeavesThePlayersStoreAsItWas) {
    playToAWin();
    ASSERT_TRUE(won());
    const std::map<std::string, std::string> before = stored();
    ASSERT_EQ(before.at("cornNumName").substr(0, 4), "int ");
    Node* watch = showing("watch00.png");
    ASSERT_NE(watch, nullptr) << "the win dialog offers to watch the best win";
    press(watch);
    host.step();
    ASSERT_TRUE(ReplayShelf::hasBestWin(1));
    ASSERT_NE(MyReplayWatch::current(), nullptr);
    ASSERT_TRUE(ReplayPlayer::active());
    EXPECT_NE(KeyValueStore::standIn(), nullptr);
    const Replay& r = ReplayPlayer::replay();
    EXPECT_EQ(r.outcome, Replay::Outcome::Won);
    EXPECT_GE(r.settles.size(), 2u);
    for (uint32_t f = 0; f < r.endFrame + 120 && !MyReplayWatch::current()->over(); ++f) host.step();
    EXPECT_TRUE(MyReplayWatch::current()->over());
    EXPECT_EQ(ReplayPlayer::firstDifferentMove(), 0u);
    EXPECT_EQ(ReplayPlayer::movesChecked(), r.settles.size());
    EXPECT_TRUE(won()) << "the replay ends on its own win";
    EXPECT_EQ(showing("watch00.png"), nullptr) << "nothing in a replay's win offers to watch";

    // Back leaves the watch for the map.
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
    host.step(2);
    EXPECT_FALSE(ReplayPlayer::active());
    EXPECT_EQ(KeyValueStore::standIn(), nullptr);
    EXPECT_EQ(MyReplayWatch::current(), nullptr);
    bool onMap = false;
    for (Node* n : Director::getInstance()->getRunningScene()->getOwnChildren()) onMap = onMap || dynamic_cast<MyLevel*>(n);
    EXPECT_TRUE(onMap);
    // The map moves the latest level on past the level just won, as after any win.
    const std::map<std::string, std::string> after = stored();
    for (const auto& [key, value] : before) {
        if (key != "MyLevelLatestNum") {
            EXPECT_EQ(after.at(key), value) << key;
        }
    }
}

// A play recorded on a tablet plays on a phone in the tablet's shape: the
// layout, and so where every touch lands, is the recording's.
TEST_F(ReplayWatchTest, AReplayRecordedOnAnotherScreenShapePlaysInItsOwnShape) {
    View* v = Director::getInstance()->getView();
    const Size phone = v->getFrameSize();
    v->setFrameSize(Size(900, 1200));
    play({"012340", "123401", "234012", "340123", "401234", "012340"}, "[1, 20, 30, 0, 0, 0, 0, 1, 0]");
    for (int move = 0; move < 3; ++move) {
        ASSERT_TRUE(hintMove());
        host.advance(3);
    }
    Director::getInstance()->replaceScene(Scene::create());
    host.step(2);
    Replay r;
    std::string why;
    ASSERT_TRUE(ReplayShelf::load(ReplayShelf::recentPath(1), r, why)) << why;
    EXPECT_EQ(r.viewWidth, 900.f);
    EXPECT_EQ(r.viewHeight, 1200.f);
    ASSERT_GE(r.settles.size(), 3u);

    v->setFrameSize(phone);
    ASSERT_TRUE(ReplayPlayer::start(r, why)) << why;
    for (uint32_t f = 0; f < r.endFrame + 10 && !ReplayPlayer::finished(); ++f) {
        host.step();
        EXPECT_EQ(Director::getInstance()->getVisibleSize().height, 960.f);
    }
    EXPECT_TRUE(ReplayPlayer::finished());
    EXPECT_EQ(ReplayPlayer::firstDifferentMove(), 0u);
    EXPECT_EQ(ReplayPlayer::movesChecked(), r.settles.size());
    ReplayPlayer::stop();
    EXPECT_EQ(v->getFrameSize().height, phone.height) << "the phone's own shape again";
}

// The billing service may report a purchase at any time, a replay playing or not:
// the diamonds are the player's.
TEST_F(ReplayWatchTest, APackBoughtWhileAReplayPlaysIsThePlayers) {
    play({"012340", "123401", "234012", "340123", "401234", "012340"}, "[1, 20, 30, 0, 0, 0, 0, 1, 0]");
    host.advance(1);
    Director::getInstance()->replaceScene(Scene::create());
    host.step(2);
    Replay r;
    std::string why;
    ASSERT_TRUE(ReplayShelf::load(ReplayShelf::recentPath(1), r, why)) << why;
    ASSERT_TRUE(ReplayPlayer::start(r, why)) << why;
    host.step(3);
    const int replayDiamonds = PlayerState::readInt("diamondNumName");
    EXPECT_EQ(AdmobHelper::creditPurchase(1, "token-while-watching"), PurchaseCredit::Credited);
    EXPECT_EQ(PlayerState::readInt("diamondNumName"), replayDiamonds) << "not the replay's";
    ReplayPlayer::stop();
    EXPECT_EQ(PlayerState::readInt("diamondNumName"), 321 + 52);
}

TEST_F(ReplayWatchTest, ABrokenBoardInTheValidatingBuildLeavesTheReplayOfThePlayThatLedThere) {
    if (!MyTileMap::kValidating) GTEST_SKIP() << "only the validating build stops on a broken board";
    play({"012340", "123401", "234012", "340123", "401234", "012340"}, "[1, 20, 30, 0, 0, 0, 0, 1, 0]");
    ASSERT_TRUE(hintMove());
    host.advance(3);
    const std::string failure = FileUtils::join(ReplayShelf::directory(), "failure.replay");
    std::remove(failure.c_str());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            board()->cellAt(1, 0)->piece->marked = 1;
            board()->validate("a test");
        },
        "board invariant broken");
    Replay r;
    std::string why;
    ASSERT_TRUE(ReplayShelf::load(failure, r, why)) << why;
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.touches.size(), 3u);
    EXPECT_EQ(r.files, Replay::filesPrint(1));
}

}  // namespace
