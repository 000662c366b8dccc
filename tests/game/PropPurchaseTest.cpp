// The prop purchase panel: three props for coins from the play scene's prop bar
// and from the pre-level popup, through real taps; short coins open the store's
// coin page over it; it holds the screen until it is closed or OK is pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MyPopUp.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"

using namespace engine;

namespace {

struct Prop {
    int k;
    int price;
    int buyTag;  // the play-scene panel's buy item
};
// The rows must stay in the order of k, since a test finds a prop's row with k - 1. The buy tags
// hold for the play scene alone; the popup's panel has its own, 9 to 11.
const Prop kProps[] = {{1, 150, 4}, {2, 300, 5}, {3, 300, 6}, {4, 600, 7}, {5, 600, 8}};

// These must match the keys the game stores under: 4 gives "prop4KeyName", which some tests also
// write out in full.
std::string countKey(int k) { return "prop" + std::to_string(k) + "KeyName"; }
std::string rechargeKey(int k) { return "prop" + std::to_string(k) + "ProgressKey"; }

class PropPurchaseTest : public test::StoreTestBase {
protected:
    Size visible() const { return Director::getInstance()->getVisibleSize(); }
    // A wallet with these coins (the map built once, so that its labels exist) and
    // prop k at `count` with half its recharge left.
    void prepare(int coins, int k, int count) {
        // The hearts let a level be started, and the wallet's values are stored before the map is
        // opened so that its labels start from them. The prop's values follow once the map is up,
        // before a test builds the play scene or the popup.
        storeHearts(5);
        PlayerState::writeInt("cornNumName", coins);
        PlayerState::writeInt("diamondNumName", 100);
        // Ends this helper but not the test that called it, so a test may run on after a map that
        // failed to open.
        ASSERT_NE(openMap(), nullptr);
        PlayerState::writeInt(countKey(k).c_str(), count);
        // Half, so that the 100 after a purchase is a visible change and not a value left from
        // before.
        PlayerState::writeFloat(rechargeKey(k).c_str(), 50.f);
    }
    // A prop's menu and its parts are numbered from one base tag. Offset 1 is the item for a prop
    // in hand, 2 the one for its recharge and 3 the buy badge; the count label at 4 hangs below
    // item 3 and the recharge display at 5 below item 2. Gives nullptr before a level is played or
    // when the menu isn't there.
    MenuItem* bar(int k, int offset) const {
        Node* menu = game ? game->bottomBackground->getChildByTag(MainGame::propMenuTag(k)) : nullptr;
        return menu ? dynamic_cast<MenuItem*>(menu->getChildByTag(MainGame::propMenuTag(k) + offset)) : nullptr;
    }
    static MyBuyPropLayer* panelOn(Node* parent) {
        for (Node* c : parent->getChildren())
            if (auto* p = dynamic_cast<MyBuyPropLayer*>(c)) return p;
        return nullptr;
    }
    // Takes the nullptr of a failed panelOn, so the two can be chained.
    static Node* background(MyBuyPropLayer* panel) {
        return panel ? panel->getChildByTag(MyBuyPropLayer::kBackgroundTag) : nullptr;
    }
    // The number on a picture's badge, "" without one.
    static std::string badgeNumber(Node* picture) {
        Sprite* badge = spriteBelow(picture, "PropNum.png");
        if (!badge || badge->getChildren().empty()) return "";
        auto* label = dynamic_cast<LabelAtlas*>(badge->getChildren()[0]);
        return label ? label->getString() : "";
    }
    static std::string priceOn(MenuItem* buy) {
        // Without a button the loop runs over an empty list, which the range-for keeps alive to
        // its end. The first number label on the button is taken as the price.
        for (Node* c : buy ? buy->getChildren() : std::vector<Node*>())
            if (auto* l = dynamic_cast<LabelAtlas*>(c)) return l->getString();
        return "";
    }
    // Set by a test once it has started a level, and used by bar(). It stays nullptr in tests that
    // remain on the map.
    MainGame* game = nullptr;
};

// ---- the play scene ---------------------------------------------------------------------

TEST_F(PropPurchaseTest, ThreePropsForTheirPriceFromThePropBar) {
    const Size v = visible();
    for (const Prop& p : kProps) {
        SCOPED_TRACE("prop " + std::to_string(p.k));
        // Exactly the price, the smallest wallet that can pay: a check for more coins than the
        // price would fail here, and the wallet has to end at 0.
        prepare(p.price, p.k, 0);
        game = playLevel();
        ASSERT_NE(game, nullptr);
        press(bar(p.k, 3));  // the buy badge of the empty prop
        MyBuyPropLayer* panel = panelOn(game);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 36);
        EXPECT_EQ(panel->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
        Node* bg = background(panel);
        ASSERT_NE(bg, nullptr);
        EXPECT_FLOAT_EQ(sceneBox(bg).size.width, v.width * 0.7f);
        EXPECT_FLOAT_EQ(sceneBox(bg).midX(), v.width * 0.5f);
        // The panel's pictures have a 0 after the prop's number, so prop 4 is shown by
        // "prop40.png".
        Sprite* picture = spriteBelow(bg, "prop" + std::to_string(p.k) + "0.png");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(badgeNumber(picture), "3");
        MenuItem* buy = itemBelow(bg, p.buyTag);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(priceOn(buy), std::to_string(p.price));

        press(buy);
        // The stored coins and the label on the map are checked apart, as a purchase has to update
        // both.
        EXPECT_EQ(stored("cornNumName"), 0);
        EXPECT_EQ(text(cornLable), "0");
        EXPECT_EQ(stored(countKey(p.k).c_str()), 3);
        // The recharge was left at 50, so the purchase fills it up along with the count.
        EXPECT_FLOAT_EQ(PlayerState::readFloat(rechargeKey(p.k).c_str()), 100.f);
        // Once paid for, the button is off, so one panel can't sell the same props twice.
        EXPECT_FALSE(buy->isEnabled());
        Node* dialog = successDialogOn(panel);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), MyBuyPropLayer::kSuccessDialogZ);
        // The bar shows the prop owned again.
        EXPECT_TRUE(bar(p.k, 1)->isEnabled());
        EXPECT_FALSE(bar(p.k, 2)->isEnabled());
        EXPECT_FALSE(bar(p.k, 3)->isEnabled());
        // The count hangs on the buy item even though that item is now disabled, so its visibility
        // has to be checked separately.
        auto* count = dynamic_cast<LabelAtlas*>(bar(p.k, 3)->getChildByTag(MainGame::propMenuTag(p.k) + 4));
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->isVisible());
        EXPECT_EQ(count->getString(), "3");
        EXPECT_EQ(bar(p.k, 2)->getChildByTag(MainGame::propMenuTag(p.k) + 5), nullptr) << "no recharge running";

        // OK: the dialog goes and the panel slides up and away in a second.
        press(itemBelow(dialog, Node::kInvalidTag));
        EXPECT_EQ(successDialogOn(panel), nullptr);
        // The game lets go of the panel when the slide ends. Without this reference the checks on
        // its parent and children would read a destroyed object.
        RefPtr<MyBuyPropLayer> keep(panel);
        // At half a second the background is on its way up and the panel still belongs to the
        // game; at 1.05 seconds it has been taken off and emptied.
        host.advance(0.5);
        EXPECT_GT(bg->getPositionY(), 0.f);
        EXPECT_EQ(panel->getParent(), game);
        host.advance(0.55);
        EXPECT_EQ(panel->getParent(), nullptr);
        EXPECT_EQ(panel->getChildrenCount(), 0u);
    }
}

TEST_F(PropPurchaseTest, TooFewCoinsOpenTheStoresCoinPageOverThePanel) {
    const Size v = visible();
    struct Case {
        int k, coins;
    };
    // Three wallets are a single coin short of the price, 299 for 300, 149 for 150 and 599 for
    // 600, and the last is empty.
    for (Case c : {Case{2, 299}, Case{1, 149}, Case{5, 599}, Case{1, 0}}) {
        SCOPED_TRACE("prop " + std::to_string(c.k) + ", " + std::to_string(c.coins) + " coins");
        prepare(c.coins, c.k, 0);
        game = playLevel();
        press(bar(c.k, 3));
        MyBuyPropLayer* panel = panelOn(game);
        ASSERT_NE(panel, nullptr);
        MenuItem* buy = itemBelow(background(panel), kProps[c.k - 1].buyTag);
        press(buy);
        EXPECT_EQ(stored("cornNumName"), c.coins);
        EXPECT_EQ(stored(countKey(c.k).c_str()), 0);
        EXPECT_EQ(successDialogOn(panel), nullptr);
        // The store is asked for its parent, which has to be the panel and not the wallet it can
        // also be opened from.
        ASSERT_EQ(store()->getParent(), panel);
        EXPECT_EQ(store()->getLocalZOrder(), MyBuyPropLayer::kStoreZ);
        // The panel stands at the middle of the screen and its children are placed relative to it.
        // The store has to be moved back by half the screen each way, or it would cover the upper
        // right quarter only.
        EXPECT_EQ(sceneBox(store()), Rect(0, 0, v.width, v.height)) << "the store covers the screen";
        ASSERT_NE(page(MyStoreLayer::kCornPageTag), nullptr);
        EXPECT_FLOAT_EQ(sceneBox(page(MyStoreLayer::kCornPageTag)).midY(), v.height * 0.5f);
        // With the store up, another short-coins touch does nothing.
        panel->buyPropInMainGameScene(buy);
        EXPECT_EQ(store()->getParent(), panel);
        EXPECT_EQ(store()->getChildrenCount(), 1u);
        EXPECT_TRUE(buy->isEnabled());
        // Taken off before the next case, which opens the store over a new panel.
        store()->removeStore();
    }
}

TEST_F(PropPurchaseTest, CoinsBoughtInTheStoreOverThePanelPayForTheProps) {
    // Starts with no coins and the 100 diamonds from prepare. Buying 1000 coins costs 10 diamonds
    // and the props cost 600 coins, which leaves 400 coins and 90 diamonds.
    prepare(0, 4, 0);
    game = playLevel();
    press(bar(4, 3));
    MyBuyPropLayer* panel = panelOn(game);
    ASSERT_NE(panel, nullptr);
    MenuItem* buy = itemBelow(background(panel), 7);
    press(buy);
    Node* coins = page(MyStoreLayer::kCornPageTag);
    ASSERT_NE(coins, nullptr);
    press(itemBelow(coins, 10));  // 1000 coins for 10 diamonds
    // The store asks before it sells. The yes here is followed by its success dialog, which has to
    // be closed before the page's own close button is pressed.
    answer(store(), true);
    press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
    press(itemBelow(coins, MyStoreLayer::kCornCloseTag));
    host.advance(0.6);
    EXPECT_EQ(store()->getParent(), nullptr);
    EXPECT_EQ(panel->getParent(), game) << "the panel stays for the purchase";
    // The same button as before: the attempt with too few coins left it enabled, so the purchase
    // goes through without opening the panel again.
    press(buy);
    EXPECT_EQ(stored("cornNumName"), 400);
    EXPECT_EQ(stored("diamondNumName"), 90);
    EXPECT_EQ(stored("prop4KeyName"), 3);
}

TEST_F(PropPurchaseTest, InThePlaySceneABoughtPropIsThreeWhateverItWas) {
    // With two in hand, adding would give 5 and setting gives 3. The full price is still taken,
    // 1000 - 300 = 700.
    prepare(1000, 2, 2);
    game = playLevel();
    // The bar offers no purchase while the player has the prop; the panel opened anyway.
    game->buyProp(bar(2, 3));
    MyBuyPropLayer* panel = panelOn(game);
    ASSERT_NE(panel, nullptr);
    press(itemBelow(background(panel), 5));
    EXPECT_EQ(stored("prop2KeyName"), 3) << "not 5";
    EXPECT_EQ(stored("cornNumName"), 700);
}

TEST_F(PropPurchaseTest, ThePanelHoldsTheScreenAndCloseSlidesItAway) {
    prepare(5000, 4, 0);
    // Prop 1 must be ready to use. Only then does the first press on it, which has no effect,
    // prove that the panel held the touch back; the same press at the end starts the prop.
    PlayerState::writeInt("prop1KeyName", 1);
    game = playLevel();
    press(bar(4, 3));
    MyBuyPropLayer* panel = panelOn(game);
    ASSERT_NE(panel, nullptr);
    RefPtr<MyBuyPropLayer> keep(panel);
    // The prop bar below does not take the touch.
    press(bar(1, 1));
    EXPECT_FALSE(game->isUsingProp);
    Node* bg = background(panel);
    press(itemBelow(bg, Node::kInvalidTag));  // the close button, the only other item
    host.advance(0.5);
    // The background moves within the panel, so its height counts from the panel's middle and not
    // from the bottom of the screen.
    EXPECT_GT(bg->getPositionY(), 0.f);
    EXPECT_LT(bg->getPositionY(), visible().height * 1.5f);
    host.advance(0.55);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(stored("cornNumName"), 5000) << "nothing bought";
    EXPECT_EQ(stored("prop4KeyName"), 0);
    press(bar(1, 1));
    EXPECT_TRUE(game->isUsingProp) << "the bar takes touches again";
}

// ---- the pre-level popup ----------------------------------------------------------------

class PopUpPurchaseTest : public PropPurchaseTest {
protected:
    // The popup of level 1 over the map, slid in.
    MyPopUp* showPopup() {
        // Written before the map is opened again, so that level 1 has its goals when its button is
        // tapped.
        writeText("tollgate.json", R"({"MyLevel1": [1, 20, 0, 12, 0, 0, 0, 1, 0]})");
        if (!openMap()) return nullptr;
        tap(openButton(1));
        host.advance(1.0);
        // The popup object is shared and exists when hidden too, so its parent decides whether it
        // was shown.
        return popup()->getParent() == map ? popup() : nullptr;
    }
    static MyPopUp* popup() { return MyPopUp::shareMyPopUp(); }
    // The newest booster item showing `image` on the popup.
    static MenuItemSprite* booster(const std::string& image) {
        // Each match replaces the one before, so the last one found is returned.
        MenuItemSprite* found = nullptr;
        for (Node* n : nodesBelow(popup(), [](Node* n) { return dynamic_cast<MenuItemSprite*>(n) != nullptr; })) {
            auto* item = static_cast<MenuItemSprite*>(n);
            if (static_cast<Sprite*>(item->getNormalImage())->getDisplayName() == image) found = item;
        }
        return found;
    }
};

TEST_F(PopUpPurchaseTest, ABoosterAtZeroIsBoughtUpToThree) {
    struct Case {
        const char* image;
        int k, price, buyTag;
    };
    // The popup sells three of the five props, and its buy items have other tags than in the play
    // scene: prop 1 is 9 here and 4 there.
    const Case cases[] = {{"prop1.png", 1, 150, 9}, {"prop2.png", 2, 300, 10}, {"prop5.png", 5, 600, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        prepare(c.price, c.k, 0);
        ASSERT_NE(showPopup(), nullptr);
        press(booster(c.image));
        MyBuyPropLayer* panel = panelOn(popup());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 36);
        Node* bg = background(panel);
        Sprite* picture = spriteBelow(bg, "prop" + std::to_string(c.k) + "0.png");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(badgeNumber(picture), "3");
        MenuItem* buy = itemBelow(bg, c.buyTag);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(priceOn(buy), std::to_string(c.price));
        // In the popup the purchase is switched on and off at the menu around the button. It is on
        // here because the booster is at zero.
        EXPECT_TRUE(static_cast<Menu*>(buy->getParent())->isEnabled());
        press(buy);
        EXPECT_EQ(stored(countKey(c.k).c_str()), 3);
        EXPECT_EQ(stored("cornNumName"), 0);
        EXPECT_EQ(text(cornLable), "0");
        EXPECT_FLOAT_EQ(PlayerState::readFloat(rechargeKey(c.k).c_str()), 100.f);
        EXPECT_FALSE(buy->isEnabled());
        EXPECT_NE(successDialogOn(panel), nullptr);
        // The popup's booster row was built again: the booster now shows its count.
        MenuItemSprite* now = booster(c.image);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(badgeNumber(now), "3");
        EXPECT_TRUE(static_cast<Menu*>(now->getParent())->isEnabled()) << "in hand, a tap on it says what it does";
        // Takes the panel and its success dialog away along with the popup, so the next case
        // starts from a bare map.
        popup()->removePopUpLayerFromParent();
    }
}

TEST_F(PopUpPurchaseTest, APanelForABoosterThePlayerHasShowsAnOffBuyButton) {
    prepare(1000, 1, 2);
    ASSERT_NE(showPopup(), nullptr);
    // With two shovels in hand a tap on the booster just describes it, so the panel is built by
    // hand, at the screen's centre and at the depth of 36 it has when a tap opens it.
    MyBuyPropLayer* panel = MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("buyPropBg.png");
    ASSERT_NE(panel, nullptr);
    panel->setPosition(visible().width * 0.5f, visible().height * 0.5f);
    popup()->addChild(panel, 36);
    panel->initMyBuyPropWithTagInPopUpLayerAtBeganPlay(MyPopUp::kProp1Tag);
    MenuItem* buy = itemBelow(background(panel), 9);
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(static_cast<Menu*>(buy->getParent())->isEnabled());
    // The press has to change nothing: the 1000 coins and the count of 2 both stay.
    press(buy);
    EXPECT_EQ(stored("cornNumName"), 1000);
    EXPECT_EQ(stored("prop1KeyName"), 2);
}

TEST_F(PopUpPurchaseTest, ShortCoinsInThePopupOpenTheCoinPageThatCoversTheScreen) {
    // 100 coins against a price of 600, so the press on the buy item leads to the store.
    prepare(100, 5, 0);
    ASSERT_NE(showPopup(), nullptr);
    press(booster("prop5.png"));
    MyBuyPropLayer* panel = panelOn(popup());
    ASSERT_NE(panel, nullptr);
    press(itemBelow(background(panel), 11));
    ASSERT_EQ(store()->getParent(), panel);
    const Size v = visible();
    EXPECT_EQ(sceneBox(store()), Rect(0, 0, v.width, v.height));
    EXPECT_EQ(stored("prop5KeyName"), 0);
    // Shown from the wallet next, the store sits at the wallet's origin again.
    store()->removeStore();
    popup()->removePopUpLayerFromParent();
    // Under the panel the store was shifted by half the screen. Keeping that shift under the
    // wallet would push it off the screen, so its place has to be set anew each time it is shown.
    press(walletItem(MyLifeCornDiamond::kCornAddTag));
    ASSERT_EQ(store()->getParent(), wallet());
    EXPECT_EQ(sceneBox(store()), Rect(0, 0, v.width, v.height));
}

// ---- building -----------------------------------------------------------------------------

TEST_F(PropPurchaseTest, APanelNeedsItsArtAndAKnownTag) {
    prepare(500, 1, 0);
    {
        // The capture ends with this block. The message for the empty name is counted before the
        // second call, so whatever that one logs doesn't enter the count.
        test::LogCapture logs;
        EXPECT_EQ(MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName(""), nullptr);
        EXPECT_EQ(logs.count("Invalid filename for sprite"), 1u);
        EXPECT_EQ(MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("noSuchPanel.png"), nullptr);
    }
    struct Case {
        bool popupVariant;
        int tag;
    };
    // Each variant gets tags it has no prop for. The panel is still made and can be closed, but
    // has no picture and no buy item.
    for (Case c : {Case{false, 103}, Case{false, 9}, Case{false, 0}, Case{true, 102}, Case{true, 12}, Case{true, 0}}) {
        SCOPED_TRACE(c.tag);
        MyBuyPropLayer* panel = MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("buyPropBg.png");
        ASSERT_NE(panel, nullptr);
        if (c.popupVariant) {
            panel->initMyBuyPropWithTagInPopUpLayerAtBeganPlay(c.tag);
        } else {
            panel->initMyBuyPropMenuWithTag(c.tag);
        }
        Node* bg = background(panel);
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getChildrenCount(), 1u) << "only the close button";
    }
    // The badge sits in the picture's bottom-right corner.
    MyBuyPropLayer* panel = MyBuyPropLayer::createMyBuyPropBgImageWithSpriteFrameName("buyPropBg.png");
    // 120 is the play scene's tag for prop 4, as the picture looked up next shows.
    panel->initMyBuyPropMenuWithTag(120);
    Sprite* picture = spriteBelow(background(panel), "prop40.png");
    ASSERT_NE(picture, nullptr);
    Sprite* badge = spriteBelow(picture, "PropNum.png");
    ASSERT_NE(badge, nullptr);
    // The place is worked out from the badge's own size, before its scale of 1.2. With a picture
    // 100 wide and a badge 30 wide, x is 100 - 15 = 85.
    EXPECT_EQ(badge->getPosition(), Vec2(picture->getContentSize().width - badge->getContentSize().width * 0.5f,
                                         badge->getContentSize().height * 0.5f));
    EXPECT_FLOAT_EQ(badge->getScale(), 1.2f);
}

TEST_F(PopUpPurchaseTest, BothPanelsFindAllTheirArt) {
    // One purchase is made on each side, prop 2 in the popup and prop 3 in the play scene. Both
    // have to be at zero to be offered, and 5000 coins pay for the two.
    prepare(5000, 3, 0);
    PlayerState::writeInt("prop2KeyName", 0);
    SpriteFrameCache::getInstance()->removeSpriteFrames();  // only what the screens load themselves
    // Strict mode is switched on and the log captured before the first screen is built, so a
    // picture missing from any step is among the lines searched at the end.
    SpriteFrameCache::getInstance()->setStrict(true);
    TextureCache::getInstance()->setStrict(true);
    test::LogCapture logs;
    ASSERT_NE(showPopup(), nullptr);
    press(booster("prop2.png"));
    press(itemBelow(background(panelOn(popup())), 10));
    game = playLevel();
    press(bar(3, 3));
    press(itemBelow(background(panelOn(game)), 6));
    host.advance(0.5);
    // The caches are shared by all tests, so strict mode is switched off again before this one
    // ends.
    SpriteFrameCache::getInstance()->setStrict(false);
    TextureCache::getInstance()->setStrict(false);
    for (const std::string& line : logs.lines()) EXPECT_EQ(line.find("error: missing"), std::string::npos) << line;
}

}  // namespace
