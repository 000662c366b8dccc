// The store: its three pages from every place that opens them, buying hearts
// and coins through real taps, the diamond page waiting for the platform's
// prices, bought diamond packs and price lists as the platform delivers them,
// closing, the success dialog, the wait sign and the glow.
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "AdmobHelper.h"
#include "MyTileMap.h"
#include "MenuHelpers.h"
#include "MyWaitting.h"
#include "PlayerTexts.h"
#include "SandboxStore.h"
#include "engine/Clock.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/StoreFixture.h"

using namespace engine;

namespace {

// These differ from the default prices only by the "US" in front, so a test that reads the labels
// can tell a delivered list from the fallback one.
const std::vector<std::string> kFivePrices = {"US$1.99", "US$2.99", "US$3.99", "US$4.99", "US$9.99"};
const std::vector<std::string> kDefaultPrices = {"$1.99", "$2.99", "$3.99", "$4.99", "$9.99"};

// Quotes and joins the texts without escaping them: {"a", "b"} becomes ["a","b"], and an empty
// list becomes []. A text holding a quote or a backslash would break the JSON, so cases that need
// escapes write their JSON by hand.
std::string jsonList(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (size_t i = 0; i < texts.size(); ++i) json += (i ? ",\"" : "\"") + texts[i] + "\"";
    return json + "]";
}

// Hands over pointer and length, as the platform does. The tests read theArr straight after this
// call, so the list has to be in place when it returns.
void deliver(const std::string& json) { AdmobHelper::displayPriceString(json.data(), json.size()); }

// Reads the five global price labels in page order. A label that is null yields "(none)", so the
// result has five entries in every case and a missing label shows up as a failed comparison
// instead of a crash.
std::vector<std::string> shownPrices() {
    std::vector<std::string> out;
    for (Label* l : {pricelabel1, pricelabel2, pricelabel3, pricelabel4, pricelabel5})
        out.push_back(l ? l->getString() : "(none)");
    return out;
}

class StoreTest : public test::StoreTestBase {
protected:
    Size visible() const { return Director::getInstance()->getVisibleSize(); }
    // A fresh player with this wallet, on the map.
    void walletOf(int hearts, int coins, int diamonds) {
        // The wallet is written before the map opens, because the tests expect the labels on the
        // map to show these numbers from the start.
        clearStore();
        storeHearts(hearts);
        PlayerState::writeInt("cornNumName", coins);
        PlayerState::writeInt("diamondNumName", diamonds);
        // ASSERT_NE returns from this helper only, not from the test that called it, and it
        // compiles only in a function returning void. So the helper reports failure through the
        // macro and has no return value to check.
        ASSERT_NE(openMap(), nullptr);
    }
    // Null both when the wallet has no bar and when the bar has no child with this tag, so callers
    // can test for an icon's absence without checking the bar first.
    static Node* onBar(int tag) { return wallet()->getBar() ? wallet()->getBar()->getChildByTag(tag) : nullptr; }
    // Tags of the store's children, in order.
    static std::vector<int> storeChildTags() {
        // The order is kept as getChildren gives it, and the comparison depends on it: for
        // diamonds the wait sign must come before the page.
        std::vector<int> tags;
        for (Node* c : store()->getChildren()) tags.push_back(c->getTag());
        return tags;
    }
};

// ---- opening ---------------------------------------------------------------------------

TEST_F(StoreTest, TheWalletButtonsOpenTheirPageOverTheMap) {
    struct Case {
        int button, hearts;
        std::vector<int> children;  // the store's children by tag; empty: the store is not shown
    };
    // Both buttons of each pair, the plus and the item itself, have to lead to the same page.
    // Hearts are the exception at 5, where the press must do nothing. The diamond page is the only
    // one that brings a second child, the wait sign.
    const Case cases[] = {
        {MyLifeCornDiamond::kHeartAddTag, 3, {MyStoreLayer::kHeartPageTag}},
        {MyLifeCornDiamond::kHeartItemTag, 4, {MyStoreLayer::kHeartPageTag}},
        {MyLifeCornDiamond::kHeartAddTag, 5, {}},
        {MyLifeCornDiamond::kCornAddTag, 5, {MyStoreLayer::kCornPageTag}},
        {MyLifeCornDiamond::kCornItemTag, 2, {MyStoreLayer::kCornPageTag}},
        {MyLifeCornDiamond::kDiamondAddTag, 5, {MyStoreLayer::kWaitingTag, MyStoreLayer::kDiamondPageTag}},
        {MyLifeCornDiamond::kDiamondItemTag, 1, {MyStoreLayer::kWaitingTag, MyStoreLayer::kDiamondPageTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + ", hearts " + std::to_string(c.hearts));
        // The map is opened anew for each case. The third case expects a store without parent or
        // children although the second one left the store open, so no page may carry over from one
        // map to the next.
        walletOf(c.hearts, 500, 30);
        press(walletItem(c.button));
        if (c.children.empty()) {
            EXPECT_EQ(store()->getParent(), nullptr) << "full hearts: nothing to buy";
            EXPECT_EQ(store()->getChildrenCount(), 0u);
            continue;
        }
        ASSERT_EQ(store()->getParent(), wallet());
        EXPECT_EQ(store()->getLocalZOrder(), MyLifeCornDiamond::kStoreZ);
        EXPECT_EQ(storeChildTags(), c.children);
        // Dimmed, so that the page stands out from the map behind it.
        EXPECT_EQ(store()->getOpacity(), MenuHelpers::kDimOpacity);
        EXPECT_EQ(store()->getColor(), MenuHelpers::kDimColor);
        EXPECT_EQ(store()->getPosition(), Vec2(0, 0));
        EXPECT_EQ(store()->getContentSize(), visible());
        // Nothing under the store takes a touch: a level button opens no popup.
        tap(openButton(1));
        // The check comes after a step, so a popup that needed a frame to appear would be caught
        // too.
        host.step();
        EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), nullptr);
    }
}

TEST_F(StoreTest, PagesSitInTheMiddleAtFourFifthsOfTheWidth) {
    walletOf(3, 500, 30);
    const Size v = visible();
    struct Case {
        int button, page;
    };
    // Only the heart and coin pages are measured here, since they stand in the middle as soon as
    // they open. The diamond page starts above the screen and is followed in its own test.
    for (Case c : {Case{MyLifeCornDiamond::kHeartAddTag, MyStoreLayer::kHeartPageTag},
                   Case{MyLifeCornDiamond::kCornAddTag, MyStoreLayer::kCornPageTag}}) {
        press(walletItem(c.button));
        Node* p = page(c.page);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
        EXPECT_FLOAT_EQ(sceneBox(p).size.width, v.width * 0.8f);
        // The close button's touch area is three times its picture.
        auto* close = dynamic_cast<MenuItemSprite*>(itemBelow(p, c.page + 1));
        // The close button is looked up as the page's tag plus one, so the tags of a page and its
        // close button have to stay neighbours.
        ASSERT_NE(close, nullptr);
        EXPECT_FLOAT_EQ(close->getContentSize().width, close->getNormalImage()->getContentSize().width * 3);
        // Takes the store down at once, without the slide, so the next wallet button can be
        // pressed in the same frame.
        store()->removeStore();
    }
    // The coin packs are five buttons above one another, tags 10 to 14 from the top.
    press(walletItem(MyLifeCornDiamond::kCornAddTag));
    // Starts far above any pack so that the first comparison passes. Y grows upwards, so each pack
    // further down must have a smaller middle than the one before.
    float lastY = 1e9f;
    for (int tag = 10; tag <= 14; ++tag) {
        MenuItem* pack = itemBelow(page(MyStoreLayer::kCornPageTag), tag);
        ASSERT_NE(pack, nullptr) << tag;
        EXPECT_LT(sceneBox(pack).midY(), lastY) << tag;
        lastY = sceneBox(pack).midY();
    }
}

// ---- hearts ------------------------------------------------------------------------------

TEST_F(StoreTest, AHeartCostsTwelveDiamondsAndOnlyBelowFiveHearts) {
    struct Case {
        int hearts, diamonds;
        int heartsAfter, diamondsAfter;
        bool success, diamondPage, fullIcon;
    };
    // Covers both sides of the price and of the limit. With 4 hearts and 12 diamonds the purchase
    // leaves 5 and 0 and fills the bar; with 11 diamonds, one short, nothing changes and the
    // diamond page opens. 0 hearts and 100 diamonds become 1 and 88, and 3 hearts become 4, which
    // is still not full.
    const Case cases[] = {
        {4, 12, 5, 0, true, false, true},
        {2, 11, 2, 11, false, true, false},
        {0, 100, 1, 88, true, false, false},
        {3, 12, 4, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hearts) + " hearts, " + std::to_string(c.diamonds) + " diamonds");
        walletOf(c.hearts, 500, c.diamonds);
        ASSERT_NE(MyGoalSchedule::m_pSchedule, nullptr);
        press(walletItem(MyLifeCornDiamond::kHeartAddTag));
        press(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
        // The question appears exactly when the heart can be paid. When it cannot, no question
        // comes and the diamond page opens straight away, so there is nothing to answer.
        EXPECT_EQ(questionOn(store()) != nullptr, c.success) << "a heart that can be paid asks first";
        if (c.success) {
            EXPECT_EQ(stored("diamondNumName"), c.diamonds) << "nothing is spent before the answer";
            answer(store(), true);
        }
        EXPECT_EQ(stored("heartNumName"), c.heartsAfter);
        EXPECT_EQ(stored("diamondNumName"), c.diamondsAfter);
        EXPECT_EQ(text(heartLable), std::to_string(c.heartsAfter));
        EXPECT_EQ(text(diamondLable), std::to_string(c.diamondsAfter));
        EXPECT_EQ(successDialogOn(store()) != nullptr, c.success);
        // On the failing case the diamond page comes in addition to the heart page, which is why
        // both are looked up in the same store.
        EXPECT_EQ(page(MyStoreLayer::kDiamondPageTag) != nullptr, c.diamondPage);
        EXPECT_NE(page(MyStoreLayer::kHeartPageTag), nullptr) << "the heart page stays open";
        EXPECT_EQ(onBar(MyLifeCornDiamond::kFullIconTag) != nullptr, c.fullIcon);
        // The countdown and the full icon exclude each other: at five hearts the countdown is gone
        // from the bar, below five it is there and the icon is not.
        EXPECT_EQ(onBar(MyLifeCornDiamond::kCountDownTag) == nullptr, c.fullIcon);
        if (c.fullIcon) {
            ASSERT_NE(MyGoalSchedule::m_pSchedule, nullptr);
            EXPECT_FALSE(MyGoalSchedule::m_pSchedule->isTicking()) << "full hearts: the timer rests";
            // Reaching full hearts puts the stored minutes back to 29, the same minute a fresh
            // countdown shows on the heart page.
            EXPECT_EQ(stored("minitStrKey"), 29);
            // The stored time is in whole seconds, so the clock is rounded down before the two are
            // compared.
            EXPECT_DOUBLE_EQ(PlayerState::readDouble("SystemTime"), std::floor(wallClockSeconds()));
        }
    }
}

// The heart page tells when the next free heart comes and counts it down; the
// thanks for a bought heart say what it was, and Back reads them as OK does.
TEST_F(StoreTest, TheHeartPageCountsDownToTheNextFreeHeartAndBackReadsTheThanks) {
    walletOf(2, 500, 30);
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    auto* next = dynamic_cast<Label*>(page(MyStoreLayer::kHeartPageTag)->getChildByTag(MyStoreLayer::kNextHeartTag));
    ASSERT_NE(next, nullptr);
    const std::string before = next->getString();
    // rfind with position 0 can match only at the start, so this tests for a prefix. The prefix
    // stops at the tens of the seconds, which accepts 29:50 to 29:59 and leaves room for the time
    // that passes while the page opens.
    EXPECT_EQ(before.rfind("Next free heart in 29:5", 0), 0u) << before;
    // The page and the wallet bar above it read the same time, tick after tick.
    auto barTime = [] {
        // The bar draws its time with a LabelAtlas, the page with a Label, hence the different
        // cast. If the countdown is missing, "(none)" makes the comparison fail with a readable
        // text.
        auto* l = dynamic_cast<LabelAtlas*>(onBar(MyLifeCornDiamond::kCountDownTag));
        return l ? l->getString() : std::string("(none)");
    };
    // The twelve rounds cover 2 + 11 = 13 seconds, so the tens digit of the seconds changes at
    // least once and both texts have to carry it over in the same tick.
    for (int tick = 0; tick < 12; ++tick) {
        host.advance(tick == 0 ? 2.0 : 1.0);
        const std::string text = next->getString();
        // Takes what follows the last space, the time alone. Without a space rfind gives npos,
        // npos + 1 wraps to 0, and the whole text is compared.
        EXPECT_EQ(text.substr(text.rfind(' ') + 1), barTime()) << text;
    }
    EXPECT_NE(next->getString(), before) << "it counts down while the page is up";
    press(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    answer(store(), true);
    Node* thanks = successDialogOn(store());
    ASSERT_NE(thanks, nullptr);
    bool named = false;
    // The dialog may hold several labels, so every one below it is tried and a single match is
    // enough.
    for (Node* n : nodesBelow(thanks, [](Node* n) { return dynamic_cast<Label*>(n) != nullptr; }))
        named |= static_cast<Label*>(n)->getString() == "One more heart is yours";
    EXPECT_TRUE(named) << "the thanks name what was bought";
    // pressBack has to report that somebody took the key; false would mean that the dialog did not
    // listen for it.
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
    host.step();
    EXPECT_EQ(successDialogOn(store()), nullptr) << "Back is the thanks' OK";
    EXPECT_NE(page(MyStoreLayer::kHeartPageTag), nullptr) << "the page is there again";
    EXPECT_TRUE(page(MyStoreLayer::kHeartPageTag)->isVisible());
}

TEST_F(StoreTest, TheHeartButtonDoesNothingAtFiveHearts) {
    walletOf(4, 500, 40);
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    MyStoreLayer* s = store();
    // Calls the handler directly instead of tapping, so the heart limit is tested in the handler
    // itself and not through a button that might be out of reach.
    s->buyHeartItem(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    answer(s, true);
    ASSERT_EQ(stored("heartNumName"), 5);
    Node* dialog = successDialogOn(s);
    ASSERT_NE(dialog, nullptr);
    // This is the handler behind the dialog's OK. It has to run before the second attempt, or the
    // dialog from the first purchase would still be found at the end.
    s->afterBuySuccess(dialog);
    s->buyHeartItem(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    EXPECT_EQ(stored("heartNumName"), 5);
    // 40 - 12 = 28. The remaining 28 would pay for two more hearts, so only the limit of five can
    // have stopped the second purchase, and the shortage page must stay away as well.
    EXPECT_EQ(stored("diamondNumName"), 28);
    EXPECT_EQ(successDialogOn(s), nullptr);
    EXPECT_EQ(page(MyStoreLayer::kDiamondPageTag), nullptr);
}

// ---- coins -------------------------------------------------------------------------------

TEST_F(StoreTest, CoinPacksCostTheirDiamondsOrOpenTheDiamondPage) {
    struct Pack {
        int tag, price, coins;
    };
    // Tag, price in diamonds and coins received. Each pack is tried with exactly its price and
    // with one diamond less, so a wrong comparison at the boundary shows: pack 11 sells at 28 and
    // is refused at 27.
    const Pack packs[] = {{10, 10, 1000}, {11, 28, 3000}, {12, 95, 10000}, {13, 279, 30000}, {14, 449, 50000}};
    for (const Pack& p : packs) {
        for (bool enough : {true, false}) {
            SCOPED_TRACE("pack " + std::to_string(p.tag) + (enough ? ", enough" : ", one short"));
            const int diamonds = enough ? p.price : p.price - 1;
            walletOf(5, 700, diamonds);
            press(walletItem(MyLifeCornDiamond::kCornAddTag));
            press(itemBelow(page(MyStoreLayer::kCornPageTag), p.tag));
            EXPECT_EQ(questionOn(store()) != nullptr, enough);
            if (enough) answer(store(), true);
            // The coins are added to the 700 already there: pack 10 gives 700 + 1000 = 1700. A
            // refused pack leaves both numbers alone.
            EXPECT_EQ(stored("cornNumName"), enough ? 700 + p.coins : 700);
            EXPECT_EQ(stored("diamondNumName"), enough ? 0 : diamonds);
            // The labels are compared with the stored values, so a purchase that is saved but not
            // shown, or shown but not saved, fails here.
            EXPECT_EQ(text(cornLable), std::to_string(stored("cornNumName")));
            EXPECT_EQ(text(diamondLable), std::to_string(stored("diamondNumName")));
            EXPECT_EQ(successDialogOn(store()) != nullptr, enough);
            EXPECT_EQ(page(MyStoreLayer::kDiamondPageTag) != nullptr, !enough);
        }
    }
}

// The question names the pack and its price; no, or Back, spends nothing.
TEST_F(StoreTest, ACoinPackAsksBeforeItSpendsAndNoOrBackSpendsNothing) {
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "Back" : "Cancel");
        // 30 diamonds are enough for pack 11 at 28. With fewer, the diamond page would open and
        // there would be no question to refuse.
        walletOf(5, 700, 30);
        press(walletItem(MyLifeCornDiamond::kCornAddTag));
        press(itemBelow(page(MyStoreLayer::kCornPageTag), 11));
        Node* q = questionOn(store());
        ASSERT_NE(q, nullptr);
        // Collects all texts of the question, so the two lines can be found in whatever order the
        // dialog adds them.
        std::vector<std::string> words;
        for (Node* n : nodesBelow(q, [](Node* n) { return dynamic_cast<Label*>(n) != nullptr; }))
            words.push_back(static_cast<Label*>(n)->getString());
        EXPECT_NE(std::find(words.begin(), words.end(), "Buy 3000 coins?"), words.end());
        EXPECT_NE(std::find(words.begin(), words.end(), "for 28 diamonds"), words.end());
        if (byBack) {
            EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack());
            host.step();
        } else {
            answer(store(), false);
        }
        EXPECT_EQ(questionOn(store()), nullptr);
        EXPECT_EQ(successDialogOn(store()), nullptr);
        EXPECT_EQ(stored("diamondNumName"), 30);
        EXPECT_EQ(stored("cornNumName"), 700);
        EXPECT_NE(page(MyStoreLayer::kCornPageTag), nullptr) << "the page stays";
        // Refusing closes only the question, so the store is still up and has to be removed before
        // the next round opens a new map.
        store()->removeStore();
    }
}

// Too few diamonds: the diamond page says why it opened.
TEST_F(StoreTest, ShortOfDiamondsTheDiamondPageSaysHowManyMoreAndWhatFor) {
    // Pack 11 costs 28 and 28 - 25 = 3, the number the text has to name.
    walletOf(5, 700, 25);
    press(walletItem(MyLifeCornDiamond::kCornAddTag));
    press(itemBelow(page(MyStoreLayer::kCornPageTag), 11));
    Node* diamonds = page(MyStoreLayer::kDiamondPageTag);
    ASSERT_NE(diamonds, nullptr);
    Node* why = diamonds->getChildByTag(MyStoreLayer::kWhyTag);
    ASSERT_NE(why, nullptr);
    auto found = nodesBelow(why, [](Node* n) { return dynamic_cast<Label*>(n) != nullptr; });
    // Exactly one label may sit below the reason node; a second one would mean that the text was
    // added twice.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<Label*>(found.front())->getString(), "You need 3 more diamonds for 3000 coins");
}

TEST_F(StoreTest, ASuccessDialogHoldsThePageUntilItsOk) {
    // Pack 12 costs 95 and brings 10000 coins, which leaves 5 diamonds. That is too few for any
    // further pack, so the last press of the test has to end on the diamond page.
    walletOf(5, 0, 100);
    press(walletItem(MyLifeCornDiamond::kCornAddTag));
    Node* coins = page(MyStoreLayer::kCornPageTag);
    press(itemBelow(coins, 12));
    answer(store(), true);
    Node* dialog = successDialogOn(store());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), MyStoreLayer::kSuccessDialogZ);
    EXPECT_FLOAT_EQ(sceneBox(dialog).size.width, visible().width * 0.6f);
    EXPECT_NE(spriteBelow(dialog, "dh_00.png"), nullptr);
    // Neither the close button nor another pack takes a touch while it is up.
    press(itemBelow(coins, MyStoreLayer::kCornCloseTag));
    press(itemBelow(coins, 10));
    // A closing page is gone after half a second. Waiting a full second therefore shows that the
    // press on the close button never started a slide, rather than that it had not finished.
    host.advance(1.0);
    EXPECT_EQ(page(MyStoreLayer::kCornPageTag), coins);
    EXPECT_EQ(stored("cornNumName"), 10000);
    EXPECT_EQ(stored("diamondNumName"), 5);
    // OK takes the dialog and its touch guard away; the page works again.
    const size_t listeners = Director::getInstance()->getEventDispatcher()->listenerCount();
    // The listener count was taken while the dialog was up. It has to drop when OK is pressed,
    // because a guard left behind would go on swallowing the touches meant for the page.
    press(itemBelow(dialog, Node::kInvalidTag));
    EXPECT_EQ(successDialogOn(store()), nullptr);
    EXPECT_LT(Director::getInstance()->getEventDispatcher()->listenerCount(), listeners);
    press(itemBelow(coins, 10));
    EXPECT_EQ(stored("cornNumName"), 10000) << "5 diamonds are too few for pack 10";
    EXPECT_NE(page(MyStoreLayer::kDiamondPageTag), nullptr);
}

// ---- closing -----------------------------------------------------------------------------

TEST_F(StoreTest, CloseSlidesThePageOutAndTakesTheStoreAway) {
    struct Case {
        int button, page, close;
    };
    const Case cases[] = {
        {MyLifeCornDiamond::kHeartAddTag, MyStoreLayer::kHeartPageTag, MyStoreLayer::kHeartCloseTag},
        {MyLifeCornDiamond::kCornAddTag, MyStoreLayer::kCornPageTag, MyStoreLayer::kCornCloseTag},
        {MyLifeCornDiamond::kDiamondAddTag, MyStoreLayer::kDiamondPageTag, MyStoreLayer::kDiamondCloseTag},
    };
    // With the prices there beforehand the diamond page comes in without waiting, so one second is
    // enough for all three pages to be in place.
    deliver(jsonList(kFivePrices));
    const Size v = visible();
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        walletOf(2, 500, 30);
        press(walletItem(c.button));
        host.advance(1.0);  // the diamond page comes in
        // Closing takes the page out of the tree, which may drop its last reference. Holding one
        // here keeps the node alive, so its position and parent can still be read afterwards.
        RefPtr<Node> p(page(c.page));
        ASSERT_NE(p.get(), nullptr);
        press(itemBelow(p.get(), c.close));
        host.advance(0.25);
        // Halfway through, the page is between the middle and one screen height above it: it
        // leaves upwards.
        EXPECT_GT(p->getPositionY(), v.height * 0.5f);
        EXPECT_LT(p->getPositionY(), v.height * 1.5f);
        // The slide lasts at most half a second. Had this press started it again at 0.25 seconds,
        // the page would still be there after the next quarter and the checks below would fail.
        press(itemBelow(p.get(), c.close));  // a second press does not start the slide again
        host.advance(0.25);
        EXPECT_EQ(p->getParent(), nullptr);
        EXPECT_EQ(store()->getParent(), nullptr);
        EXPECT_EQ(store()->getChildrenCount(), 0u);
        EXPECT_EQ(store()->touchListener.get(), nullptr);
        // The price labels are global pointers into the diamond page, so closing it has to reset
        // them; otherwise a later delivery could write to deleted labels.
        EXPECT_EQ(pricelabel1, nullptr);
        // The map takes touches again.
        press(walletItem(c.button));
        EXPECT_EQ(store()->getParent(), wallet());
        store()->removeStore();
    }
}

TEST_F(StoreTest, TheHeartPageOfTheRetryDialogReloadsTheSceneByTheHeartsWhenClosed) {
    struct Case {
        bool buy;
        bool play;  // a new play scene (else the map)
    };
    // The two ways out of the heart page: with a heart bought the level starts again in a new play
    // scene, without one the player goes back to the map.
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.buy ? "bought a heart" : "closed without buying");
        // No heart left and exactly the price of one, so the buying case ends with 1 heart and no
        // diamonds.
        walletOf(0, 500, 12);
        MainGame* game = playLevel("[1, 0, 0, 10, 0, 0, 0, 1, 0]");  // no moves: out of moves at once
        ASSERT_NE(game, nullptr);
        game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
        MyLevelDone* done = MyLevelDone::sharedMyLevelDone();
        ASSERT_NE(done->getChildByTag(MyLevelDone::kBuyMovesTag), nullptr);
        done->giveUpLevel(0, 0, 0, 0, 0);
        host.advance(0.6);
        Node* retry = done->getChildByTag(MyLevelDone::kRetryTag);
        ASSERT_NE(retry, nullptr);
        host.advance(0.5);
        // The dialog's buttons are not told apart by tag here; the first menu item below it is
        // taken as the retry button, so adding another item before it would change what is
        // pressed.
        press(nodesBelow(retry, [](Node* n) { return dynamic_cast<MenuItem*>(n) != nullptr; }).front());
        host.advance(1.6);
        ASSERT_EQ(store()->getParent(), done) << "no heart: the store's heart page instead of a new level";
        EXPECT_EQ(store()->getLocalZOrder(), 12);
        Node* hearts = page(MyStoreLayer::kHeartPageTag);
        ASSERT_NE(hearts, nullptr);
        if (c.buy) {
            // Bought to play on: once its thanks are read, the level starts again.
            press(itemBelow(hearts, MyStoreLayer::kHeartBuyTag));
            answer(store(), true);
            ASSERT_EQ(stored("heartNumName"), 1);
            // The purchase alone must not change the scene. The old level stays until the thanks
            // are read, and only the OK press below replaces it.
            EXPECT_EQ(runningPlayLayer(), game);
            press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
            host.step();
        } else {
            EXPECT_EQ(runningPlayLayer(), game);
            press(itemBelow(hearts, MyStoreLayer::kHeartCloseTag));
            host.advance(0.6);
            // The scene changes only after the page has slid out, so the slide is given its time
            // and one more step runs before the running scene is looked at.
            host.step();
        }
        // Comparing with the old layer tells a restarted level from the one that was never left; a
        // running play layer alone would not be enough.
        EXPECT_EQ(runningPlayLayer() != nullptr && runningPlayLayer() != game, c.play);
        EXPECT_EQ(runningMap() != nullptr, !c.play);
        EXPECT_EQ(store()->getParent(), nullptr);
    }
}

// ---- the other callers -------------------------------------------------------------------

TEST_F(StoreTest, ThePopupOpensTheHeartPageWhenNoHeartIsLeft) {
    writeText("tollgate.json", R"({"MyLevel1": [1, 20, 0, 12, 0, 0, 0, 1, 0]})");
    walletOf(0, 500, 12);
    tap(openButton(1));
    host.advance(1.0);
    MyPopUp* popup = MyPopUp::shareMyPopUp();
    ASSERT_EQ(popup->getParent(), map);
    // The popup's play button is recognised by the name of its picture. If no item shows that
    // picture, play stays null.
    MenuItem* play = nullptr;
    for (Node* n : nodesBelow(popup, [](Node* n) { return dynamic_cast<MenuItemSprite*>(n) != nullptr; }))
        if (static_cast<Sprite*>(static_cast<MenuItemSprite*>(n)->getNormalImage())->getDisplayName() == "play00.png")
            play = static_cast<MenuItem*>(n);
    press(play);
    ASSERT_EQ(store()->getParent(), popup);
    EXPECT_EQ(store()->getLocalZOrder(), 21);
    Node* hearts = page(MyStoreLayer::kHeartPageTag);
    ASSERT_NE(hearts, nullptr);
    press(itemBelow(hearts, MyStoreLayer::kHeartBuyTag));
    answer(store(), true);
    EXPECT_EQ(stored("heartNumName"), 1);
    EXPECT_EQ(runningPlayLayer(), nullptr) << "the thanks come first";
    press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
    host.step();
    EXPECT_EQ(store()->getParent(), nullptr);
    EXPECT_NE(runningPlayLayer(), nullptr) << "the heart was bought to play: the level starts, Play is not asked again";
}

TEST_F(StoreTest, TooFewDiamondsForALevelBarOpenTheDiamondPage) {
    walletOf(5, 500, 19);
    // The call refuses with false and opens the store itself; the caller has nothing more to do,
    // and the 19 diamonds stay untouched.
    EXPECT_FALSE(wallet()->buyLevelBarUseDiamond(MyLevel::kLevelBarPrice));
    EXPECT_EQ(store()->getParent(), wallet());
    EXPECT_EQ(store()->getLocalZOrder(), MyLifeCornDiamond::kStoreZ);
    EXPECT_NE(page(MyStoreLayer::kDiamondPageTag), nullptr);
    EXPECT_EQ(stored("diamondNumName"), 19);
}

TEST_F(StoreTest, BuyingMovesWithoutCoinsOpensTheCoinPageOnce) {
    // The moves cost 600 coins, so 599 is one short.
    walletOf(5, 599, 10);
    MainGame* game = playLevel("[1, 0, 0, 10, 0, 0, 0, 1, 0]");
    ASSERT_NE(game, nullptr);
    game->board->judgeFinishThisLevelAndPopUpResultWhenDoMergeOver();
    host.advance(0.6);
    MyLevelDone* done = MyLevelDone::sharedMyLevelDone();
    Node* dialog = done->getChildByTag(MyLevelDone::kBuyMovesTag);
    ASSERT_NE(dialog, nullptr);
    done->buyMovesNum();
    ASSERT_EQ(store()->getParent(), done);
    EXPECT_EQ(store()->getLocalZOrder(), 64);
    Node* coins = page(MyStoreLayer::kCornPageTag);
    ASSERT_NE(coins, nullptr);
    // The second call must find the store already up and add neither another page nor another
    // store; the child count of one checks that.
    done->buyMovesNum();  // the store is up already
    EXPECT_EQ(store()->getChildrenCount(), 1u);
    EXPECT_EQ(stored("cornNumName"), 599);
    // A coin pack, then the moves.
    press(itemBelow(coins, 10));
    answer(store(), true);
    EXPECT_EQ(stored("cornNumName"), 1599);
    press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
    press(itemBelow(coins, MyStoreLayer::kCornCloseTag));
    host.advance(0.6);
    EXPECT_EQ(store()->getParent(), nullptr);
    done->buyMovesNum();
    // 599 + 1000 = 1599 after the pack, and 1599 - 600 = 999 after the moves.
    EXPECT_EQ(stored("cornNumName"), 999);
    // Exactly five moves: the two calls that were refused for lack of coins may not have added
    // any.
    EXPECT_EQ(MovesNum, 5);
}

TEST_F(StoreTest, AStoreLeftWithoutAPageNeverHoldsTheScreen) {
    writeText("tollgate.json", R"({"MyLevel1": [1, 20, 0, 12, 0, 0, 0, 1, 0]})");
    walletOf(5, 500, 30);
    // As if its screen had gone while it was up: on the map, grey, with nothing to close.
    MyStoreLayer::showStoreOn(map, 50);
    test::LogCapture logs;
    // This tap is spent on clearing the stuck store, with one line in the log. It opens no popup;
    // only the next tap reaches the level button.
    tap(openButton(1));
    host.step();
    EXPECT_EQ(store()->getParent(), nullptr);
    EXPECT_EQ(logs.count("store: up without a page"), 1u);
    tap(openButton(1));
    host.advance(1.0);
    EXPECT_EQ(MyPopUp::shareMyPopUp()->getParent(), map) << "the map takes touches again";
}

// ---- diamonds ----------------------------------------------------------------------------

TEST_F(StoreTest, TheDiamondPageWaitsBehindTheSignForThePrices) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // delivered before the page opens (empty: none)
        std::vector<std::string> during;  // delivered a second after it opened (empty: none)
        double comesIn;                   // when the page starts to come in
        std::vector<std::string> shown;
    };
    // Prices that are there already let the page come in at once, and a late delivery lets it in
    // when it arrives. With no list, or with three texts for five labels, the whole waiting time
    // passes and the default prices are shown. Three delivered texts are not mixed with defaults.
    const Case cases[] = {
        {"delivered before", kFivePrices, {}, 0.0, kFivePrices},
        {"delivered while waiting", {}, kFivePrices, 1.0, kFivePrices},
        {"never delivered", {}, {}, MyStoreLayer::kPriceWaitSeconds, kDefaultPrices},
        {"too few", {"1", "2", "3"}, {}, MyStoreLayer::kPriceWaitSeconds, kDefaultPrices},
    };
    const Size v = visible();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the list left by the case before; otherwise the waiting cases would find prices
        // and not wait.
        forgetPrices();
        if (!c.before.empty()) deliver(jsonList(c.before));
        walletOf(5, 500, 30);
        test::LogCapture logs;
        press(walletItem(MyLifeCornDiamond::kDiamondAddTag));
        Node* p = page(MyStoreLayer::kDiamondPageTag);
        auto* sign = dynamic_cast<MyWaitting*>(store()->getChildByTag(MyStoreLayer::kWaitingTag));
        ASSERT_NE(p, nullptr);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
        if (c.comesIn > 0) {
            // Stops a tenth of a second before the page is due, to show that it has not moved yet.
            // A late list is delivered at this point, 0.9 seconds after opening, and the remaining
            // tenth brings the clock to the expected start.
            host.advance(c.comesIn - 0.1);
            EXPECT_EQ(p->getPosition(), Vec2(v.width * 0.5f, v.height * 1.5f)) << "above the screen";
            EXPECT_TRUE(sign->isVisible());
            EXPECT_TRUE(store()->isWaitingForPrices());
            EXPECT_NE(sign->picture->getRotation(), 0.f) << "spinning";
            if (!c.during.empty()) deliver(jsonList(c.during));
            host.advance(0.1);
        }
        host.advance(0.5);
        EXPECT_LT(p->getPositionY(), v.height * 1.5f);
        EXPECT_GT(p->getPositionY(), v.height * 0.5f) << "takes a second to come in";
        // 0.5 + 0.6 = 1.1 seconds since the start, a tenth more than the slide needs, so the page
        // must have reached the middle exactly.
        host.advance(0.6);
        EXPECT_EQ(p->getPosition(), Vec2(v.width * 0.5f, v.height * 0.5f));
        EXPECT_FALSE(sign->isVisible());
        EXPECT_FALSE(store()->isWaitingForPrices());
        EXPECT_EQ(shownPrices(), c.shown);
        // The fallback is logged once, and only when the default prices are shown; a delivered
        // list leaves no such line.
        EXPECT_EQ(logs.count("no prices from the platform"), c.shown == kDefaultPrices ? 1u : 0u);
        // The sign is hidden by now, so its angle is compared over half a second to make sure that
        // it has stopped turning and does not spin on unseen.
        const float angle = sign->picture->getRotation();
        host.advance(0.5);
        EXPECT_EQ(sign->picture->getRotation(), angle) << "the sign stopped";
    }
}

TEST_F(StoreTest, ADiamondPackGoesToThePlatformAndCreditsNothingHere) {
    deliver(jsonList(kFivePrices));
    walletOf(5, 500, 30);
    press(walletItem(MyLifeCornDiamond::kDiamondAddTag));
    // The pack can be pressed only once the page is on the screen, which takes a second when the
    // prices are already there.
    host.advance(1.0);
    test::LogCapture logs;
    press(itemBelow(page(MyStoreLayer::kDiamondPageTag), 2));
    // The desktop game has no Java: the call finds no method and nothing is bought.
    EXPECT_EQ(logs.count("no Java VM; not calling org/meadow/game/GameBridge.clickOkButtonForBuyProps(I)V"), 1u);
    EXPECT_EQ(stored("diamondNumName"), 30);
    EXPECT_EQ(successDialogOn(store()), nullptr);
}

TEST_F(StoreTest, ABoughtPackIsCreditedByItsNumberAndAnUnknownOneNotAtAll) {
    walletOf(5, 500, 30);
    struct Case {
        int pack, added;
    };
    // The wallet is not reset between the cases, so the amounts add up: 30, 40, 92, 197, 753,
    // 2010. The numbers outside 0 to 4, among them both ends of the int range, have to leave it at
    // 2010.
    const Case cases[] = {{0, 10},  {1, 52},  {2, 105},       {3, 556},      {4, 1257},
                          {5, 0},   {-1, 0},  {INT_MIN, 0},   {INT_MAX, 0},  {100, 0}};
    int diamonds = 30;
    for (Case c : cases) {
        SCOPED_TRACE(c.pack);
        test::LogCapture logs;
        const bool stored_ = AdmobHelper::buyPropSuccessedChangePropsNum(c.pack);
        diamonds += c.added;
        // The return value says whether anything was credited.
        EXPECT_EQ(stored_, c.added > 0);
        EXPECT_EQ(stored("diamondNumName"), diamonds);
        EXPECT_EQ(text(diamondLable), std::to_string(diamonds));
        EXPECT_EQ(logs.count("=======changePropsNum=" + std::to_string(c.pack)), 1u);
        // The number is logged for every call, the error line only for a pack that does not exist.
        EXPECT_EQ(logs.count("======error,buyDiamondsSuccess " + std::to_string(c.pack)), c.added ? 0u : 1u);
        EXPECT_EQ(successDialogOn(store()), nullptr) << "no dialog for diamonds";
    }
    // A count near the top of the range stays there instead of wrapping round.
    PlayerState::writeInt("diamondNumName", INT_MAX - 5);
    // INT_MAX - 5 plus the 1257 of pack 4 does not fit into an int. The sum is capped, and the
    // purchase still counts as stored although only 5 diamonds could be added.
    EXPECT_TRUE(buyDiamondsSuccess(4));
    EXPECT_EQ(stored("diamondNumName"), INT_MAX);
}

TEST_F(StoreTest, APriceListReplacesTheTextsOnlyWhenItIsUsable) {
    // Five recognisable texts that no case delivers, so a list that was kept can be told from one
    // that was replaced.
    const std::vector<std::string> before = {"a", "b", "c", "d", "e"};
    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(std::to_string(i));
    // A longer list is usable but cut: of twenty texts the first fifteen are kept.
    const std::vector<std::string> firstFifteen(twenty.begin(), twenty.begin() + 15);
    // 1500 brackets each way make 3000 bytes, below the limit of 4096, so this text gets past the
    // size check and has to be refused for its first entry, which is an array and not a text.
    std::string deep;
    for (int i = 0; i < 1500; ++i) deep += "[";
    for (int i = 0; i < 1500; ++i) deep += "]";
    struct Case {
        const char* what;
        std::string json;
        bool usable;
        std::vector<std::string> after;  // when usable
        const char* logged;              // when not
    };
    // A list is taken whole or not at all: one number, null or overlong text refuses it, even
    // after a good first entry. An empty array is usable and empties the list. In the escapes case
    // a surrogate pair becomes a single four-byte character, and the comma inside a text separates
    // nothing. The last case has 700 entries of 6 bytes, 699 commas and 2 brackets, 4901 bytes in
    // all.
    const Case cases[] = {
        {"five texts", jsonList(kFivePrices), true, kFivePrices, nullptr},
        {"twenty texts", jsonList(twenty), true, firstFifteen, nullptr},
        {"none", "[]", true, {}, nullptr},
        {"escapes", R"(["\u20ac 1,99", "\ud83d\udc8e 2", "a\"b"])", true,
         {"\xe2\x82\xac 1,99", "\xf0\x9f\x92\x8e 2", "a\"b"}, nullptr},
        {"an object", R"({"0": "1.99"})", false, {}, "not an array"},
        {"cut short", R"(["1.99", "2.)", false, {}, "====== GetParseError"},
        {"not JSON", "prices", false, {}, "====== GetParseError"},
        {"bad UTF-8", "[\"\xff\xfe\"]", false, {}, "====== GetParseError"},
        {"a number", R"(["1.99", 2.99, "3.99", "4.99", "9.99"])", false, {}, "entry 1 is not a text"},
        {"a null", R"(["1.99", "2.99", null])", false, {}, "entry 2 is not a text"},
        {"a long text", jsonList({"1.99", std::string(49, 'x')}), false, {}, "entry 1 is not a short price text"},
        {"a hidden NUL", R"(["1.99\u0000 free"])", false, {}, "entry 0 is not a short price text"},
        {"deep nesting", deep, false, {}, "entry 0 is not a text"},
        {"too large", jsonList(std::vector<std::string>(700, "1.99")), false, {}, "more than 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetPrices();
        // Installs a list as if an earlier delivery had left it. forgetPrices has to come first,
        // since this assignment overwrites the pointer.
        theArr = new std::vector<std::string>(before);
        test::LogCapture logs;
        deliver(c.json);
        ASSERT_NE(theArr, nullptr);
        EXPECT_EQ(*theArr, c.usable ? c.after : before);
        if (!c.usable) {
            // The reason must be logged exactly once. On failure the last captured line is
            // printed, which shows what was said instead.
            EXPECT_EQ(logs.count(c.logged), 1u) << (logs.empty() ? "" : logs.lines().back());
        }
    }
    // The first delivery creates the list, usable or not; nothing at all leaves it empty.
    forgetPrices();
    // An object is refused, yet theArr must exist afterwards, empty, so that later readers find a
    // list and not a null pointer.
    deliver(R"({"prices": []})");
    ASSERT_NE(theArr, nullptr);
    EXPECT_TRUE(theArr->empty());
    forgetPrices();
    // A null pointer with length 0 has to be taken as an empty delivery and must not be read from.
    AdmobHelper::displayPriceString(nullptr, 0);
    ASSERT_NE(theArr, nullptr);
    EXPECT_TRUE(theArr->empty());
}

TEST_F(StoreTest, OnTheDesktopTheSandboxSellsDiamondsForNothingAndSaysSo) {
    deliver(jsonList(kFivePrices));
    walletOf(5, 500, 30);
    press(walletItem(MyLifeCornDiamond::kDiamondAddTag));
    EXPECT_EQ(page(MyStoreLayer::kDiamondPageTag)->getChildByTag(MyStoreLayer::kPlatformNoticeTag), nullptr)
        << "a page of the real platform says nothing";
    // The notice is decided when the page is built, so the store is taken down and the page opened
    // again under the sandbox.
    store()->removeStore();

    // Creating the object is enough to put it in the platform's place; nothing else hands it to
    // the store. It must therefore live until the end of the test.
    SandboxStore sandbox(data.path());
    press(walletItem(MyLifeCornDiamond::kDiamondAddTag));
    host.advance(1.1);
    auto* notice = dynamic_cast<Label*>(
        page(MyStoreLayer::kDiamondPageTag)->getChildByTag(MyStoreLayer::kPlatformNoticeTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getString(), sandbox.notice());
    EXPECT_NE(notice->getString().find("SANDBOX"), std::string::npos) << "the notice says it is a sandbox";

    // The sheet names the pack and its price; the player may still say no.
    auto sheetButton = [](const char* frame) -> Node* {
        auto found = nodesBelow(store()->getChildByTag(SandboxStore::kSheetTag), [&](Node* n) {
            auto* item = dynamic_cast<MenuItemSprite*>(n);
            auto* image = item ? dynamic_cast<Sprite*>(item->getNormalImage()) : nullptr;
            return image && image->getDisplayName() == frame;
        });
        return found.empty() ? nullptr : found.front();
    };
    // The purchase comes last on purpose of the counts below: after two refusals and one yes, 30 +
    // 52 = 82 diamonds show that neither Back nor Cancel credited anything.
    for (const char* answer : {"back", "askCancel00.png", "askBuy00.png"}) {
        SCOPED_TRACE(answer);
        press(itemBelow(page(MyStoreLayer::kDiamondPageTag), 1));
        Node* sheet = store()->getChildByTag(SandboxStore::kSheetTag);
        ASSERT_NE(sheet, nullptr);
        const auto texts = nodesBelow(sheet, [](Node* n) {
            // Pack 1 is the second one, counted from 0: 52 diamonds, at the second of the
            // delivered prices.
            auto* l = dynamic_cast<Label*>(n);
            return l && l->getString() == "52 diamonds for US$2.99";
        });
        EXPECT_EQ(texts.size(), 1u);
        if (std::string(answer) == "back") {
            EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->pressBack()) << "Back cancels the sheet";
            host.step();
        } else {
            press(sheetButton(answer));
        }
        EXPECT_EQ(store()->getChildByTag(SandboxStore::kSheetTag), nullptr);
    }
    EXPECT_EQ(stored("diamondNumName"), 82) << "once, for the purchase that went through";
    EXPECT_EQ(text(diamondLable), "82");
    // The first token has number 1 although two sheets were refused before, so a refusal uses up
    // no token. The record under that token marks the purchase as credited.
    EXPECT_EQ(stored(purchaseRecordKey("sandbox-1").c_str()), 1);
    // The token is consumed once and is the only one; a refused sheet leaves nothing to consume.
    EXPECT_EQ(sandbox.consumedTokens(), std::vector<std::string>{"sandbox-1"});
    EXPECT_NE(page(MyStoreLayer::kDiamondPageTag), nullptr) << "the page stays for the next purchase";
}

// ---- the wait sign and the glow ----------------------------------------------------------

TEST_F(StoreTest, TheWaitSignTurnsOnceInTwoAndAHalfSeconds) {
    // An empty name gives no sign at all, unlike a name whose picture cannot be found, which gives
    // a blank one further down.
    EXPECT_EQ(MyWaitting::createWithBgImage(""), nullptr);
    MyWaitting* sign = MyWaitting::createWithBgImage("loading.png");
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->picture, nullptr);
    const Size s = sign->picture->getContentSize();
    EXPECT_GT(s.width, 0.f);
    EXPECT_EQ(sign->getContentSize(), s);
    sign->setPosition(100, 200);
    scene->addChild(sign);
    // Placed by its centre.
    EXPECT_EQ(sceneBox(sign).origin, Vec2(100 - s.width / 2, 200 - s.height / 2));
    sign->startAnimation();
    host.advance(1.25);
    // Half of the 2.5 seconds makes half a turn. The tolerance of one degree allows for the time
    // being cut into frames.
    EXPECT_NEAR(sign->picture->getRotation(), 180.f, 1.f);
    sign->startAnimation();  // a second start does not speed it up
    host.advance(1.25);
    // The angle goes on past the first half turn to 360 and is not reset. Two animations running
    // side by side would have turned it by 360 degrees in this half alone and ended near 540.
    EXPECT_NEAR(sign->picture->getRotation(), 180.f + 180.f, 1.f);
    sign->stopAnimation();
    const float angle = sign->picture->getRotation();
    host.advance(1.0);
    EXPECT_EQ(sign->picture->getRotation(), angle);
    // A missing picture leaves a blank sign, not none.
    test::LogCapture logs;
    MyWaitting* blank = MyWaitting::createWithBgImage("no-such-wait.png");
    ASSERT_NE(blank, nullptr);
    // The blank sign must take a start as well, since its callers do not ask whether the picture
    // was found.
    blank->startAnimation();
}

TEST_F(StoreTest, TheGlowPlaysItsFiftyFiveFramesThenRestsASecond) {
    walletOf(3, 500, 30);
    // The clock is read before the press, and every sample below is measured from this moment.
    const double opened = host.virtualTime();
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    Node* hearts = page(MyStoreLayer::kHeartPageTag);
    Sprite* heart = spriteBelow(hearts, "bigHeart.png");
    ASSERT_NE(heart, nullptr);
    // The glow shows a different picture from frame to frame, so it is found by the beginning of
    // the name and not by a full one.
    Sprite* halo = nullptr;
    for (Node* n : hearts->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getDisplayName().rfind("halo_", 0) == 0) halo = s;
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->getPosition(), heart->getPosition());
    EXPECT_LT(halo->getLocalZOrder(), heart->getLocalZOrder()) << "the glow behind the heart";
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Sampled half a picture into each, well clear of the frame the glow started in.
    const double picture = 1.0 / 18.0;
    struct Sample {
        double at;  // seconds since the page opened
        const char* frame;
    };
    // The first two samples fall in the run, the second on its last picture. At 55 pictures plus
    // 0.9 seconds the rest is still on and the last picture has to stay. Half a picture after the
    // full second the run is back at its first one, and three pictures later at halo_3, so it goes
    // on and does not merely jump back.
    for (Sample s : {Sample{picture * 20.5, "halo_20.png"}, Sample{picture * 54.5, "halo_54.png"},
                     Sample{picture * 55 + 0.9, "halo_54.png"}, Sample{picture * 55.5 + 1.0, "halo_0.png"},
                     Sample{picture * 58.5 + 1.0, "halo_3.png"}}) {
        // Advances to an absolute time since the opening, not by a fixed step, so rounding in one
        // advance does not add to the next.
        host.advance(opened + s.at - host.virtualTime());
        EXPECT_TRUE(halo->isFrameDisplayed(frames->getSpriteFrameByName(s.frame)))
            << s.at << " s: " << halo->getDisplayName();
    }
}

TEST_F(StoreTest, EveryPageAndDialogFindsAllItsArt) {
    walletOf(3, 500, 100);
    // Strict mode belongs to the shared caches and outlasts the test, so it is switched off again
    // below. An ASSERT between the two places would return early and leave it on for the tests
    // that follow.
    SpriteFrameCache::getInstance()->setStrict(true);
    TextureCache::getInstance()->setStrict(true);
    test::LogCapture logs;
    press(walletItem(MyLifeCornDiamond::kHeartAddTag));
    press(itemBelow(page(MyStoreLayer::kHeartPageTag), MyStoreLayer::kHeartBuyTag));
    answer(store(), true);
    press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
    // Opens the coin page directly in the store that still shows the heart page. 100 - 12 = 88
    // diamonds are left, enough for pack 10, so the question and the thanks are built here as
    // well.
    store()->buyCorn();
    press(itemBelow(page(MyStoreLayer::kCornPageTag), 10));
    answer(store(), true);
    press(itemBelow(successDialogOn(store()), Node::kInvalidTag));
    store()->buyDiamond(PlayerTexts::shortOfDiamonds(1, PlayerTexts::ShortFor::Heart));  // with the line saying why
    // Long enough even if no prices arrive: the whole wait, the second the page needs to come in,
    // and half a second to spare.
    host.advance(MyStoreLayer::kPriceWaitSeconds + 1.5);
    SpriteFrameCache::getInstance()->setStrict(false);
    TextureCache::getInstance()->setStrict(false);
    // Goes through all lines instead of stopping at the first, so one run names every picture that
    // is missing.
    for (const std::string& line : logs.lines()) EXPECT_EQ(line.find("error: missing"), std::string::npos) << line;
}

}  // namespace
