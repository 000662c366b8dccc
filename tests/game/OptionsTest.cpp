// The options overlay: opening and closing by the options buttons of the play
// scene and the map, the two sound switches with their stored keys, quitting a
// level (a heart, then the map) or thinking better of it, back to the title, the
// language list, and the advert consent's privacy options where the host asks
// for them.
// Everything through real touches on the generated art.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "GameTexts.h"
#include "MainGame.h"
#include "MyLanguageLayer.h"
#include "MyLevelDone.h"
#include "MyLoading.h"
#include "MyOptions.h"
#include "MyTileMap.h"
#include "engine/Audio.h"
#include "engine/KeyValueStore.h"
#include "engine/TextureCache.h"
#include "support/MapFixture.h"

using namespace engine;

namespace {

class OptionsTest : public test::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        Audio::setBackend(nullptr);
        PlayerState::writeInt("cornNumName", 500);
        storeHearts(5);
    }
    void TearDown() override {
        AdmobHelper::setPrivacyOptionsRequired(false);
        MyOptions* o = overlay();
        o->removeAllChildrenWithCleanup(true);
        if (o->getParent()) o->removeFromParentAndCleanup(true);
        Audio::setBackend(nullptr);
        MapTest::TearDown();
    }
    static MyOptions* overlay() { return MyOptions::sharedMyOptions(); }
    static Node* panel() { return overlay()->getChildByTag(MyOptions::kPanelTag); }
    static Node* warning() { return overlay()->getChildByTag(MyOptions::kWarningTag); }

    // Level 1 on a small board of our own.
    MainGame* play() {
        writeText("map1.tmx", test::mapText({".....", ".....", ".....", ".....", "....."}));
        writeText("tollgate.json", R"({"MyLevel1": [1, 20, 10, 10, 0, 0, 0, 1, 0]})");
        MyLevelNum = 1;
        Director::getInstance()->replaceScene(MainGame::createScene());
        host.step();
        game = mainGameLayerGoal;
        host.advance(3.0);  // the goal banner comes and goes
        return game;
    }
    Scene* runningAfterAFrame() {
        host.step();
        return Director::getInstance()->getRunningScene();
    }
    template <class T>
    T* runningLayer() {
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<T*>(s->getChildren()[0]) : nullptr;
    }

    // The visible menu item drawn with `frame` below `root`.
    static Node* itemShowing(Node* root, const std::string& frame) {
        Node* found = nullptr;
        if (!root) return nullptr;
        root->walkInDrawOrder(
            [&](Node* n) {
                auto* s = dynamic_cast<Sprite*>(n);
                if (!found && s && s->getDisplayName() == frame && dynamic_cast<MenuItem*>(s->getParent()))
                    found = s->getParent();
            },
            true);
        return found;
    }
    // The switch on the panel whose first state is drawn with `frame` ("voice00.png", "music00.png").
    static MenuItemToggle* switchOf(const std::string& frame) {
        MenuItemToggle* found = nullptr;
        if (!panel()) return nullptr;
        panel()->walkInDrawOrder(
            [&](Node* n) {
                auto* t = dynamic_cast<MenuItemToggle*>(n);
                if (!found && t && !t->getSubItems().empty()) {
                    auto* first = dynamic_cast<MenuItemSprite*>(t->getSubItems()[0].get());
                    auto* image = first ? dynamic_cast<Sprite*>(first->getNormalImage()) : nullptr;
                    if (image && image->getDisplayName() == frame) found = t;
                }
            },
            false);
        return found;
    }
    // The switch's item on screen (the state shown).
    static Node* shownState(MenuItemToggle* t) { return t ? t->getSelectedItem() : nullptr; }

    Node* optionsButton() const { return itemShowing(game, "MusicMenu00.png"); }
    static int stored(const char* key) { return PlayerState::readInt(key, -10); }
    static AudioRecorder& audio() { return *Audio::recorder(); }

    MainGame* game = nullptr;
};

// ---- the play scene -----------------------------------------------------------------------

TEST_F(OptionsTest, ThePlaySceneButtonOpensThePanelOnceAndClosesItWhenShown) {
    ASSERT_NE(play(), nullptr);
    Node* button = optionsButton();
    ASSERT_NE(button, nullptr);
    const Size v = Director::getInstance()->getVisibleSize();

    tap(button);
    EXPECT_EQ(overlay()->getParent(), game);
    EXPECT_EQ(overlay()->getLocalZOrder(), MyOptions::kHostZ);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getLocalZOrder(), MyOptions::kPanelZ);
    EXPECT_EQ(panel()->getPosition(), Vec2(0, v.height * 0.5f)) << "centred on the left edge";
    EXPECT_FLOAT_EQ(sceneBox(panel()).size.height, v.height);
    EXPECT_TRUE(game->isOptionsOpen);
    EXPECT_FALSE(game->isOptionsShown);

    // A second press while it slides in changes nothing.
    host.advance(0.2);
    Node* sliding = panel();
    tap(button);
    EXPECT_EQ(panel(), sliding);
    EXPECT_EQ(overlay()->getChildrenCount(), 1u);
    host.advance(0.35);
    EXPECT_TRUE(game->isOptionsShown);
    EXPECT_EQ(panel()->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));

    // Shown: a press slides it out and takes the overlay away.
    tap(button);
    host.advance(0.25);
    EXPECT_LT(panel()->getPosition().x, v.width * 0.5f);
    EXPECT_TRUE(game->isOptionsOpen) << "closing, not closed";
    host.advance(0.3);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_EQ(overlay()->getChildrenCount(), 0u);
    EXPECT_FALSE(game->isOptionsOpen);
    EXPECT_FALSE(game->isOptionsShown);

    // And it opens again.
    tap(button);
    host.advance(0.6);
    EXPECT_TRUE(game->isOptionsShown);
    EXPECT_EQ(overlay()->getParent(), game);
}

// The button stands above the result dialogs: while one is up a press opens
// nothing (quitting from the panel would charge a heart for a level that is over).
TEST_F(OptionsTest, ThePlaySceneButtonDoesNothingWhileAResultDialogIsUp) {
    ASSERT_NE(play(), nullptr);
    Node* button = optionsButton();
    ASSERT_NE(button, nullptr);
    MovesNum = 0;
    game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    host.advance(1.0);
    ASSERT_EQ(MyLevelDone::sharedMyLevelDone()->getParent(), game) << "the out-of-moves dialog is up";
    tap(button);
    host.advance(0.6);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_FALSE(game->isOptionsOpen);
    MyLevelDone* done = MyLevelDone::sharedMyLevelDone();  // shared: the next test starts without it
    done->removeFromParentAndCleanup(true);
    done->removeAllChildrenWithCleanup(true);
}

TEST_F(OptionsTest, BackToGameClosesThePanelAndTheOverlayBlocksTheBoardMeanwhile) {
    ASSERT_NE(play(), nullptr);
    MyTileMap* board = game->board;
    const Vec2 cell = host.sceneToView(board->cellAt(2, 2)->centre + board->mapPosition);
    tap(optionsButton());
    host.advance(0.6);
    host.touchBegan(cell);
    host.touchEnded(cell);
    EXPECT_EQ(board->tileMap->getChildByTag(MyTileMap::kSelectMarkerTag), nullptr) << "no touch reaches the board under the overlay";

    Node* back = itemShowing(panel(), "Backtogame00.png");
    ASSERT_NE(back, nullptr);
    const Vec2 backPoint = centreInView(back);
    host.tap(backPoint);
    host.tap(backPoint);  // pressed again while it slides out
    host.advance(0.6);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_FALSE(game->isOptionsOpen);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 5);
    host.touchBegan(cell);
    host.touchEnded(cell);
    EXPECT_NE(board->tileMap->getChildByTag(MyTileMap::kSelectMarkerTag), nullptr) << "the board takes touches again";
}

// ---- the switches ---------------------------------------------------------------------------

TEST_F(OptionsTest, OpeningThePanelShowsTheStoredSwitchesAndSilencesWhatIsOff) {
    struct Case {
        int voice, music;          // stored before; -1: never stored
        unsigned voiceState, musicState;
        bool musicPlays, effectGoesOn;
    };
    const Case cases[] = {
        {-1, -1, 0, 0, true, true},  // a fresh install: both become 1
        {1, 1, 0, 0, true, true},
        {0, 1, 1, 0, false, true},
        {1, 0, 0, 1, true, false},
        {0, 0, 1, 1, false, false},
    };
    ASSERT_NE(play(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.voice) + "/" + std::to_string(c.music));
        for (const char* k : {"VoiceKey", "MusicKey"}) KeyValueStore::shared().removeKey(k);
        if (c.voice >= 0) PlayerState::writeInt("VoiceKey", c.voice);
        if (c.music >= 0) PlayerState::writeInt("MusicKey", c.music);
        Audio::playBackgroundMusic("BackgroundMusic.mp3", true);
        Audio::playEffect("loop.mp3", true);

        tap(optionsButton());
        EXPECT_EQ(stored("VoiceKey"), c.voice >= 0 ? c.voice : 1);
        EXPECT_EQ(stored("MusicKey"), c.music >= 0 ? c.music : 1);
        ASSERT_NE(switchOf("voice00.png"), nullptr);
        ASSERT_NE(switchOf("music00.png"), nullptr);
        EXPECT_EQ(switchOf("voice00.png")->getSelectedIndex(), c.voiceState);
        EXPECT_EQ(switchOf("music00.png")->getSelectedIndex(), c.musicState);
        EXPECT_EQ(Audio::isBackgroundMusicPlaying(), c.musicPlays);
        EXPECT_EQ(!audio().activeEffects().empty(), c.effectGoesOn);
        // The music switch sits right of the effects switch, both high on the panel.
        const Rect voice = sceneBox(switchOf("voice00.png")), music = sceneBox(switchOf("music00.png"));
        EXPECT_GT(voice.midX(), music.midX());
        EXPECT_FLOAT_EQ(voice.midY(), music.midY());

        host.advance(0.6);
        tap(itemShowing(panel(), "Backtogame00.png"));
        host.advance(0.6);
        ASSERT_EQ(overlay()->getParent(), nullptr);
        Audio::stopAllEffects();
    }
}

TEST_F(OptionsTest, TheSwitchesStoreTheirKeysAndGateTheSound) {
    PlayerState::writeInt("VoiceKey", 1);
    PlayerState::writeInt("MusicKey", 1);
    ASSERT_NE(play(), nullptr);
    tap(optionsButton());
    host.advance(0.6);
    MenuItemToggle* voice = switchOf("voice00.png");
    MenuItemToggle* music = switchOf("music00.png");
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(Audio::isBackgroundMusicPlaying()) << "the play scene started the music";

    // Background music ("VoiceKey"): off stops it, and the play scene's playback keeps it off; on brings it back.
    tap(shownState(voice));
    EXPECT_EQ(voice->getSelectedIndex(), 1u);
    EXPECT_EQ(stored("VoiceKey"), 0);
    EXPECT_FALSE(Audio::isBackgroundMusicPlaying());
    MyOptions::playVoice();
    EXPECT_FALSE(Audio::isBackgroundMusicPlaying());
    tap(shownState(voice));
    EXPECT_EQ(voice->getSelectedIndex(), 0u);
    EXPECT_EQ(stored("VoiceKey"), 1);
    EXPECT_TRUE(Audio::isBackgroundMusicPlaying());
    EXPECT_EQ(audio().music().file, "BackgroundMusic.mp3");
    EXPECT_TRUE(audio().music().loop);

    // Sound effects ("MusicKey"): an effect played while off is cut off in the same call.
    struct Step {
        unsigned state;
        int key;
        bool stopsAfterPlaying;
    };
    for (Step s : {Step{1, 0, true}, Step{0, 1, false}}) {
        Audio::playEffect("loop.mp3", true);
        tap(shownState(music));
        EXPECT_EQ(music->getSelectedIndex(), s.state);
        EXPECT_EQ(stored("MusicKey"), s.key);
        EXPECT_EQ(audio().activeEffects().empty(), s.stopsAfterPlaying) << "switching off stops what plays";
        audio().clearCalls();
        MyOptions::playMusic("exchange.mp3");
        ASSERT_FALSE(audio().calls().empty());
        EXPECT_EQ(audio().calls().front().rfind("playEffect exchange.mp3", 0), 0u);
        EXPECT_EQ(audio().calls().back() == "stopAllEffects", s.stopsAfterPlaying) << audio().calls().back();
        Audio::stopAllEffects();
    }

    // The settings outlive the panel: a new panel shows them as they were left.
    tap(shownState(voice));
    tap(itemShowing(panel(), "Backtogame00.png"));
    host.advance(0.6);
    tap(optionsButton());
    EXPECT_EQ(switchOf("voice00.png")->getSelectedIndex(), 1u);
    EXPECT_EQ(switchOf("music00.png")->getSelectedIndex(), 0u);
}

// ---- quitting a level -------------------------------------------------------------------------

TEST_F(OptionsTest, QuittingWarnsThenTakesOneHeartAndShowsTheMap) {
    struct Case {
        int hearts, after;
        double idle;  // seconds since the hearts were last credited
    };
    // Full hearts for two hours earn nothing: the heart taken stays taken.
    for (Case c : {Case{5, 4, 7200}, Case{3, 2, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.hearts);
        storeHearts(c.hearts);
        moveWallClock(c.idle);
        ASSERT_NE(play(), nullptr);
        const Size v = Director::getInstance()->getVisibleSize();
        tap(optionsButton());
        host.advance(0.6);
        tap(itemShowing(panel(), "quitlevel00.png"));
        EXPECT_EQ(warning(), nullptr) << "the panel slides out first";
        host.advance(0.6);

        ASSERT_NE(warning(), nullptr);
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(overlay()->getParent(), game) << "the overlay stays and keeps blocking the level";
        EXPECT_EQ(overlay()->getLocalZOrder(), MyOptions::kWarningHostZ);
        EXPECT_EQ(warning()->getLocalZOrder(), MyOptions::kWarningZ);
        EXPECT_FALSE(game->isOptionsOpen);
        EXPECT_FALSE(game->isOptionsShown);
        EXPECT_FLOAT_EQ(sceneBox(warning()).size.width, v.width * 0.8f);
        EXPECT_GT(warning()->getPosition().y, v.height) << "it comes from above the screen";
        tap(optionsButton());  // under the overlay now
        EXPECT_EQ(panel(), nullptr);
        host.advance(1.0);
        EXPECT_EQ(warning()->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
        EXPECT_EQ(PlayerState::readInt("heartNumName"), c.hearts) << "nothing is taken before ok";

        Node* ok = itemShowing(warning(), "ok00.png");
        ASSERT_NE(ok, nullptr);
        const Vec2 okPoint = centreInView(ok);
        host.tap(okPoint);
        host.tap(okPoint);  // a second press finds nothing to press
        EXPECT_EQ(PlayerState::readInt("heartNumName"), c.after);
        EXPECT_EQ(overlay()->getParent(), nullptr);
        runningAfterAFrame();
        EXPECT_NE(runningLayer<MyLevel>(), nullptr) << "the map";
        EXPECT_EQ(PlayerState::readInt("heartNumName"), c.after) << "the map's own timer start gives nothing back";
        EXPECT_EQ(MyGoalSchedule::m_pSchedule != nullptr, c.after < 5);
    }
}

TEST_F(OptionsTest, CancellingTheWarningKeepsTheHeartAndTheLevel) {
    ASSERT_NE(play(), nullptr);
    TextureCache::getInstance()->addTexture("1024_3.png", solidTexture());
    TextureCache::getInstance()->addTexture("1024_9.png", solidTexture());
    tap(optionsButton());
    host.advance(0.6);
    tap(itemShowing(panel(), "quitlevel00.png"));
    host.advance(1.6);
    Node* cancel = itemShowing(warning(), "cancel00.png");
    ASSERT_NE(cancel, nullptr);
    const Vec2 cancelPoint = centreInView(cancel);
    host.tap(cancelPoint);
    host.tap(cancelPoint);  // pressed again while it leaves
    host.advance(0.6);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_EQ(overlay()->getChildrenCount(), 0u);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 5);
    EXPECT_EQ(runningLayer<MainGame>(), game) << "the level goes on";
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("1024_3.png"), nullptr);
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("1024_9.png"), nullptr) << "only the first seven go";
    // The options button opens the panel again, at its usual depth.
    tap(optionsButton());
    host.advance(0.6);
    EXPECT_TRUE(game->isOptionsShown);
    EXPECT_EQ(overlay()->getLocalZOrder(), MyOptions::kHostZ);
}

// ---- the map --------------------------------------------------------------------------------

TEST_F(OptionsTest, TheMapPanelOpensBlocksTheLevelsAndClosesByItsBackButton) {
    ASSERT_NE(openMap(), nullptr);
    Node* button = itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png");
    ASSERT_NE(button, nullptr);
    tap(button);
    EXPECT_EQ(overlay()->getParent(), map);
    EXPECT_EQ(overlay()->getLocalZOrder(), MyOptions::kHostZ);
    ASSERT_NE(panel(), nullptr);
    EXPECT_NE(itemShowing(panel(), "mainmenu00.png"), nullptr);
    EXPECT_NE(switchOf("voice00.png"), nullptr);
    EXPECT_EQ(stored("VoiceKey"), 1);
    EXPECT_EQ(stored("MusicKey"), 1);

    // The same protocol as in the play scene, on the map's flags.
    map->PopMusicScene();  // still sliding in
    EXPECT_EQ(overlay()->getChildrenCount(), 1u);
    host.advance(0.6);
    EXPECT_TRUE(map->isOptionsShown);
    tap(openButton(1));
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), nullptr) << "levels take no touch under the overlay";

    tap(itemShowing(panel(), "backtomap00.png"));
    host.advance(0.6);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_FALSE(map->isOptionsOpen);
    EXPECT_FALSE(map->isOptionsShown);

    // Opened again, a second call once shown closes it.
    map->PopMusicScene();
    host.advance(0.6);
    map->PopMusicScene();
    host.advance(0.6);
    EXPECT_EQ(overlay()->getParent(), nullptr);
    EXPECT_FALSE(map->isOptionsOpen);
}

TEST_F(OptionsTest, MainMenuLeadsBackToTheTitle) {
    ASSERT_NE(openMap(), nullptr);
    tap(itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png"));
    host.advance(0.6);
    tap(itemShowing(panel(), "mainmenu00.png"));
    EXPECT_EQ(overlay()->getParent(), nullptr);
    runningAfterAFrame();
    EXPECT_NE(runningLayer<MyLoading>(), nullptr);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 5);
}

TEST_F(OptionsTest, TheLanguageListStoresTheChoiceAndShowsTheMapAgainInIt) {
    ASSERT_NE(openMap(), nullptr);
    tap(itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png"));
    host.advance(0.6);
    tap(itemShowing(panel(), "language00.png"));
    Node* list = overlay()->getChildByTag(MyOptions::kLanguagesTag);
    ASSERT_NE(list, nullptr);
    auto row = [&](int tag) -> Node* {
        Node* found = nullptr;
        list->walkInDrawOrder(
            [&](Node* n) {
                if (!found && n->getTag() == tag && dynamic_cast<MenuItem*>(n)) found = n;
            },
            true);
        return found;
    };
    // Every language in its own words, the phone's language marked while the player follows it.
    std::vector<std::string> names;
    list->walkInDrawOrder(
        [&](Node* n) {
            if (auto* l = dynamic_cast<Label*>(n)) names.push_back(l->getString());
        },
        true);
    for (const char* name : {"English", "Deutsch", "日本語", "Русский", "Türkçe", "简体中文"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(MyLanguageLayer::markedRowTag(), MyLanguageLayer::kPlatformRowTag);

    // Back closes the list and changes nothing.
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
    EXPECT_EQ(overlay()->getChildByTag(MyOptions::kLanguagesTag), nullptr);
    EXPECT_EQ(stored(GameTexts::kChoiceKey), -10) << "nothing stored";
    ASSERT_NE(panel(), nullptr) << "the options stay up";

    tap(itemShowing(panel(), "language00.png"));
    list = overlay()->getChildByTag(MyOptions::kLanguagesTag);
    ASSERT_NE(list, nullptr);
    const int german = GameTexts::indexOf("de");
    tap(row(MyLanguageLayer::kFirstRowTag + german));
    EXPECT_EQ(stored(GameTexts::kChoiceKey), german);
    EXPECT_EQ(GameTexts::current(), german);
    EXPECT_EQ(GameTexts::get("button.no"), "Nein");
    EXPECT_EQ(overlay()->getParent(), nullptr) << "the options went with the old map";
    runningAfterAFrame();
    EXPECT_NE(runningLayer<MyLevel>(), nullptr) << "the map again, made anew";
    EXPECT_EQ(MyLanguageLayer::markedRowTag(), MyLanguageLayer::kFirstRowTag + german);

    // The phone's language again: the choice is forgotten.
    GameTexts::setPlatformLocales({"it-IT"});
    openMap();
    tap(itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png"));
    host.advance(0.6);
    tap(itemShowing(panel(), "language00.png"));
    list = overlay()->getChildByTag(MyOptions::kLanguagesTag);
    ASSERT_NE(list, nullptr);
    tap(row(MyLanguageLayer::kPlatformRowTag));
    EXPECT_EQ(stored(GameTexts::kChoiceKey), -1);
    EXPECT_EQ(GameTexts::current(), GameTexts::indexOf("it"));
}

// The privacy button shows only while the host says the player's law asks for
// it, between the language and the close button; every button of the column
// stands apart, below the switches and inside the panel's frame.
TEST_F(OptionsTest, TheMapPanelShowsThePrivacyButtonOnlyWhileTheHostAsksForIt) {
    struct Case {
        bool required;
        std::vector<std::string> column;  // top to bottom
    };
    for (const Case& c : {Case{false, {"mainmenu00.png", "language00.png", "backtomap00.png"}},
                          Case{true, {"mainmenu00.png", "language00.png", "privacy00.png", "backtomap00.png"}}}) {
        SCOPED_TRACE(c.required ? "asked for" : "not asked for");
        AdmobHelper::setPrivacyOptionsRequired(c.required);
        ASSERT_NE(openMap(), nullptr);
        tap(itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png"));
        host.advance(0.6);
        ASSERT_NE(panel(), nullptr);
        Node* privacy = itemShowing(panel(), "privacy00.png");
        EXPECT_EQ(privacy != nullptr, c.required);
        if (privacy) {
            EXPECT_EQ(privacy->getTag(), MyOptions::kPrivacyTag);
        }

        const Rect frame = sceneBox(panel());
        const Rect lowestSwitch = sceneBox(shownState(switchOf("voice00.png")));
        float above = lowestSwitch.minY();
        for (const std::string& name : c.column) {
            SCOPED_TRACE(name);
            Node* item = itemShowing(panel(), name);
            ASSERT_NE(item, nullptr);
            const Rect r = sceneBox(item);
            EXPECT_LT(r.maxY(), above) << "below the one above it, apart";
            // The frame's wood ends a tenth of the panel's height above its foot.
            EXPECT_GT(r.minY(), frame.minY() + frame.size.height * 0.1f);
            EXPECT_GT(r.minX(), frame.minX());
            EXPECT_LT(r.maxX(), frame.maxX());
            above = r.minY();
        }
        // The tap asks the host for the options; the desktop has none, and the panel stays.
        if (c.required) {
            tap(itemShowing(panel(), "privacy00.png"));
            host.advance(0.6);
            EXPECT_NE(panel(), nullptr);
            EXPECT_TRUE(map->isOptionsShown);
        }
        tap(itemShowing(panel(), "backtomap00.png"));
        host.advance(0.6);
        EXPECT_EQ(overlay()->getParent(), nullptr);
    }
}

}  // namespace
