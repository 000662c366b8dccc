/*
 * Runs the play scene against a simulated host and checks what entering a level stores, how the
 * screen is laid out, what the idle tick does, how the scene is torn down and which sound calls it
 * makes, then tests the goal and moves panel by itself. Scene tests either write tollgate.json,
 * set MyLevelNum and create a MainGame directly, or call play() with board rows and work through
 * game, board() and host. Panel tests skip play() and build a MyScore on a plain sprite. Level
 * number, goals and moves are globals, so they are set before the object that reads them is built.
 */
#include <gtest/gtest.h>

#include "MainGame.h"
#include "MyOptions.h"
#include "MyScore.h"
#include "MyTileMap.h"
#include "PlayerState.h"
#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "support/PlayFixture.h"

using namespace engine;

namespace {

class PlaySceneTest : public test::PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Done before any scene exists, because the sound tests read their calls back through
        // Audio::recorder().
        Audio::setBackend(nullptr);
        // panel() loads this sheet by name and takes its host sprite from it, so a frame used by a
        // test here has to be in the list.
        writeSheet("MainGame.plist", "MainGame.pvr.ccz",
                   {"MainGameTopBg.png", "MainGameBottomBg.png", "MusicMenu00.png", "MusicMenu01.png",
                    "smallMySp0.png", "smallMySp1.png", "smallMySp2.png", "smallMySp3.png", "smallMySp4.png",
                    "Goal.png", "GoalDone.png", "slash.png", "starPercentInMain00.png", "starPercentInMain01.png"},
                   Size(60, 40));
    }
};

// The stored number is a high-water mark: with 9 stored, level 12 raises it to 12, while replaying
// level 5 leaves 9.
TEST_F(PlaySceneTest, EnteringALevelRaisesTheLatestLevelOnlyUpwards) {
    struct Case {
        int stored, level, expected;
    };
    for (Case c : {Case{9, 12, 12}, Case{9, 5, 9}, Case{0, 1, 1}}) {
        PlayerState::writeInt("MyLevelLatestNum", c.stored);
        // An empty object holds no entry for the level, so the mark must move without any level
        // data.
        writeText("tollgate.json", "{}");
        MyLevelNum = c.level;
        RefPtr<MainGame> layer(MainGame::create());
        EXPECT_EQ(PlayerState::readInt("MyLevelLatestNum"), c.expected) << c.stored << " " << c.level;
    }
}

TEST_F(PlaySceneTest, AFreshStoreGetsTheScenesFirstRunValuesInOneCommit) {
    writeText("tollgate.json", "{\"MyLevel1\": [1, 20, 5, 0, 0, 0, 0, 1]}");
    MyLevelNum = 1;
    KeyValueStore& store = KeyValueStore::shared();
    // Taken right before create(), so the difference counts only the commits made while the scene
    // is built.
    const uint64_t before = store.commitCount();
    RefPtr<MainGame> layer(MainGame::create());
    EXPECT_EQ(store.commitCount(), before + 1);
    EXPECT_EQ(store.pendingWrites(), 0u);
    store.close();  // what was not committed is gone now
    EXPECT_EQ(PlayerState::readInt("MyLevelLatestNum"), 1);
    for (int k = 1; k <= 5; ++k) {
        // The fallback -10 differs from the expected value, so a key that was never written fails
        // here instead of passing by default.
        EXPECT_EQ(PlayerState::readInt(PlayerState::KeyName<32>("prop%dKeyName", k), -10), 1) << k;
        EXPECT_FLOAT_EQ(PlayerState::readFloat(PlayerState::KeyName<32>("prop%dProgressKey", k), -10.f), 100.f) << k;
    }
}

// Seasons 2, 3 and 4 have their own picture; 0 and 7 lie outside the known numbers and must fall
// back to spring.
TEST_F(PlaySceneTest, SeasonPictureByNumberWithSpringForAnythingElse) {
    struct Case {
        int season;
        const char* image;
    };
    for (Case c : {Case{0, "spring.png"}, Case{1, "spring.png"}, Case{2, "summer.png"}, Case{3, "autumn.png"},
                   Case{4, "winter.png"}, Case{7, "spring.png"}}) {
        // Only the last of the eight numbers changes between cases; it is the one that selects the
        // season.
        writeText("tollgate.json", "{\"MyLevel3\": [3, 20, 1, 0, 0, 0, 0, " + std::to_string(c.season) + "]}");
        MyLevelNum = 3;
        RefPtr<MainGame> layer(MainGame::create());
        EXPECT_STREQ(layer->seasonImage, c.image) << c.season;
    }
}

TEST_F(PlaySceneTest, LayoutTouchesTheEdgesAndTheOptionsButtonSitsTopRight) {
    play({"....", "....", "...."});
    const Size visible = Director::getInstance()->getVisibleSize();
    Rect top = game->topBackground->getBoundingBox();
    Rect bottom = game->bottomBackground->getBoundingBox();
    EXPECT_FLOAT_EQ(top.size.width, visible.width);
    // Edges come out of position, anchor and size arithmetic, so a small tolerance is allowed.
    EXPECT_NEAR(top.maxY(), visible.height, 1e-3);
    EXPECT_NEAR(bottom.minY(), 0, 1e-3);
    EXPECT_EQ(game->topBackground->getLocalZOrder(), -1);
    EXPECT_EQ(board()->tileMap->getLocalZOrder(), 9);
    // The score panel hangs on the scene layer, not on the board that points to it.
    EXPECT_EQ(board()->myScore->getParent(), game);
}

// The board owns the input switch; the idle tick is no safety net. A validating build
// reports an idle board whose input is off (something else switched it), with the board.
TEST_F(PlaySceneTest, TheIdleTickLeavesInputAloneAndReportsAnIdleBoardWithoutInput) {
    play({"....", "....", "...."});
    ASSERT_EQ(board()->phase(), MyTileMap::BoardPhase::Idle);
    ASSERT_TRUE(inputOn());
    std::vector<std::string> reports;
    MyTileMap::setInvariantFailureHandler([&reports](const std::string& r) { reports.push_back(r); });
    game->idleTime = 0;
    host.advance(0.01);  // in step with the one-second tick
    Director::getInstance()->getEventDispatcher()->setEnabled(false);  // a stray lock
    // Six seconds must not be enough; the next second crosses the limit, and the tick then reports
    // once and puts idleTime back to 0.
    host.advance(6.0);
    EXPECT_TRUE(reports.empty()) << "strictly more than six seconds";
    host.advance(1.0);
    // The handler holds a reference to the local vector, so it is removed before any check below
    // can leave the test early.
    MyTileMap::setInvariantFailureHandler(nullptr);
    EXPECT_FALSE(inputOn()) << "the tick does not switch input on";
    EXPECT_FLOAT_EQ(game->idleTime, 0);
    // The checks above hold in every build; those below need the report that only a validating
    // build makes.
    if (!MyTileMap::kValidating) GTEST_SKIP() << "only a validating build reports";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("(idle tick)"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("input is off while the board is idle"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("phase idle, input off"), std::string::npos) << "the board is drawn: " << reports[0];
}

TEST_F(PlaySceneTest, TheIdleTickLeavesABusyBoardAlone) {
    play({"....", "....", "...."});
    board()->beforeFirstTouch = 0;
    board()->addMySpriteToRemoveSpArrAfterIceRupture(1, 1);  // a clearing outside any move
    ASSERT_TRUE(board()->cascadeRunning());
    // Already past the six-second limit, so a single tick with no added time reaches the idle
    // decision, and only the running cascade can hold it back.
    game->idleTime = 6.5f;
    game->tick(0.f);
    EXPECT_FALSE(inputOn()) << "no swap may start over a running cascade";
    EXPECT_EQ(board()->hintShown, 0) << "no hint either";
    // Input returns through the board's own settling, which also has to end in the idle phase.
    EXPECT_GE(untilInput(), 0) << "the board hands itself back when it has settled";
    EXPECT_EQ(board()->phase(), MyTileMap::BoardPhase::Idle);
}

TEST_F(PlaySceneTest, LeavingTheSceneDeletesTheBoardOnce) {
    play({"....", "....", "...."});
    ASSERT_NE(game->board, nullptr);
    // This extra reference keeps the layer alive after its scene is gone, so its board pointer can
    // still be read.
    RefPtr<MainGame> keep(game);
    Director::getInstance()->replaceScene(Scene::create());
    // The scene change takes effect during a step, not inside replaceScene().
    host.step();
    EXPECT_EQ(keep->board, nullptr);
    keep.reset();  // destruction must not delete it again (the sanitizer build checks)
}

// The key and method names are crossed: music is switched by "VoiceKey" through playVoice(), while
// effects are switched by "MusicKey" through playMusic().
TEST_F(PlaySceneTest, MusicStartsWithTheSceneAndStopsAtOnceWhenSwitchedOff) {
    play({"....", "....", "...."});
    AudioRecorder* audio = Audio::recorder();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->music().file, "BackgroundMusic.mp3");
    EXPECT_FALSE(audio->music().started) << "\"VoiceKey\" absent counts as off";
    PlayerState::writeInt("VoiceKey", 1);
    audio->clearCalls();
    MyOptions::playVoice();
    EXPECT_TRUE(Audio::isBackgroundMusicPlaying());
    // The second playVoice() must add no backend call at all, so comparing the counts is enough.
    const size_t calls = audio->calls().size();
    MyOptions::playVoice();
    EXPECT_EQ(audio->calls().size(), calls) << "playing music is not restarted";
}

TEST_F(PlaySceneTest, EffectsAreStartedAndCutInTheSameCallWhileEffectsAreOff) {
    AudioRecorder* audio = Audio::recorder();
    // Here -1 means the key is absent, which must act like 0; the key is removed on each pass so
    // the previous value cannot carry over.
    for (int musicKey : {-1, 0, 1}) {
        KeyValueStore::shared().removeKey("MusicKey");
        if (musicKey >= 0) PlayerState::writeInt("MusicKey", musicKey);
        audio->clearCalls();
        MyOptions::playMusic("exchange.mp3");
        ASSERT_FALSE(audio->calls().empty());
        EXPECT_NE(audio->calls().front().find("exchange.mp3"), std::string::npos);
        // With effects off the record is exactly two calls, the effect first and stopAll second;
        // with 1 stored that pair must not appear.
        const bool stopped = audio->calls().size() == 2 && audio->calls().back().find("stopAll") != std::string::npos;
        EXPECT_EQ(stopped, musicKey != 1) << musicKey;
    }
}

// ---- goal and moves panel ------------------------------------------------------

class GoalPanelTest : public PlaySceneTest {
protected:
    // Goals and moves are set first because the panel is built from them, and the sheet is loaded
    // before the host sprite asks for its frame. The scene owns both nodes, so the returned
    // pointer and host_ are valid only while it lives.
    MyScore* panel(int g0, int g1, int g2, int g3, int g4) {
        MySpGoal0 = g0;
        MySpGoal1 = g1;
        MySpGoal2 = g2;
        MySpGoal3 = g3;
        MySpGoal4 = g4;
        MovesNum = 23;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("MainGame.plist");
        host_ = Sprite::createWithSpriteFrameName("MainGameTopBg.png");
        // Away from the origin, so world and local slot positions differ and cannot be confused.
        host_->setPosition(360, 1000);
        scene->addChild(host_);
        MyScore* s = MyScore::create();
        scene->addChild(s, 3);
        s->initMyScore(host_);
        s->initMyScoreAndProgress(host_);
        return s;
    }
    Sprite* host_ = nullptr;
};

// An icon's tag is 60 plus its kind, but its place depends on how many earlier kinds have a goal.
// With goals for kinds 1 and 3, kind 1 takes the first slot and kind 3 the second, and kind 0 gets
// no icon.
TEST_F(GoalPanelTest, SlotsFollowKindOrderWithoutGaps) {
    panel(0, 12, 0, 7, 0);
    const float w = host_->getContentSize().width;
    Node* one = host_->getChildByTag(61);
    Node* three = host_->getChildByTag(63);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(host_->getChildByTag(60), nullptr);
    EXPECT_FLOAT_EQ(one->getPositionX(), MyScore::kFirstSlot * w);
    EXPECT_FLOAT_EQ(three->getPositionX(), (MyScore::kFirstSlot + MyScore::kSlotStep) * w);
    EXPECT_FLOAT_EQ(one->getPositionY(), 0.775f * host_->getContentSize().height);
}

TEST_F(GoalPanelTest, AllFiveSlots) {
    MyScore* s = panel(1, 1, 1, 1, 1);
    const float w = host_->getContentSize().width;
    for (int k = 0; k < 5; ++k) {
        Node* icon = host_->getChildByTag(60 + k);
        ASSERT_NE(icon, nullptr);
        EXPECT_NEAR(icon->getPositionX(), (MyScore::kFirstSlot + MyScore::kSlotStep * k) * w, 1e-3);
        // slotPosition is kept in world coordinates, while the icon's own position is relative to
        // the host.
        EXPECT_EQ(s->slotPosition[k], host_->convertToWorldSpace(icon->getPosition()));
    }
}

TEST_F(GoalPanelTest, CollectedCountsShowAsTheyAreWithTheDoneMarkAtTheGoal) {
    TextureCache::getInstance()->addTexture("MySpNum.png", solidTexture(160, 23));
    TextureCache::getInstance()->addTexture("moves.png", solidTexture(270, 48));
    MyScore* s = panel(0, 10, 0, 0, 0);
    // The goal is 10, so 9 leaves the mark box empty, 12 adds the mark, and 15 must not add a
    // second one.
    s->displayMyScore1(9);
    Node* icon = host_->getChildByTag(61);
    auto* label = dynamic_cast<LabelAtlas*>(icon->getChildByTag(71));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "9");
    Node* box = icon->getChildByTag(66);
    EXPECT_EQ(box->getChildrenCount(), 0u);
    s->displayMyScore1(12);
    EXPECT_EQ(label->getString(), "12");
    EXPECT_EQ(box->getChildrenCount(), 1u);
    s->displayMyScore1(15);
    EXPECT_EQ(box->getChildrenCount(), 1u) << "one done mark, however often the count moves on";
    s->displayMyScore0(5);  // no goal for kind 0: nothing happens

    auto* moves = dynamic_cast<LabelAtlas*>(host_->getChildByTag(76)->getChildByTag(75));
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->getString(), "23");
    s->displayMyMovesNumChange(22);
    EXPECT_EQ(moves->getString(), "22");
    // The guard looks at the global, not the argument: 5 is a valid count, yet the label keeps 22
    // because MovesNum is negative.
    MovesNum = -1;
    s->displayMyMovesNumChange(5);
    EXPECT_EQ(moves->getString(), "22") << "a negative move count leaves the label";
}

TEST_F(GoalPanelTest, StarRingStartsAQuarterFull) {
    MyScore* s = panel(0, 10, 0, 0, 0);
    ASSERT_NE(s->starRing, nullptr);
    struct Case {
        float progress, shown;
    };
    // The ring shows progress plus 25, capped at 100: 30.3 gives 55.3, and 80 would give 105 but
    // stops at 100.
    for (Case c : {Case{0, 25}, Case{30.30303f, 55.30303f}, Case{80, 100}}) {
        s->displayMyScore(c.progress);
        EXPECT_NEAR(s->starRing->getPercentage(), c.shown, 1e-4);
    }
    EXPECT_TRUE(s->starRing->isReverseDirection());
    EXPECT_EQ(s->starRing->getLocalZOrder(), 6);
}

}  // namespace
