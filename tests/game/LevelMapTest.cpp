// The level map: which levels open, the level bars, scrolling to the latest
// level and choosing a level, through real touches on the generated layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MainGame.h"
#include "engine/KeyValueStore.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "HardLevels.h"
#include "support/MapFixture.h"

using namespace engine;

namespace {

// Reads the map back from its live node tree, so a test can set what the player would see beside
// the stored progress. The helpers keep nothing between calls; each one searches again, because
// opening a bar swaps buttons while the same map stays on screen.
class LevelMapTest : public test::MapTest {
protected:
    // The default of -1 is no level number, so a key that was never written shows up as such and
    // cannot pass for level 1.
    static int storedLatest() { return PlayerState::readInt("MyLevelLatestNum", -1); }
    // Levels whose map button has been replaced by an open-level button, in order.
    std::vector<int> openLevels() const {
        // The tag of an open button is its level number. Sorting lets a test compare the result
        // with range(), whatever order openButtons() gives.
        std::vector<int> out;
        for (ui::Widget* b : openButtons()) out.push_back(b->getTag());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Both ends are included: range(1, 3) is {1, 2, 3}, and range(1, 0) is empty.
    static std::vector<int> range(int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    }
    // Levels whose open button shows the marker of the level to play next.
    std::vector<int> markedLevels() const {
        // Left in the order of openButtons(), unlike openLevels(): the tests expect one marker at
        // most, so the order cannot matter to them.
        std::vector<int> out;
        for (ui::Widget* b : openButtons())
            if (child(b, "Image_1")->isVisible()) out.push_back(b->getTag());
        return out;
    }
    // A bar the player has reached but not paid for takes touches and is still dim. A locked bar
    // is dim too, so the touch flag is what tells the two apart. A level without a bar button
    // gives false.
    bool barWaits(int level) const {
        ui::Widget* b = barButton(level);
        return b && b->isTouchEnabled() && !b->isBright();
    }
    // The opposite of barWaits() in both flags: an open bar is bright and no longer takes touches.
    // All three of its pictures must also be visible and bright, so a bar that changed only in
    // part counts as not open.
    bool barOpen(int level) const {
        ui::Widget* b = barButton(level);
        if (!b || b->isTouchEnabled() || !b->isBright()) return false;
        for (const char* name : {"ImageView_1", "ImageView_2", "ImageView_3"})
            if (!child(b, name)->isVisible() || !child(b, name)->isBright()) return false;
        return true;
    }
    // The dialog is known by the picture of its background and is looked for among the map's
    // direct children only. It gives null when no dialog is up, which the tests also use to see
    // that it has gone.
    Sprite* buyDialog() const {
        for (Node* c : map->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c); s && s->getDisplayName() == "gmgkbg.png") return s;
        return nullptr;
    }
    // The first menu item below `root` whose normal picture is `frame`.
    static Node* itemShowing(Node* root, const std::string& frame) {
        // The walk goes on after a match, so the check on `found` keeps the first hit from being
        // overwritten. The match is made on the picture, but its parent is returned, since the
        // parent is the item that answers touches.
        Node* found = nullptr;
        root->walkInDrawOrder(
            [&](Node* n) {
                auto* s = dynamic_cast<Sprite*>(n);
                if (!found && s && s->getDisplayName() == frame && dynamic_cast<MenuItem*>(s->getParent()))
                    found = s->getParent();
            },
            true);
        return found;
    }
};

TEST_F(LevelMapTest, AFreshInstallationOpensLevelOneOnlyWithTheMarkerAndShowsIt) {
    ASSERT_NE(openMap(), nullptr);
    ASSERT_NE(map->panel, nullptr);
    EXPECT_EQ(map->latestLevel, 1);
    EXPECT_EQ(storedLatest(), 1);
    // Opening the map must have written 3 for each of the five bar levels. The default of -10
    // makes a missing key fail instead of looking like a value.
    for (int level : {19, 39, 59, 79, 99})
        EXPECT_EQ(PlayerState::readInt(PlayerState::KeyName<16>("LevelPass%d", level), -10), 3) << level;

    EXPECT_EQ(openLevels(), std::vector<int>{1});
    EXPECT_EQ(markedLevels(), std::vector<int>{1});
    ui::Widget* one = openButton(1);
    EXPECT_TRUE(one->isBright());
    EXPECT_TRUE(one->isTouchEnabled());
    EXPECT_EQ(static_cast<ui::TextAtlas*>(child(one, "AtlasLabel_4"))->getString(), "1");
    EXPECT_EQ(map->panel->getChildByTag(1), nullptr) << "the map's own button 1 has been replaced";
    // Every level above 1 must still have the map's own button under its tag: an open level loses
    // it, as the check on button 1 shows.
    for (int i = 2; i <= MyLevel::kLevelCount; ++i) {
        auto* b = dynamic_cast<ui::Widget*>(map->panel->getChildByTag(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_FALSE(b->isBright()) << i;
        EXPECT_FALSE(b->isTouchEnabled()) << i;
        EXPECT_FALSE(b->getChildByName("LabelAtlas_1")->isVisible()) << i;
    }
    // A bar not yet reached is on view but dim and deaf to touches, a state that neither
    // barWaits() nor barOpen() accepts.
    for (int level : {19, 39, 59, 79, 99}) {
        ui::Widget* bar = barButton(level);
        ASSERT_NE(bar, nullptr) << level;
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(bar->isBright());
        EXPECT_FALSE(bar->isTouchEnabled());
        EXPECT_FALSE(child(bar, "ImageView_1")->isVisible());
    }
    // Level 1 stands at the bottom of the map: the map shows its bottom, with the button in it.
    EXPECT_EQ(map->scrollView->getInnerContainerPosition().y, 0.f);
    // Both boxes are in scene coordinates, so the button's place is compared after scrolling, not
    // by its position in the panel.
    EXPECT_TRUE(inside(mapWindow(), sceneBox(one)));
}

TEST_F(LevelMapTest, PassedLevelsOpenTheWayUpToTheNextLevelOrBar) {
    struct Case {
        const char* what;
        int storedBefore;     // -1: none
        int passedUpTo;       // levels 1..passedUpTo have a star above 0
        float nextStar;       // star of level passedUpTo + 1 (-1: none)
        int latest;           // in memory
        int stored;
        std::vector<int> marked;
        std::vector<int> waitingBars, openBars;
    };
    // With levels 1 to 4 won the map opens 5. With 1 to 19 won it stops at 19, because the bar
    // there is unpaid, and no level is marked. A stored 20 shows that bar as bought, so wins up to
    // 39 carry the map on to the next bar. A stored 7 outranks wins that end at 3. With all won,
    // 115 is held in memory while 114 is stored.
    const Case cases[] = {
        {"four levels won", -1, 4, -1.f, 5, 5, {5}, {}, {}},
        {"a teaching level shown, not won", -1, 4, 0.f, 5, 5, {5}, {}, {}},
        {"up to the first bar", -1, 19, -1.f, 19, 19, {}, {19}, {}},
        {"the first bar bought earlier", 20, 39, -1.f, 39, 39, {}, {39}, {19}},
        {"a level started from elsewhere", 7, 3, -1.f, 7, 7, {7}, {}, {}},
        {"every level won", 100, 114, -1.f, 115, 114, {}, {}, {19, 39, 59, 79, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stars and bars of one case would open levels in the next, so each case begins with an
        // empty store.
        clearStore();
        if (c.storedBefore > 0) PlayerState::writeInt("MyLevelLatestNum", c.storedBefore);
        passLevels(1, c.passedUpTo);
        // Writes a star of exactly 0 for the next level: the entry exists, yet the level must not
        // count as won.
        if (c.nextStar >= 0) passLevels(c.passedUpTo + 1, c.passedUpTo + 1, c.nextStar);
        ASSERT_NE(openMap(), nullptr);
        EXPECT_EQ(map->latestLevel, c.latest);
        EXPECT_EQ(storedLatest(), c.stored);
        // The number in memory can be 115, one past the last button, so the expected range is cut
        // at the level count.
        EXPECT_EQ(openLevels(), range(1, std::min(c.latest, MyLevel::kLevelCount)));
        EXPECT_EQ(markedLevels(), c.marked);
        for (int level : c.waitingBars) EXPECT_TRUE(barWaits(level)) << level;
        for (int level : c.openBars) EXPECT_TRUE(barOpen(level)) << level;
    }
}

TEST_F(LevelMapTest, LevelsMarkedHardCarryABadgeInTheTopRightCornerOfTheirButton) {
    // The generator marks a hard level with a map property; only a true one counts.
    auto mapMarked = [](const char* value) {
        // A null value leaves the map text without any property, which is a different case from a
        // property that says false.
        std::string tmx = test::mapText(std::vector<std::string>(5, "....."));
        if (value) {
            // The first search finds the opening map tag and the second the bracket that closes
            // it. One further is the place just behind the tag, where its properties belong.
            const size_t after = tmx.find('>', tmx.find("<map")) + 1;
            tmx.insert(after, std::string("\n <properties>\n  <property name=\"hard\" type=\"bool\" value=\"") +
                                  value + "\"/>\n </properties>");
        }
        return tmx;
    };
    writeText("map2.tmx", mapMarked("true"));
    writeText("map3.tmx", mapMarked("false"));
    writeText("map4.tmx", mapMarked(nullptr));
    writeText("map5.tmx", "<map broken");
    // Comes after the maps are written and before the map screen opens, so that the badges follow
    // these files. The call at the end keeps their answers from later tests.
    HardLevels::forget();
    // Opens levels 1 to 6, so each level asked about below has an open button; badgeOf() uses that
    // button without a null check.
    passLevels(1, 5);
    ASSERT_NE(openMap(), nullptr);
    auto badgeOf = [&](int level) -> Sprite* {
        for (Node* c : openButton(level)->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(c); s && s->getDisplayName() == "mapLevelHard.png") return s;
        return nullptr;
    };
    Sprite* badge = badgeOf(2);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    // Comparing centres is enough to place the badge: right of and above the button's centre means
    // its top right corner, without fixing exact offsets.
    const Rect button = sceneBox(openButton(2)), mark = sceneBox(badge);
    EXPECT_GT(mark.midX(), button.midX());
    EXPECT_GT(mark.midY(), button.midY());
    EXPECT_GT(mark.size.width, 10.f);  // the art is there
    for (int level : {1, 3, 4, 5}) EXPECT_EQ(badgeOf(level), nullptr) << level;
    EXPECT_TRUE(HardLevels::isHard(2));
    EXPECT_FALSE(HardLevels::isHard(5));  // a map that cannot be read is not hard
    HardLevels::forget();
}

// A won level shows the stars it earned where its bar was (one for every
// goal met in full, as the win dialog gave them); the open level still to win
// keeps its empty bar.
TEST_F(LevelMapTest, WonLevelsShowTheStarsTheyEarnedAndTheNextOneItsBar) {
    // Star progress and the stars it should light: 12.9 lights one, 69.7 two and 100 three. The
    // entry at index i belongs to level i + 1.
    const struct {
        float star;
        int lit;
    } levels[] = {{12.9f, 1}, {100.f, 3}, {69.7f, 2}};
    for (int i = 0; i < 3; ++i) passLevels(i + 1, i + 1, levels[i].star);
    ASSERT_NE(openMap(), nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        auto* bar = static_cast<ui::LoadingBar*>(child(openButton(i + 1), "ProgressBar_1"));
        // The bar holds whole percents, cut and not rounded: 12.9 gives 12 and 69.7 gives 69. It
        // is filled even though it is hidden.
        EXPECT_EQ(bar->getPercent(), std::trunc(levels[i].star));
        EXPECT_FALSE(bar->isVisible()) << "stars instead of the bar";
        // The stars hang on the button's parent, beside the button, so they are looked up there by
        // tag.
        Node* open = openButton(i + 1)->getParent();
        int lit = 0, shown = 0;
        for (int k = 0; k < 3; ++k) {
            auto* star = dynamic_cast<Sprite*>(open->getChildByTag(MyLevel::kMapStarTag + k));
            ASSERT_NE(star, nullptr);
            ++shown;
            // A place not earned still has a sprite, with another picture. It therefore counts as
            // shown but not as lit.
            lit += star->getDisplayName() == "winStar.png";
        }
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(lit, levels[i].lit);
    }
    auto* next = static_cast<ui::LoadingBar*>(child(openButton(4), "ProgressBar_1"));
    EXPECT_EQ(next->getPercent(), 0.f);
    EXPECT_TRUE(next->isVisible());
    // Level 4 is open but not won, so it has no star nodes at all, not even unlit ones.
    EXPECT_EQ(openButton(4)->getParent()->getChildByTag(MyLevel::kMapStarTag), nullptr);
}

TEST_F(LevelMapTest, StoredLatestLevelsOutsideTheMapFallBackToALevelOnIt) {
    struct Case {
        int stored, latest;
    };
    // Numbers below the map end at level 1 and numbers above it at level 114. Either way the map
    // opens every level up to the corrected one.
    for (Case c : {Case{0, 1}, Case{-7, 1}, Case{500, 114}}) {
        clearStore();
        PlayerState::writeInt("MyLevelLatestNum", c.stored);
        // Made anew for each case and before the map opens, so the count of one covers this case's
        // message alone.
        test::LogCapture logs;
        ASSERT_NE(openMap(), nullptr);
        EXPECT_EQ(map->latestLevel, c.latest) << c.stored;
        EXPECT_EQ(openLevels(), range(1, c.latest)) << c.stored;
        EXPECT_EQ(logs.count("stored latest level"), 1u) << c.stored;
    }
}

TEST_F(LevelMapTest, TheMapScrollsSoThatTheLatestLevelStandsInView) {
    // 0 % is the top of the map and level 1 stands at its bottom.
    for (int latest : {1, 2, 20, 57, 100, 113, 114}) {
        clearStore();
        PlayerState::writeInt("MyLevelLatestNum", latest);
        ASSERT_NE(openMap(), nullptr);
        ui::Widget* b = openButton(latest);
        ASSERT_NE(b, nullptr) << latest;
        // Clear of the wallet bar, the top one too.
        EXPECT_TRUE(inside(mapWindow(), sceneBox(b))) << latest;
    }
    // Every level won: there is no level 115 to scroll to and the map stays at its top,
    // where level 114 stands.
    clearStore();
    // A stored 100 lies above the last bar at 99, so no bar holds the map back and the wins carry
    // it on to 115.
    PlayerState::writeInt("MyLevelLatestNum", 100);
    passLevels(1, 114);
    ASSERT_NE(openMap(), nullptr);
    ASSERT_EQ(map->latestLevel, 115);
    EXPECT_FALSE(map->scrollView->isAutoScrolling());
    // The inner container's y is 0 at the bottom of the map and negative further up. At the top it
    // is the view height less the inner height: a view of 1280 over 12288 gives -11008.
    const Vec2 top(0, map->scrollView->getContentSize().height - map->scrollView->getInnerContainerSize().height);
    EXPECT_EQ(map->scrollView->getInnerContainerPosition(), top);
    EXPECT_TRUE(inside(mapWindow(), sceneBox(openButton(114))));
}

TEST_F(LevelMapTest, ScrollPercentPutsAHeightInTheMiddleOfTheView) {
    struct Case {
        float y, view, inner, percent;
    };
    // The heights count from the bottom, and the results fit (inner - view / 2 - y) / (inner -
    // view). For y = 6144 that is (12288 - 640 - 6144) / 11008 = 0.5, so 50 %. For y = 100 it
    // would be about 105 % and is cut to 100. An inner height no larger than the view gives 0,
    // which also avoids a division by zero.
    const Case cases[] = {
        {640, 1280, 12288, 100},    // low on the map: the bottom, as far as it goes
        {100, 1280, 12288, 100},    // clamped at the bottom
        {11648, 1280, 12288, 0},    // half a view below the top: the top
        {12200, 1280, 12288, 0},    // clamped at the top
        {6144, 1280, 12288, 50},    // the middle
        {500, 1280, 1280, 0},       // nothing to scroll
        {500, 1280, 900, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MyLevel::scrollPercentToShow(c.y, c.view, c.inner), c.percent) << c.y << " in " << c.inner;
}

TEST_F(LevelMapTest, TouchingAnOpenLevelShowsItsPopupEvenWithoutHearts) {
    writeText("tollgate.json", R"({"MyLevel1": [1, 17, 0, 9, 4, 0, 0, 1, 0]})");
    storeHearts(0);
    ASSERT_NE(openMap(), nullptr);
    // Set to another level first, so the 1 expected below can only have come from the touch.
    MyLevelNum = 40;
    tap(openButton(1));
    EXPECT_EQ(MyLevelNum, 1);
    // The moves are the second number of the level's entry and the goal for kind 1 is the fourth.
    EXPECT_EQ(MovesNum, 17);
    EXPECT_EQ(MySpGoal1, 9);
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), map);
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getLocalZOrder(), 36);
    EXPECT_EQ(PlayerState::readInt("heartNumName"), 0) << "choosing a level takes no heart";
}

TEST_F(LevelMapTest, LockedLevelsAndDragsOpenNoPopup) {
    // Wins on 1 and 2 open levels 1 to 3, which makes 4 the first locked one.
    passLevels(1, 2);
    ASSERT_NE(openMap(), nullptr);
    // A locked level just above the open ones.
    tap(map->panel->getChildByTag(4));
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), nullptr);
    // A drag that starts on an open level scrolls the map instead.
    ui::Widget* one = openButton(1);
    const Vec2 from = centreInView(one);
    const float before = map->scrollView->getInnerContainerPosition().y;
    host.drag(from, from + Vec2(0, 200), 5);
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), nullptr);
    // Shows that the drag did reach the map: without this check, a touch that was lost altogether
    // would also open no popup.
    EXPECT_NE(map->scrollView->getInnerContainerPosition().y, before);
}

TEST_F(LevelMapTest, TheLevelBarOpensForTwentyDiamondsAndLevelTwentyAtOnce) {
    struct Case {
        const char* what;
        int diamonds;
        int buyPresses;
        int diamondsAfter, latestAfter;
        bool opened;
    };
    // The price is 20 diamonds. 70 must end at 50 even with two presses, not at 30, and 19 must
    // stay whole with level 20 still shut.
    const Case cases[] = {
        {"exactly twenty", 20, 1, 0, 20, true},
        {"plenty, pressed twice while the dialog leaves", 70, 2, 50, 20, true},
        {"nineteen", 19, 1, 19, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearStore();
        passLevels(1, 19);
        PlayerState::writeInt("diamondNumName", c.diamonds);
        ASSERT_NE(openMap(), nullptr);
        // Kept to show at the end that the purchase changed this very map and did not build
        // another.
        MyLevel* before = map;
        ASSERT_TRUE(barWaits(19));

        tap(barButton(19));
        Sprite* dialog = buyDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), 16);
        // The dialog holds the screen: the bar under it takes no second touch.
        tap(barButton(19));
        // buyDialog() stops at the first match, so a second dialog has to be looked for by
        // counting.
        int dialogs = 0;
        for (Node* n : map->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(n);
            dialogs += s && s->getDisplayName() == "gmgkbg.png";
        }
        EXPECT_EQ(dialogs, 1);

        Node* buy = itemShowing(dialog, "buyHeaPri00.png");
        ASSERT_NE(buy, nullptr);
        // The step after each press lets the purchase run, so in the case with two presses the
        // second one meets a dialog that is already on its way out.
        for (int k = 0; k < c.buyPresses; ++k) {
            tap(buy);
            host.step();
        }
        EXPECT_EQ(PlayerState::readInt("diamondNumName"), c.diamondsAfter);
        // The label must follow the stored amount at once, without the map being opened again.
        EXPECT_EQ(diamondLable->getString(), std::to_string(c.diamondsAfter));
        EXPECT_EQ(storedLatest(), c.latestAfter);
        EXPECT_EQ(map->latestLevel, c.latestAfter);
        EXPECT_EQ(barOpen(19), c.opened);
        EXPECT_EQ(openButton(20) != nullptr, c.opened) << "level 20 opens without a new map";
        if (c.opened) {
            EXPECT_EQ(markedLevels(), std::vector<int>{20});
        }
        host.advance(0.35);
        EXPECT_EQ(buyDialog(), nullptr) << "the dialog slides out and goes";
        EXPECT_EQ(map, before);
        EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);
    }
}

TEST_F(LevelMapTest, TheLevelBarDialogClosesWithoutPaying) {
    passLevels(1, 19);
    ASSERT_NE(openMap(), nullptr);
    tap(barButton(19));
    Sprite* dialog = buyDialog();
    ASSERT_NE(dialog, nullptr);
    Node* close = itemShowing(dialog, "close00.png");
    ASSERT_NE(close, nullptr);
    // The close button answers a touch a little outside its picture.
    const Rect picture = sceneBox(static_cast<MenuItemSprite*>(close)->getNormalImage());
    // The point lies 0.4 of the picture's width past its right edge, at half its height, so a
    // button that tested only its picture would miss the touch.
    host.tap(host.sceneToView(Vec2(picture.maxX() + picture.size.width * 0.4f, picture.midY())));
    host.advance(0.35);
    EXPECT_EQ(buyDialog(), nullptr);
    // This test writes no diamonds itself: 30 is the amount it began with, untouched.
    EXPECT_EQ(PlayerState::readInt("diamondNumName"), 30);
    EXPECT_TRUE(barWaits(19));
    EXPECT_EQ(storedLatest(), 19);
}

TEST_F(LevelMapTest, BackOnTheMapTheWalletMovesOverAndTheOldMapLeavesNothingBehind) {
    ASSERT_NE(openMap(), nullptr);
    // The wallet is one shared node that each map takes over. A map that goes must neither take it
    // along nor leave a second bar or button on it.
    MyLifeCornDiamond* wallet = MyLifeCornDiamond::sharedMyLifeCornDiamond();
    EXPECT_EQ(wallet->getParent(), map);
    EXPECT_EQ(wallet->getLocalZOrder(), 12);
    // Put into the cache by hand, so the check below does not depend on whether the map has loaded
    // this picture by itself.
    TextureCache::getInstance()->addImage("1024_3.png");
    // The map replaced by a new map, one built but never shown, then play and back.
    ASSERT_NE(openMap(), nullptr);
    ASSERT_NE(MyLevel::create(), nullptr);
    host.step();  // gone with the frame's autorelease pool, without ever entering
    Director::getInstance()->getEventDispatcher()->setEnabled(false);  // as a move in play may leave it
    Director::getInstance()->replaceScene(MainGame::createScene());
    host.step();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("1024_3.png"), nullptr) << "the map frees its pictures";
    ASSERT_NE(openMap(), nullptr);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(wallet->getParent(), map);
    int bars = 0, menus = 0;
    for (Node* n : wallet->getChildren()) {
        bars += n == wallet->getBar();
        menus += dynamic_cast<Menu*>(n) != nullptr;
    }
    // Several maps have been built by now. If each had added its own bar or button, the count
    // would be above two.
    EXPECT_EQ(wallet->getChildrenCount(), 2u) << "one bar and one options button";
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(menus, 1);
}

TEST_F(LevelMapTest, TheOptionsButtonOpensThePanelOnce) {
    ASSERT_NE(openMap(), nullptr);
    Node* options = itemShowing(MyLifeCornDiamond::sharedMyLifeCornDiamond(), "MusicMenu00.png");
    ASSERT_NE(options, nullptr);
    const Rect box = sceneBox(options);
    const Size v = Director::getInstance()->getVisibleSize();
    // The button sits flush in the top right corner: its box ends exactly at the visible width and
    // height.
    EXPECT_FLOAT_EQ(box.maxX(), v.width);
    EXPECT_FLOAT_EQ(box.maxY(), v.height);
    tap(options);
    EXPECT_TRUE(map->isOptionsOpen);
    // Directly after the touch the panel counts as open while isOptionsShown is still false, so
    // the two flags cannot stand in for each other.
    EXPECT_FALSE(map->isOptionsShown);
}

TEST_F(LevelMapTest, WithoutItsLayoutTheMapStillKeepsTheProgress) {
    // With only the test's own folder to search, the layout file is not found. The progress must
    // still be worked out, 3 wins giving level 4, and be stored.
    FileUtils::instance().setSearchPaths({assets.path()});
    passLevels(1, 3);
    test::LogCapture logs;
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(map->panel, nullptr);
    EXPECT_EQ(map->latestLevel, 4);
    EXPECT_EQ(storedLatest(), 4);
    EXPECT_GE(logs.count("NewUI_1.json"), 1u);
}

TEST_F(LevelMapTest, TheMapItsPopupAndItsBarDialogFindAllTheirArt) {
    // Frames loaded by earlier tests would hide a missing one, so the cache is emptied before the
    // strict mode is switched on.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    SpriteFrameCache::getInstance()->setStrict(true);
    TextureCache::getInstance()->setStrict(true);
    passLevels(1, 19);
    test::LogCapture logs;
    ASSERT_NE(openMap(), nullptr);
    tap(barButton(19));
    // The bar dialog holds the screen, so it has to be closed and gone before the touch on level
    // 19 can reach its button.
    tap(itemShowing(buyDialog(), "close00.png"));
    host.advance(0.5);
    tap(openButton(19));
    host.advance(1.5);
    SpriteFrameCache::getInstance()->setStrict(false);
    TextureCache::getInstance()->setStrict(false);
    EXPECT_NE(MyPopUp::shareMyPopUp()->getParent(), nullptr);
    for (const std::string& line : logs.lines()) EXPECT_EQ(line.find("error: missing"), std::string::npos) << line;
}

}  // namespace
