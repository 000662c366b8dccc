#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <string>

#include "AppDelegate.h"
#include "MyGoalSchedule.h"
#include "MyLevel.h"
#include "MyLoading.h"
#include "PlayerState.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class TitleSceneTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        writeSheet("OptionsMenu.plist", "OptionsMenu.pvr.ccz", {"LoadingBg.png", "play1.png", "play2.png"},
                   Size(90, 160));
        // The preload's images, 1024_0.png to 1024_11.png. Each is 4 x 4 pixels of 4 bytes, hence
        // 64 bytes, all 255 for opaque white.
        for (int i = 0; i < 12; ++i) {
            Image img;
            ASSERT_TRUE(img.initWithPixels(4, 4, PixelFormat::RGBA8888, std::vector<uint8_t>(64, 255)));
            ASSERT_TRUE(img.saveToFile(assets.file("1024_" + std::to_string(i) + ".png")));
        }
        // The timer is static, so one left running earlier would make a later check of m_pSchedule
        // meaningless.
        MyGoalSchedule::stop();
    }
    void TearDown() override {
        MyGoalSchedule::stop();
        Menu::setTapObserver(nullptr);
        Audio::setBackend(nullptr);
        GameTest::TearDown();
    }
    // Returns null when no scene runs or its first child is not a MyLoading, so callers assert the
    // result before using it. The launch is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    MyLoading* launch() {
        Director::getInstance()->reset();  // start from nothing, as a real launch does
        EXPECT_TRUE(host.launch(app));
        host.step();  // the title scene enters
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<MyLoading*>(s->getChildren()[0]) : nullptr;
    }
    // The play button's centre in view coordinates.
    Vec2 playButton(MyLoading* title) {
        // Follows the first child at each level, from title to background to menu to item, so it
        // depends on the order in which the scene adds its nodes.
        Node* bg = title->getChildren()[0];
        Node* menu = bg->getChildren()[0];
        Node* item = menu->getChildren()[0];
        return host.sceneToView(item->convertToWorldSpace(
            Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2)));
    }
    AppDelegate app;
};

TEST_F(TitleSceneTest, LaunchShowsTheTitleWithItsBackgroundCoveringTheScreen) {
    MyLoading* title = launch();
    ASSERT_NE(title, nullptr);
    Node* bg = title->getChildren()[0];
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(bg->getContentSize().width * bg->getScaleX(), visible.width);
    EXPECT_FLOAT_EQ(bg->getContentSize().height * bg->getScaleY(), visible.height);
    EXPECT_EQ(Director::getInstance()->getView()->getName(), "headless") << "an existing view is kept";
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(TextureCache::getInstance()->getDefaultPixelFormat(), PixelFormat::RGBA4444);
    // The play button sits at 18 % of the background's height.
    const Vec2 play = playButton(title);
    // View y runs down from the top, so the subtraction gives the height above the bottom edge: on
    // a screen 1000 high, play.y should be about 820.
    EXPECT_NEAR(visible.height - play.y, 0.18f * visible.height, 1.0f);
}

TEST_F(TitleSceneTest, PreloadMakesThirteenCallsRequestingTwelveDistinctImages) {
    MyLoading* title = launch();
    ASSERT_NE(title, nullptr);
    std::vector<int> indexAfterTick;
    // Half a tick of offset puts each later sample between two ticks, where frame rounding cannot
    // change the count.
    host.advance(0.05);
    EXPECT_EQ(title->preloadIndex, 0);
    for (int tick = 0; tick < 15; ++tick) {
        host.advance(0.1);
        indexAfterTick.push_back(title->preloadIndex);
    }
    std::vector<int> expected;
    // Fifteen samples: 1 to 13 as the calls go out, then 13 twice more to show that the preload
    // has stopped.
    for (int i = 1; i <= 13; ++i) expected.push_back(i);
    expected.push_back(13);
    expected.push_back(13);
    EXPECT_EQ(indexAfterTick, expected);
    // Async loads take real time, which stepping the host does not supply, hence the sleep. The
    // limit of 300 rounds turns a stuck load into a failure below instead of a hang.
    for (int i = 0; i < 300 && TextureCache::getInstance()->pendingAsyncLoads() > 0; ++i) {
        host.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(TextureCache::getInstance()->getTextureForKey("1024_" + std::to_string(i) + ".png"), nullptr) << i;
}

TEST_F(TitleSceneTest, PlayPressedTwiceReplacesTheSceneOnce) {
    MyLoading* title = launch();
    ASSERT_NE(title, nullptr);
    // The scene change would otherwise release the title, and its leaving flag is read afterwards.
    RefPtr<MyLoading> keep(title);
    const Vec2 play = playButton(title);
    host.tap(play);
    Scene* first = Director::getInstance()->getNextScene();
    ASSERT_NE(first, nullptr);
    host.tap(play);
    // The replacement waits for the next step, so an unchanged pointer shows that the second tap
    // queued no other scene.
    EXPECT_EQ(Director::getInstance()->getNextScene(), first);
    host.step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), first);
    EXPECT_TRUE(title->leaving);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("OptionsMenu.pvr.ccz"), nullptr)
        << "leaving the title frees its art";
}

// Every button of the game clicks when a tap activates it: the launch sets that up.
TEST_F(TitleSceneTest, ATappedButtonClicks) {
    Audio::setBackend(nullptr);  // a fresh recorder
    MyLoading* title = launch();
    ASSERT_NE(title, nullptr);
    auto taps = [] {
        size_t n = 0;
        // rfind with position 0 matches only at the start of the call text, and the comparison
        // adds 1 or 0.
        for (const std::string& call : Audio::recorder()->calls()) n += call.rfind("playEffect ButtonTap.mp3", 0) == 0;
        return n;
    };
    EXPECT_EQ(taps(), 0u);
    host.tap(playButton(title));
    EXPECT_EQ(taps(), 1u);
}

TEST_F(TitleSceneTest, ForegroundStartsTheHeartTimerOnlyForZeroToFourStoredHearts) {
    struct Case {
        int hearts;  // -1: never stored
        bool starts;
    };
    launch();
    for (Case c : {Case{-1, false}, Case{0, true}, Case{3, true}, Case{4, true}, Case{5, false}}) {
        MyGoalSchedule::stop();
        // Clearing the key gives each case a fresh start, and for -1 it stays absent, which must
        // not be taken for zero hearts.
        KeyValueStore::shared().removeKey("heartNumName");
        if (c.hearts >= 0) PlayerState::writeInt("heartNumName", c.hearts);
        host.enterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        host.enterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        // ASSERT, because the lines below dereference the schedule.
        ASSERT_EQ(MyGoalSchedule::m_pSchedule != nullptr, c.starts) << c.hearts;
        if (c.starts) {
            EXPECT_EQ(MyGoalSchedule::m_pSchedule->interval(), 1.0f);
            EXPECT_EQ(MyGoalSchedule::m_pSchedule->delay(), 0.0f);
        }
    }
}

// A system backup runs while the game is away and copies the store's file: going
// to the background leaves every value in that file, none only in its log.
TEST_F(TitleSceneTest, BackgroundLeavesTheWholeStoreInItsFile) {
    launch();
    KeyValueStore& store = KeyValueStore::shared();
    PlayerState::writeInt("cornNumName", 4321);
    PlayerState::writeFloat("MyLevel9Star", 55.5f);
    const std::string file = store.path();
    ASSERT_FALSE(file.empty());
    // The writes must still sit in the write-ahead log here, or finding it empty later would prove
    // nothing.
    ASSERT_GT(std::filesystem::file_size(file + "-wal"), 0u);
    PlayerState::writeIntUncommitted("diamondNumName", 44);  // goes with the background's flush

    host.enterBackground();
    EXPECT_EQ(std::filesystem::file_size(file + "-wal"), 0u);
    const std::string copy = data.file("backup.sqlite");
    // Copies the main file without its log, so the restored values can only have come from that
    // file.
    std::filesystem::copy_file(file, copy);
    KeyValueStore restored;
    ASSERT_TRUE(restored.open(copy));
    EXPECT_EQ(restored.getIntegerForKey("cornNumName"), 4321);
    EXPECT_EQ(restored.getFloatForKey("MyLevel9Star"), 55.5f);
    EXPECT_EQ(restored.getIntegerForKey("diamondNumName"), 44);
    host.enterForeground();
}

TEST_F(TitleSceneTest, BackgroundPausesTheMusicAndStopsTheHeartTimer) {
    launch();
    // A fresh recorder, so the music state checked below comes from this test and not from the
    // launch.
    Audio::setBackend(nullptr);
    Audio::playBackgroundMusic("BackgroundMusic.mp3", true);
    MyGoalSchedule::start(1.0f, 0.0f);
    host.enterBackground();
    EXPECT_TRUE(Audio::recorder()->music().paused);
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr);
    host.enterForeground();
    EXPECT_FALSE(Audio::recorder()->music().paused);
}

}  // namespace
