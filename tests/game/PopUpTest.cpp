// The pre-level popup: what it shows for a level, its boosters, and its play and
// close buttons, through real touches on the map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HardLevels.h"
#include "MyBuyPropLayer.h"
#include "MainGame.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "support/MapFixture.h"

using namespace engine;

namespace {

// The popup is one shared object that outlives each showing. A test that shows it several times
// therefore takes it off the map before the next round, and asks for its parent to learn whether
// it is up.
class PopUpTest : public test::MapTest {
protected:
    // The map with `level` open (and in view), its popup shown after a touch and slid in.
    MyPopUp* show(int level, const std::string& goals = "0, 12, 0, 0, 0") {
        // The goals go in as raw text, five numbers for the kinds 0 to 4. Level 5 with the default
        // goals gives "MyLevel5": [5, 20, 0, 12, 0, 0, 0, 1, 0], so a goals string with more or
        // fewer numbers would shift the two values behind it.
        writeText("tollgate.json", "{\"MyLevel" + std::to_string(level) + "\": [" + std::to_string(level) +
                                       ", 20, " + goals + ", 1, 0]}");
        // Stored before the map is opened, so that the map comes up with this level already the
        // latest one and its button can be tapped.
        PlayerState::writeInt("MyLevelLatestNum", level);
        if (!openMap()) return nullptr;
        tap(openButton(level));
        // The slide in takes up to a second; positions and touches are tested once it has come to
        // rest.
        host.advance(1.0);
        // The shared popup exists even when it isn't shown, so only its parent tells whether the
        // tap brought it up. Callers stop on the nullptr with ASSERT_NE.
        return popup()->getParent() == map ? popup() : nullptr;
    }
    static MyPopUp* popup() { return MyPopUp::shareMyPopUp(); }
    static Node* background() { return popup()->getChildByTag(MyPopUp::kBackgroundTag); }
    // A direct child sprite of the background showing `frame`, or a menu item below it.
    static std::vector<Sprite*> spritesOf(const std::string& prefix) {
        std::vector<Sprite*> out;
        // Searching backwards from position 0 can match at the start of the name only, which makes
        // this a prefix test: "smallMySp" finds the icons of all goal kinds in the order they were
        // added. Menus fail the cast and are passed over.
        for (Node* n : background()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getDisplayName().rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
    // Looks two levels down, through each menu on the background to its items, and returns the
    // first whose normal image shows exactly this frame. The cast of the normal image is
    // unchecked, so it counts on these items having a sprite there.
    static MenuItemSprite* itemShowing(const std::string& frame) {
        for (Node* n : background()->getChildren())
            if (dynamic_cast<Menu*>(n))
                for (Node* i : n->getChildren())
                    if (auto* item = dynamic_cast<MenuItemSprite*>(i);
                        item && static_cast<Sprite*>(item->getNormalImage())->getDisplayName() == frame)
                        return item;
        return nullptr;
    }
    // Takes nullptr, so a failed itemShowing can be passed straight in.
    static Menu* menuOf(MenuItem* item) { return item ? dynamic_cast<Menu*>(item->getParent()) : nullptr; }
    // The badge on a booster item: the count badge's number, "buy" for the buy badge.
    static std::string badgeOf(MenuItemSprite* item) {
        // The item must not be null here, so tests check it first. The number is read from the
        // first child of the count badge; an item with neither badge gives an empty string.
        for (Node* n : item->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(n);
            if (!s) continue;
            if (s->getDisplayName() == "buyPropMenu1.png") return "buy";
            if (s->getDisplayName() == "PropNum.png" && !s->getChildren().empty())
                return static_cast<LabelAtlas*>(s->getChildren()[0])->getString();
        }
        return "";
    }
};

TEST_F(PopUpTest, ShowsTheLevelAndItsGoalKindsWithTheirCountsCentredInARow) {
    struct Case {
        const char* goals;
        std::vector<int> kinds;
        std::vector<int> counts;
    };
    // Goals of zero get no icon, and the others close up: "7, 0, 0, 5, 0" shows kinds 0 and 3 side
    // by side with no gap between them.
    const Case cases[] = {
        {"0, 12, 0, 0, 0", {1}, {12}},
        {"7, 0, 0, 5, 0", {0, 3}, {7, 5}},
        {"0, 9, 9, 9, 0", {1, 2, 3}, {9, 9, 9}},
        {"3, 4, 5, 6, 7", {0, 1, 2, 3, 4}, {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goals);
        clearStore();
        ASSERT_NE(show(5, c.goals), nullptr);
        const Size bg = background()->getContentSize();
        EXPECT_EQ(static_cast<LabelAtlas*>(background()->getChildByTag(MyPopUp::kLevelNumberTag))->getString(), "5");
        const std::vector<Sprite*> icons = spritesOf("smallMySp");
        ASSERT_EQ(icons.size(), c.kinds.size());
        // The row is centred whatever its length. Two icons stand at 0.425 and 0.575 of the
        // background's width, three at 0.35, 0.5 and 0.65.
        const float step = bg.width * 0.15f;
        const float first = bg.width * 0.5f - (static_cast<float>(c.kinds.size()) - 1) * step / 2;
        for (size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i]->getDisplayName(), "smallMySp" + std::to_string(c.kinds[i]) + ".png");
            EXPECT_FLOAT_EQ(icons[i]->getPositionX(), first + static_cast<float>(i) * step);
            EXPECT_FLOAT_EQ(icons[i]->getPositionY(), bg.height * 0.55f);
            // Its count under it.
            auto* count = dynamic_cast<LabelAtlas*>(background()->getChildByTag(MyPopUp::kGoalCountTag + c.kinds[i]));
            // The count's tag follows the goal's kind and not its place in the row: in the second
            // case the second icon's count has kGoalCountTag + 3.
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->getString(), std::to_string(c.counts[i]));
            EXPECT_FLOAT_EQ(count->getPositionX(), icons[i]->getPositionX());
            EXPECT_LT(count->getPositionY(), icons[i]->getPositionY());
        }
        // Takes the shared popup off the map so that the next case shows it from the start.
        popup()->removePopUpLayerFromParent();
    }
}

TEST_F(PopUpTest, AHardLevelSaysSoBetweenItsStarsAndItsGoals) {
    std::string tmx = test::mapText(std::vector<std::string>(5, "....."));
    // Finds the ">" that ends the <map> tag itself, past any XML header, and puts the property
    // right behind it as the map's first child element. Inserted elsewhere it would belong to
    // another element or break the file.
    tmx.insert(tmx.find('>', tmx.find("<map")) + 1,
               "\n <properties>\n  <property name=\"hard\" type=\"bool\" value=\"true\"/>\n </properties>");
    writeText("map2.tmx", tmx);
    writeText("map3.tmx", test::mapText(std::vector<std::string>(5, ".....")));
    // Comes after both maps are written and before the first popup asks about them. The call at
    // the end of the test does the same for whatever runs next, since these two maps belong to
    // this test.
    HardLevels::forget();
    ASSERT_NE(show(2), nullptr);
    const std::vector<Sprite*> hard = spritesOf("hardLevel.png");
    ASSERT_EQ(hard.size(), 1u);
    const float stars = spritesOf("star_0.png").at(0)->getPositionY();
    const float goals = spritesOf("smallMySp1.png").at(0)->getPositionY();
    // Y grows upwards, so below the stars is a smaller value and above the goals a larger one.
    EXPECT_LT(hard[0]->getPositionY(), stars);
    EXPECT_GT(hard[0]->getPositionY(), goals);
    popup()->removePopUpLayerFromParent();
    // Level 3's map differs from level 2's just in lacking the property. As the popup object is
    // shared, this also shows that the mark doesn't stay on from the showing before.
    ASSERT_NE(show(3), nullptr);
    EXPECT_TRUE(spritesOf("hardLevel.png").empty());
    HardLevels::forget();
}

TEST_F(PopUpTest, TheStarStripShowsTheBestStarProgress) {
    struct Case {
        float stored;  // -1: never finished
        float shown;
    };
    // A level never finished and one finished with no progress have to look the same, an empty
    // strip. 66 stands for a value between the ends, shown without rounding to a whole star.
    for (Case c : {Case{-1.f, 0.f}, Case{0.f, 0.f}, Case{66.f, 66.f}, Case{100.f, 100.f}}) {
        clearStore();
        if (c.stored >= 0) passLevels(3, 3, c.stored);
        // Levels 1 and 2 are passed in each case, so level 3 can be opened even where it has no
        // result of its own.
        passLevels(1, 2);
        PlayerState::writeInt("MyLevelLatestNum", 3);
        ASSERT_NE(show(3), nullptr);
        ProgressTimer* stars = nullptr;
        for (Node* n : background()->getChildren())
            if (auto* p = dynamic_cast<ProgressTimer*>(n)) stars = p;
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->getSprite()->getDisplayName(), "star_1.png");
        EXPECT_EQ(stars->getMidpoint(), Vec2(0, 0.5f)) << "it fills from the left";
        EXPECT_EQ(stars->getPercentage(), c.shown) << c.stored;
        popup()->removePopUpLayerFromParent();
    }
}

TEST_F(PopUpTest, BoostersShowTheirCountsAndEveryOneTakesATouch) {
    struct Case {
        const char* what;
        int stored;  // -1: never stored
        std::string badge;
        bool touchable;
        int after;
    };
    // With nothing stored the popup shows 1, and 1 is also what the store holds afterwards: the
    // starting count is written down and not just displayed. A stored 0 stays 0 and turns the
    // badge into the buy badge, so "none" and "not yet stored" are told apart.
    const Case cases[] = {
        {"fresh installation", -1, "1", true, 1},
        {"two left", 2, "2", true, 2},
        {"none left", 0, "buy", true, 0},
    };
    const struct {
        const char* image;
        const char* key;
    } boosters[] = {{"prop5.png", "prop5KeyName"}, {"prop1.png", "prop1KeyName"}, {"prop2.png", "prop2KeyName"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearStore();
        for (const auto& b : boosters)
            if (c.stored >= 0) PlayerState::writeInt(b.key, c.stored);
        ASSERT_NE(show(1), nullptr);
        float lastX = 0;
        for (const auto& b : boosters) {
            MenuItemSprite* item = itemShowing(b.image);
            ASSERT_NE(item, nullptr) << b.image;
            EXPECT_EQ(badgeOf(item), c.badge) << b.image;
            // A booster at zero stays enabled as well, because its tap is what opens the purchase.
            EXPECT_EQ(menuOf(item)->isEnabled(), c.touchable) << b.image;
            // The default of -10 can't be a real count, so a key that was not written shows up as
            // -10 and isn't mistaken for a zero.
            EXPECT_EQ(PlayerState::readInt(b.key, -10), c.after) << b.image;
            // Each booster has a menu of its own, and it is the menu that is placed in the row; so
            // the menus' positions are compared.
            EXPECT_GT(menuOf(item)->getPositionX(), lastX) << "prop 5, prop 1, prop 2 from the left";
            lastX = menuOf(item)->getPositionX();
        }
        EXPECT_EQ(PlayerState::readInt("prop3KeyName", -10), -10) << "only the three offered props";
        popup()->removePopUpLayerFromParent();
    }
}

// A booster in hand answers its tap with what it is, what it does and how many
// there are, for a moment; nothing is bought and it stays touchable.
TEST_F(PopUpTest, ABoosterInHandTappedSaysWhatItDoesForAMoment) {
    // Only the shovel is given a count. The other two keys are left unset and start at 1, which is
    // why their sentences end in "You have 1."
    PlayerState::writeInt("prop1KeyName", 2);
    ASSERT_NE(show(1), nullptr);
    const struct {
        const char* image;
        std::string words;
    } cases[] = {{"prop5.png", "Five moves: adds five moves. You have 1."},
                 {"prop1.png", "Shovel: clears the piece you tap. You have 2."},
                 {"prop2.png", "Wind: clears a whole row. You have 1."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        MenuItemSprite* item = itemShowing(c.image);
        tap(item->getNormalImage());
        // No time is let pass between the taps, so the tip of the booster before may still be up.
        // What is found under the tag must already carry the new booster's words.
        Node* tip = background()->getChildByTag(MyPopUp::kTipTag);
        ASSERT_NE(tip, nullptr) << "the tap is answered";
        ASSERT_FALSE(tip->getChildren().empty());
        auto* label = dynamic_cast<Label*>(tip->getChildren()[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.words);
        EXPECT_TRUE(item->isEnabled());
        bool panel = false;
        // A purchase panel would be a direct child of the popup, so looking through its children
        // is enough.
        for (Node* n : popup()->getChildren()) panel |= dynamic_cast<MyBuyPropLayer*>(n) != nullptr;
        EXPECT_FALSE(panel) << "nothing to buy: no purchase panel";
    }
    host.advance(3.0);
    EXPECT_EQ(background()->getChildByTag(MyPopUp::kTipTag), nullptr) << "the tip goes by itself";
}

TEST_F(PopUpTest, PlayStartsTheLevelWithAHeartAndOtherwiseTheLevelWaits) {
    struct Case {
        int hearts;
        bool plays;
    };
    for (Case c : {Case{1, true}, Case{5, true}, Case{0, false}}) {
        clearStore();
        storeHearts(c.hearts);
        ASSERT_NE(show(2), nullptr);
        // Set by hand so that the play button is tested without leaning on what the tap on the map
        // stored.
        MyLevelNum = 2;
        tap(itemShowing("play00.png")->getNormalImage());
        // The popup must be gone as soon as the tap is done, while the new scene is looked for
        // after one more step, when the change of scene has taken place.
        EXPECT_EQ(popup()->getParent() == nullptr, c.plays) << c.hearts;
        host.step();
        // The running scene's first child tells where the player is: a MainGame once the level has
        // started, the map while it waits. The cast gives nullptr for the map.
        auto* game = dynamic_cast<MainGame*>(Director::getInstance()->getRunningScene()->getChildren()[0]);
        EXPECT_EQ(game != nullptr, c.plays) << c.hearts;
        // Holds for both outcomes: starting a level from here leaves the stored hearts as they
        // were, so with 5 hearts 5 are still stored after the step.
        EXPECT_EQ(PlayerState::readInt("heartNumName"), c.hearts) << "the popup takes no heart";
        if (c.plays) {
            EXPECT_EQ(MyLevelNum, 2);
            EXPECT_EQ(popup()->getChildrenCount(), 0u);
        } else {
            EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildren()[0], map);
        }
    }
}

TEST_F(PopUpTest, ItSlidesInFromTheLeftAndCloseSlidesItOutAndTakesItAway) {
    // Doesn't go through show(), which lets the slide run to its end; here the place the
    // background starts from has to be seen first.
    writeText("tollgate.json", R"({"MyLevel1": [1, 20, 0, 12, 0, 0, 0, 1, 0]})");
    ASSERT_NE(openMap(), nullptr);
    const Size v = Director::getInstance()->getVisibleSize();
    tap(openButton(1));
    ASSERT_NE(background(), nullptr);
    EXPECT_EQ(background()->getPosition(), Vec2(-v.width * 0.5f, v.height * 0.5f));
    host.advance(1.0);
    EXPECT_EQ(background()->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
    // The scale is worked out from the art's own width, so the background takes 0.7 of the visible
    // width whatever size the picture has.
    EXPECT_FLOAT_EQ(background()->getContentSize().width * background()->getScale(), v.width * 0.7f);

    MenuItemSprite* close = itemShowing("close00.png");
    ASSERT_NE(close, nullptr);
    tap(close->getNormalImage());
    // Half way through the slide the background still exists and is left of the centre, so it
    // leaves on the side it came from. The 0.55 after it brings the total to 1.05 seconds, just
    // past the full second.
    host.advance(0.5);
    ASSERT_NE(background(), nullptr);
    EXPECT_LT(background()->getPositionX(), v.width * 0.5f);
    host.advance(0.55);
    EXPECT_EQ(popup()->getParent(), nullptr);
    EXPECT_EQ(popup()->getChildrenCount(), 0u);
    // The map takes touches again.
    tap(openButton(1));
    EXPECT_EQ(popup()->getParent(), map);
}

TEST_F(PopUpTest, WhileShownItSwallowsEveryTouchBelowIt) {
    // Six open levels give the search below enough buttons to choose from.
    passLevels(1, 5);
    PlayerState::writeInt("MyLevelLatestNum", 6);
    ASSERT_NE(show(6), nullptr);
    const Rect bg = sceneBox(background());
    ui::Widget* below = nullptr;
    // The button must lie clear of the popup's background and inside the map's window. Otherwise
    // the tap could fail to reach it for another reason, and the test would pass without the popup
    // swallowing anything.
    for (int level = 1; level <= 6 && !below; ++level)
        if (!sceneBox(openButton(level)).intersectsRect(bg) && inside(mapWindow(), sceneBox(openButton(level))))
            below = openButton(level);
    ASSERT_NE(below, nullptr) << "an open level outside the popup's background";
    // 77 is none of the levels in play, so a touch that got through to a level button would show
    // as a changed number.
    MyLevelNum = 77;
    tap(below);
    EXPECT_EQ(MyLevelNum, 77);
    EXPECT_EQ(popup()->getParent(), map);
}

TEST_F(PopUpTest, EachShowingIsBuiltAfreshFromTheStoredCounts) {
    ASSERT_NE(show(1), nullptr);
    EXPECT_EQ(badgeOf(itemShowing("prop1.png")), "1");
    tap(itemShowing("close00.png")->getNormalImage());
    host.advance(1.1);
    ASSERT_EQ(popup()->getParent(), nullptr);
    // Changed while the popup is away. A popup that kept its old items would still show the 1 from
    // the first showing, and a background left behind would make two children.
    PlayerState::writeInt("prop1KeyName", 0);
    tap(openButton(1));
    host.advance(1.0);
    EXPECT_EQ(popup()->getChildrenCount(), 1u) << "one background";
    EXPECT_EQ(badgeOf(itemShowing("prop1.png")), "buy");
}

}  // namespace
