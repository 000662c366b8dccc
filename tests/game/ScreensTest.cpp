// What every screen owes a player, with the generated art: a modal dialog dims
// what is behind it and only the front one offers a close button; counts stand
// on their slots clear of their icons and buttons, however long they grow;
// prices stand on their buttons' plates; the diamond page's wait says what it
// waits for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainGame.h"
#include "MenuHelpers.h"
#include "MyBuyPropLayer.h"
#include "MyLevelDone.h"
#include "MyLifeCornDiamond.h"
#include "MyOptions.h"
#include "MyPopUp.h"
#include "MyScore.h"
#include "MyStoreLayer.h"
#include "MyTileMap.h"
#include "MyWaitting.h"
#include "PlayerState.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "support/StoreFixture.h"

using namespace engine;

namespace {

// Opens dialogs, store pages and levels the way a player would, mostly by pressing their buttons,
// then looks through the node tree for what is visible and where it stands. Nodes under different
// parents are compared by their boxes in world coordinates, which this function works out from the
// content size and the full transform, so scaling and placing by parents count. The fixture finds
// close buttons, prices and dimming layers, and each test sets the stored hearts, coins or props
// first, because they decide which dialog a press leads to.
Rect worldBox(const Node* n) {
    const Size s = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// A node's own flag stays set when a parent is hidden, so every ancestor up to the root is asked
// as well.
bool visibleInTree(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Each edge may stick out by the slack, half a point by default, so rounding in the transforms
// does not fail a check.
bool within(const Rect& inner, const Rect& outer, float slack = 0.5f) {
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

class ScreensTest : public test::StoreTestBase {
protected:
    // The options layer is one shared object that outlives a test, so its children and its place
    // in a scene would carry over into the next one. It is emptied and detached before the base
    // fixture takes its own things down.
    void TearDown() override {
        MyOptions* o = MyOptions::sharedMyOptions();
        o->removeAllChildrenWithCleanup(true);
        if (o->getParent()) o->removeFromParentAndCleanup(true);
        StoreTestBase::TearDown();
    }
    // The close buttons a player sees on the running scene.
    static std::vector<Node*> visibleCloseButtons() {
        // The buttons are known by the picture they show, whichever dialog made them. Hidden ones
        // are left out, so a dialog that hides its close button behind another counts as having
        // none.
        std::vector<Node*> found;
        Director::getInstance()->getRunningScene()->walkInDrawOrder(
            [&](Node* n) {
                auto* item = dynamic_cast<MenuItemSprite*>(n);
                auto* image = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
                if (image && image->getDisplayName() == "close00.png" && visibleInTree(n)) found.push_back(n);
            },
            true);
        return found;
    }
    // The walk starts at the node itself, so a node counts as below itself.
    static bool isBelow(const Node* n, const Node* ancestor) {
        for (; n; n = n->getParent())
            if (n == ancestor) return true;
        return false;
    }
    // The buy button of a dialog (its normal image shows `frame`) and the price on it.
    static std::pair<MenuItemSprite*, LabelAtlas*> buyButtonAndPrice(Node* root, const char* frame) {
        // Both searches keep the last match and leave null when there is none, so callers must
        // assert the pair before using it. The price is found by the picture its digits come from,
        // anywhere under the root and not only under the button, so each dialog is searched on its
        // own.
        MenuItemSprite* button = nullptr;
        for (Node* n : nodesBelow(root, [frame](Node* n) {
                 auto* item = dynamic_cast<MenuItemSprite*>(n);
                 auto* image = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
                 return image && image->getDisplayName() == frame;
             }))
            button = static_cast<MenuItemSprite*>(n);
        LabelAtlas* price = nullptr;
        for (Node* n : nodesBelow(root, [](Node* n) {
                 auto* l = dynamic_cast<LabelAtlas*>(n);
                 return l && l->getCharMapFile() == "HerCorDiaNum.png";
             }))
            price = static_cast<LabelAtlas*>(n);
        return {button, price};
    }
    static void expectDimmed(const LayerColor* layer, const char* what) {
        // A fatal assertion leaves only this helper, not the test that called it, so the checks
        // after the call still run.
        ASSERT_NE(layer, nullptr) << what;
        EXPECT_EQ(layer->getColor(), MenuHelpers::kDimColor) << what;
        EXPECT_EQ(layer->getOpacity(), MenuHelpers::kDimOpacity) << what;
        const Size v = Director::getInstance()->getVisibleSize();
        // The screen is the inner box here and the layer the outer one: a layer larger than the
        // screen passes, one that leaves a strip uncovered does not.
        EXPECT_TRUE(within(Rect(0, 0, v.width, v.height), worldBox(layer), 1.f)) << what << ": the whole screen";
    }
    MyPopUp* openPopup(int level = 1) {
        // Level 1 is the only level this file describes. The map must already be open, and the
        // level number has to be set before the goal is built from it. The 1.2 seconds then let
        // the popup settle before anything is pressed.
        writeText("tollgate.json", "{\"MyLevel1\": [1, 20, 0, 12, 0, 0, 0, 1, 0]}");
        MyLevelNum = level;
        map->initMyLevelGoal();
        host.advance(1.2);
        return MyPopUp::shareMyPopUp();
    }
};

TEST_F(ScreensTest, OnlyTheFrontDialogShowsACloseButton) {
    // With no hearts the popup's play button leads to the store's heart page, and with none of
    // prop 1 its button leads to the panel that sells it. Both are needed to stack dialogs over
    // the popup.
    storeHearts(0);
    PlayerState::writeInt("prop1KeyName", 0);
    ASSERT_NE(openMap(), nullptr);
    MyPopUp* popup = openPopup();
    // Exactly one button is asserted before the first is taken, which both proves the rule and
    // keeps the indexing within bounds. The same pair of checks follows every change of the front
    // dialog.
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], popup));

    // The prop panel over the popup: its own close only, the popup's back once it goes.
    press(itemBelow(popup, MyPopUp::kProp1Tag));
    MyBuyPropLayer* panel = nullptr;
    for (Node* n : popup->getChildren())
        if (auto* p = dynamic_cast<MyBuyPropLayer*>(n)) panel = p;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], panel));
    press(visibleCloseButtons()[0]);
    host.advance(1.2);
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], popup));

    // The store's heart page over the popup (no hearts to play), then its diamond
    // page over the heart page (too few diamonds for a heart).
    PlayerState::writeInt("diamondNumName", 3);
    press(nodesBelow(popup, [](Node* n) {
              auto* item = dynamic_cast<MenuItemSprite*>(n);
              auto* image = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
              return image && image->getDisplayName() == "play00.png";
          }).front());
    ASSERT_NE(page(MyStoreLayer::kHeartPageTag), nullptr);
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], page(MyStoreLayer::kHeartPageTag)));
    // A heart costs 12 diamonds on this page and only 3 are stored, so the press opens the diamond
    // page instead of buying.
    press(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    ASSERT_NE(page(MyStoreLayer::kDiamondPageTag), nullptr);
    // The diamond page waits for its prices first, so the time advanced is that whole wait and a
    // little more for the page to come in.
    host.advance(MyStoreLayer::kPriceWaitSeconds + 1.2);
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], page(MyStoreLayer::kDiamondPageTag)));

    // Closing the store gives the popup its close button back.
    press(visibleCloseButtons()[0]);
    host.advance(0.6);
    // One close takes the whole store away, not just the diamond page. The store object itself
    // remains and is only without a parent.
    EXPECT_EQ(store()->getParent(), nullptr);
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], popup));

    // A purchase's thanks leave only their OK, until it is pressed.
    popup->removePopUpLayerFromParent();
    storeHearts(2);
    PlayerState::writeInt("diamondNumName", 30);
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    press(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    answer(store(), true);
    Node* thanks = successDialogOn(store());
    ASSERT_NE(thanks, nullptr);
    EXPECT_TRUE(visibleCloseButtons().empty());
    // The thanks dialog's first menu item is its OK; pressing it must bring the heart page's close
    // button back.
    press(nodesBelow(thanks, [](Node* n) { return dynamic_cast<MenuItem*>(n) != nullptr; }).front());
    ASSERT_EQ(visibleCloseButtons().size(), 1u);
    EXPECT_TRUE(isBelow(visibleCloseButtons()[0], page(MyStoreLayer::kHeartPageTag)));
}

TEST_F(ScreensTest, ModalOverlaysDimWhatIsBehindThem) {
    storeHearts(5);
    PlayerState::writeInt("prop1KeyName", 0);
    ASSERT_NE(openMap(), nullptr);
    MyPopUp* popup = openPopup();
    expectDimmed(popup, "the pre-level popup");
    press(itemBelow(popup, MyPopUp::kProp1Tag));
    // The popup and the store are themselves the dimming layers, but the prop panel holds its
    // cover as a child, so the search goes one level deeper.
    for (Node* n : popup->getChildren())
        if (auto* panel = dynamic_cast<MyBuyPropLayer*>(n))
            for (Node* c : panel->getChildren())
                if (auto* cover = dynamic_cast<LayerColor*>(c)) expectDimmed(cover, "the prop panel");
    popup->removePopUpLayerFromParent();
    press(walletItem(MyLifeCornDiamond::kCornAddTag));
    ASSERT_NE(page(MyStoreLayer::kCornPageTag), nullptr);
    expectDimmed(store(), "the store");
    store()->removeStore();

    // The level bar's dialog dims the map; the options overlay too.
    passLevels(1, 19);
    ASSERT_NE(openMap(), nullptr);
    const std::vector<Node*> gates = nodesBelow(map, [](Node* n) {
        auto* w = dynamic_cast<ui::Widget*>(n);
        return w && w->getName() == "Button_1" && w->isTouchEnabled() && w->getParent() &&
               w->getParent()->getTag() == 19 * MyLevel::kLevelBarTagFactor;
    });
    ASSERT_EQ(gates.size(), 1u);
    press(gates[0]);
    const Sprite* dialog = spriteBelow(map, "gmgkbg.png");
    ASSERT_NE(dialog, nullptr);
    const LayerColor* behind = nullptr;
    // The layer hangs on the dialog's picture with a negative order, which draws it behind that
    // picture. Its parent is smaller than the screen, so only its world box can tell whether it
    // covers everything.
    for (Node* c : dialog->getChildren())
        if (auto* l = dynamic_cast<LayerColor*>(c); l && l->getLocalZOrder() < 0) behind = l;
    expectDimmed(behind, "the level bar's dialog");
    expectDimmed(MyOptions::sharedMyOptions(), "the options");

    // A result dialog dims the level.
    MainGame* game = playLevel();
    ASSERT_NE(game, nullptr);
    // With no moves left, judging the level directly brings up the out-of-moves dialog without a
    // play.
    MovesNum = 0;
    game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    expectDimmed(MyLevelDone::sharedMyLevelDone(), "the out-of-moves dialog");
}

// The countdown beside the heart, and coins and diamonds from their places on
// their slots to short of their plus buttons, also once a count has grown.
TEST_F(ScreensTest, WalletCountsKeepClearOfTheHeartAndThePlusButtons) {
    // Everything is stored before the map opens, so the first round below measures the labels as
    // the wallet itself made them.
    storeHearts(3);
    PlayerState::writeInt("minitStrKey", 29);
    PlayerState::writeInt("second1StrKey", 5);
    PlayerState::writeInt("second2StrKey", 9);
    PlayerState::writeInt("cornNumName", 123456);
    PlayerState::writeInt("diamondNumName", 98765);
    ASSERT_NE(openMap(), nullptr);
    Sprite* bar = wallet()->getBar();
    ASSERT_NE(bar, nullptr);
    Node* hearts = bar->getChildByTag(MyLifeCornDiamond::kHeartLabelTag);
    Node* countDown = bar->getChildByTag(MyLifeCornDiamond::kCountDownTag);
    ASSERT_NE(hearts, nullptr);
    ASSERT_NE(countDown, nullptr);
    EXPECT_FALSE(worldBox(hearts).intersectsRect(worldBox(countDown))) << "the countdown is not over the heart count";
    EXPECT_LT(worldBox(countDown).maxX(), worldBox(walletItem(MyLifeCornDiamond::kHeartAddTag)).minX());

    // This is the bar's own width before any scaling. The places are fractions of it, for example
    // 0.39 for coins, and are turned into world coordinates only when compared.
    const float bw = bar->getContentSize().width;
    struct Count {
        Node* label;
        int icon, plus;
        float from;  // its place on the bar, a fraction of the width
    };
    const Count counts[] = {{cornLable, MyLifeCornDiamond::kCornItemTag, MyLifeCornDiamond::kCornAddTag, 0.39f},
                            {diamondLable, MyLifeCornDiamond::kDiamondItemTag, MyLifeCornDiamond::kDiamondAddTag, 0.71f}};
    // The first round measures the stored six and five digits, the second eight and seven. A count
    // must keep its left edge in both, so a longer one has to fit into the same room before the
    // plus button.
    for (int grown = 0; grown < 2; ++grown) {
        if (grown) {
            cornLable->setString("12345678");  // the store and the dialogs set these directly
            diamondLable->setString("1234567");
            // A frame has to pass after the new text is set, so that whatever fits the labels to
            // their slots has run before they are measured.
            host.step();
        }
        for (const Count& c : counts) {
            // Names the count in any failure below, as the same lines run four times. The labels
            // are held as plain nodes, hence the cast.
            SCOPED_TRACE(std::string(dynamic_cast<LabelAtlas*>(c.label)->getString()));
            const Rect box = worldBox(c.label);
            EXPECT_NEAR(box.minX(), bar->convertToWorldSpace(Vec2(bw * c.from, 0)).x, 0.5f) << "it starts at its place";
            EXPECT_LE(box.maxX(), worldBox(walletItem(c.plus)).minX()) << "short of its plus button";
            EXPECT_GE(box.minX(), worldBox(walletItem(c.icon)).minX() + 30) << "clear of its icon";
        }
    }
}

// "110 / 120" in every slot of a five-goal level: each number on its side of
// its slash, each slot clear of the next, and a two-digit move count inside
// its circle.
TEST_F(ScreensTest, GoalSlotsAndTheMovesCountStayApartPastOneHundred) {
    // All five goals have three digits, which makes the slots as crowded as they get here, and 45
    // is the two-digit move count checked at the end. The collected counts below range from one
    // digit to three.
    MainGame* game = playLevel("[1, 45, 150, 120, 135, 110, 105, 1, 0]");
    ASSERT_NE(game, nullptr);
    MyScore* score = game->board->myScore;
    ASSERT_NE(score, nullptr);
    score->displayMyScore0(123);
    score->displayMyScore1(120);
    score->displayMyScore2(9);
    score->displayMyScore3(140);
    score->displayMyScore4(100);
    // This name hides the fixture's host for the rest of the test, so no frames can be advanced
    // from here on without renaming it.
    Sprite* host = game->topBackground;
    std::vector<std::pair<Rect, Rect>> slots;  // goal, collected
    for (int k = 0; k < 5; ++k) {
        Node* icon = host->getChildByTag(MyScore::kSlotIconTag + k);
        ASSERT_NE(icon, nullptr);
        const Node *goal = nullptr, *slash = nullptr;
        for (Node* n : icon->getChildren()) {
            if (auto* s = dynamic_cast<Sprite*>(n); s && s->getDisplayName() == "slash.png") slash = s;
            // Only the collected number has a tag to ask for, so the goal is whichever digit label
            // in the slot is not that one.
            if (dynamic_cast<LabelAtlas*>(n) && n->getTag() != MyScore::kCollectedTag + k) goal = n;
        }
        const Node* collected = icon->getChildByTag(MyScore::kCollectedTag + k);
        // All three are needed before any box is measured; a missing slash or number ends the test
        // here instead of being read through null.
        ASSERT_TRUE(goal && slash && collected);
        EXPECT_LE(worldBox(goal).maxX(), worldBox(slash).minX()) << "slot " << k;
        EXPECT_GE(worldBox(collected).minX(), worldBox(slash).maxX()) << "slot " << k;
        slots.emplace_back(worldBox(goal), worldBox(collected));
    }
    // Each slot's collected number is compared with the next slot's goal, with more than 4 points
    // between them. Writing the bound as k + 1 stops before the last slot, which has no neighbour.
    for (size_t k = 0; k + 1 < slots.size(); ++k)
        EXPECT_LT(slots[k].second.maxX() + 4, slots[k + 1].first.minX()) << "slots " << k << " and " << k + 1;
    EXPECT_LE(slots.back().second.maxX(), game->getContentSize().width) << "the last slot stays on the screen";

    Node* panel = host->getChildByTag(MyScore::kMovesPanelTag);
    ASSERT_NE(panel, nullptr);
    Node* moves = panel->getChildByTag(MyScore::kMovesLabelTag);
    ASSERT_NE(moves, nullptr);
    // The circle at the plaque's left end: 26 points round (36, 28) of the 360 x 56 plaque.
    const Rect circle = panel->getNodeToWorldTransform().applyToRect(Rect(10, 2, 52, 52));
    EXPECT_TRUE(within(worldBox(moves), circle, 1.f)) << "45 fits its circle";
}

// A price stands on its buy button's plate: inside the button's picture.
TEST_F(ScreensTest, PricesStandOnTheirButtons) {
    storeHearts(2);
    // With none of prop 4 in stock, pressing it in the level opens the panel that sells it.
    PlayerState::writeInt("prop4KeyName", 0);
    MainGame* game = playLevel();
    ASSERT_NE(game, nullptr);
    press(itemBelow(game->bottomBackground, MainGame::propMenuTag(4) + 2));
    MyBuyPropLayer* panel = nullptr;
    for (Node* n : game->getChildren())
        if (auto* p = dynamic_cast<MyBuyPropLayer*>(n)) panel = p;
    ASSERT_NE(panel, nullptr);
    auto [button, price] = buyButtonAndPrice(panel, "propUseCornBuy0.png");
    ASSERT_TRUE(button && price);
    EXPECT_EQ(price->getString(), "600");
    // The price is held against the button's picture and not the menu item, since the picture is
    // the plate a player sees.
    EXPECT_TRUE(within(worldBox(price), worldBox(button->getNormalImage()))) << "the prop panel";

    // Button and price still point into the panel removed here, so they must not be read until the
    // next search fills them again.
    panel->removeFromParentAndCleanup(true);
    MovesNum = 0;
    game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    std::tie(button, price) = buyButtonAndPrice(MyLevelDone::sharedMyLevelDone(), "propUseCornBuy0.png");
    ASSERT_TRUE(button && price);
    EXPECT_TRUE(within(worldBox(price), worldBox(button->getNormalImage()))) << "the out-of-moves dialog";

    // The heart page belongs to the map's wallet, so the level is left for the map first. Its buy
    // button shows a different picture from the two before.
    ASSERT_NE(openMap(), nullptr);
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    std::tie(button, price) = buyButtonAndPrice(page(MyStoreLayer::kHeartPageTag), "buyHeaPri00.png");
    ASSERT_TRUE(button && price);
    EXPECT_EQ(price->getString(), "12");
    EXPECT_TRUE(within(worldBox(price), worldBox(button->getNormalImage()))) << "the heart page";
}

TEST_F(ScreensTest, TheDiamondPagesWaitSaysWhatItWaitsFor) {
    ASSERT_NE(openMap(), nullptr);
    press(walletItem(MyLifeCornDiamond::kDiamondAddTag));
    auto* sign = dynamic_cast<MyWaitting*>(store()->getChildByTag(MyStoreLayer::kWaitingTag));
    ASSERT_NE(sign, nullptr);
    const Label* words = nullptr;
    // The words are picked by type among the sign's direct children, so a second label there would
    // change which one is read.
    for (Node* n : sign->getChildren())
        if (auto* l = dynamic_cast<Label*>(n)) words = l;
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(visibleInTree(words));
    EXPECT_EQ(words->getString(), "Getting the prices...");
    host.advance(MyStoreLayer::kPriceWaitSeconds + 1.2);
    // The label is read again after the wait, so the sign has to be hidden and kept, not
    // destroyed. Asking the whole tree covers hiding the sign as well as the label.
    EXPECT_FALSE(visibleInTree(words)) << "gone with the sign when the page is in";
}

}  // namespace
