// The wallet bar: first-run values, hearts with the full icon or the countdown,
// paying diamonds for a level bar, and the scene after a bought heart.
#include <gtest/gtest.h>

#include <string>

#include "MainGame.h"
#include "engine/Label.h"
#include "support/MapFixture.h"

using namespace engine;

namespace {

// The fixture looks the bar up afresh through the singleton on each call, because a map build
// replaces the bar and a pointer kept across openMap would point at the old one.
class WalletTest : public test::MapTest {
protected:
    static MyLifeCornDiamond* wallet() { return MyLifeCornDiamond::sharedMyLifeCornDiamond(); }
    // Gives null both when there is no bar and when the bar has no child with this tag, so a null
    // result alone does not tell the two apart.
    static Node* onBar(int tag) { return wallet()->getBar() ? wallet()->getBar()->getChildByTag(tag) : nullptr; }
    // A missing child and a child that is not a LabelAtlas both read as "(none)", so a test can
    // expect absence with a plain string comparison.
    static std::string textOn(int tag) {
        auto* l = dynamic_cast<LabelAtlas*>(onBar(tag));
        return l ? l->getString() : "(none)";
    }
    // The fallback of -10 is a value no test here writes, so reading it back means the key was
    // never stored.
    static int stored(const char* key) { return PlayerState::readInt(key, -10); }
};

TEST_F(WalletTest, TheFirstMapBuildWritesAndShowsTheStartingWallet) {
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(stored("heartNumName"), 5);
    EXPECT_EQ(stored("cornNumName"), 500);
    EXPECT_EQ(stored("diamondNumName"), 30);
    // The countdown is stored as three numbers: minutes, tens of seconds and units of seconds. 29,
    // 5 and 9 stand for 29:59.
    EXPECT_EQ(stored("minitStrKey"), 29);
    EXPECT_EQ(stored("second1StrKey"), 5);
    EXPECT_EQ(stored("second2StrKey"), 9);
    EXPECT_EQ(textOn(MyLifeCornDiamond::kHeartLabelTag), "5");
    EXPECT_EQ(textOn(MyLifeCornDiamond::kCornLabelTag), "500");
    EXPECT_EQ(textOn(MyLifeCornDiamond::kDiamondLabelTag), "30");
    // The global label pointers must be the very nodes on the bar; otherwise code that sets text
    // through them would change something the player does not see.
    EXPECT_EQ(heartLable, onBar(MyLifeCornDiamond::kHeartLabelTag));
    EXPECT_EQ(cornLable, onBar(MyLifeCornDiamond::kCornLabelTag));
    EXPECT_EQ(diamondLable, onBar(MyLifeCornDiamond::kDiamondLabelTag));
    EXPECT_NE(onBar(MyLifeCornDiamond::kFullIconTag), nullptr);
    EXPECT_EQ(onBar(MyLifeCornDiamond::kCountDownTag), nullptr);
    EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr) << "full hearts need no timer";
    // The bar spans the screen and touches its top edge.
    const Rect bar = sceneBox(wallet()->getBar());
    const Size v = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(bar.size.width, v.width);
    EXPECT_FLOAT_EQ(bar.maxY(), v.height);
}

TEST_F(WalletTest, HeartsShowTheFullIconOrTheCountdownAndSetTheTimer) {
    struct Case {
        int hearts;
        int minutes, tens, units;  // stored countdown, -1: none
        const char* countdown;     // shown, or null for none
        bool full;
        bool timerRestarted;
    };
    // Minutes and tens are not padded beyond the format, so 0, 0, 7 shows as "0:07". With nothing
    // stored, four hearts show the full 29:59. Five hearts bring the icon, and seven bring neither
    // icon nor countdown.
    const Case cases[] = {
        {3, 12, 3, 4, "12:34", false, true},
        {0, 0, 0, 7, "0:07", false, true},
        {4, -1, -1, -1, "29:59", false, true},
        {5, 12, 3, 4, nullptr, true, false},
        {7, 12, 3, 4, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        // Clearing comes before the writes, so the case without a stored countdown does not pick
        // up the 12:34 of an earlier one.
        clearStore();
        storeHearts(c.hearts);
        if (c.minutes >= 0) {
            PlayerState::writeInt("minitStrKey", c.minutes);
            PlayerState::writeInt("second1StrKey", c.tens);
            PlayerState::writeInt("second2StrKey", c.units);
        }
        MyGoalSchedule::stop();
        // The interval of 2 and delay of 0.5 differ from the 1 and 0 expected below, so a timer
        // merely left running would fail the check.
        MyGoalSchedule::start(2.0f, 0.5f);  // a timer from before, to be replaced
        ASSERT_NE(openMap(), nullptr);
        EXPECT_EQ(textOn(MyLifeCornDiamond::kHeartLabelTag), std::to_string(c.hearts));
        EXPECT_EQ(textOn(MyLifeCornDiamond::kCountDownTag), c.countdown ? c.countdown : "(none)");
        EXPECT_EQ(onBar(MyLifeCornDiamond::kFullIconTag) != nullptr, c.full);
        if (c.timerRestarted) {
            ASSERT_NE(MyGoalSchedule::m_pSchedule, nullptr);
            EXPECT_EQ(MyGoalSchedule::m_pSchedule->interval(), 1.0f);
            EXPECT_EQ(MyGoalSchedule::m_pSchedule->delay(), 0.0f);
        } else if (c.full) {
            // With exactly five hearts the timer started above must be gone, and the stored 12:34
            // must have been set back to 29:59.
            EXPECT_EQ(MyGoalSchedule::m_pSchedule, nullptr);
            EXPECT_EQ(stored("minitStrKey"), 29);
            EXPECT_EQ(stored("second1StrKey"), 5);
            EXPECT_EQ(stored("second2StrKey"), 9);
        } else {
            EXPECT_EQ(stored("minitStrKey"), 12) << "more than five hearts leave the countdown alone";
        }
    }
}

TEST_F(WalletTest, TheHeartLabelCountdownAndIconsFollowTheTimer) {
    PlayerState::writeInt("heartNumName", 2);
    ASSERT_NE(openMap(), nullptr);
    // This changes only the label under test; two hearts were stored before the map was built, so
    // the bar starts out with a countdown to work on.
    wallet()->displayHeartNum(3);
    EXPECT_EQ(textOn(MyLifeCornDiamond::kHeartLabelTag), "3");
    wallet()->displayHeartNum(6);
    EXPECT_EQ(textOn(MyLifeCornDiamond::kHeartLabelTag), "3") << "counts above five are not shown";
    wallet()->countDownHeartNum(8, 0, 5);
    EXPECT_EQ(textOn(MyLifeCornDiamond::kCountDownTag), "8:05");
    // Hearts full: the countdown goes and the icon comes, once.
    wallet()->removeCountDownIcon();
    wallet()->addFullIcon();
    // The second call must add nothing. The icons are counted by walking the children, since a
    // lookup by tag returns a single node and would hide a duplicate.
    wallet()->addFullIcon();
    EXPECT_EQ(onBar(MyLifeCornDiamond::kCountDownTag), nullptr);
    int icons = 0;
    for (Node* n : wallet()->getBar()->getChildren()) icons += n->getTag() == MyLifeCornDiamond::kFullIconTag;
    EXPECT_EQ(icons, 1);
    wallet()->countDownHeartNum(1, 2, 3);  // nothing to show it on
    wallet()->removeFullIcon();
    EXPECT_EQ(onBar(MyLifeCornDiamond::kFullIconTag), nullptr);
}

TEST_F(WalletTest, WithoutABarTheTimerCallsDoNothing) {
    // The timer may run after a return to the foreground, before any map was built.
    RefPtr<MyLifeCornDiamond> fresh(new MyLifeCornDiamond());
    // The RefPtr holds its own reference, so the one from new is given up here and the object goes
    // away with the RefPtr.
    fresh->release();
    fresh->displayHeartNum(2);
    fresh->countDownHeartNum(1, 2, 3);
    fresh->addFullIcon();
    fresh->removeFullIcon();
    fresh->removeCountDownIcon();
    EXPECT_EQ(fresh->getBar(), nullptr);
    // The calls must not build a bar or add a node as a side effect either.
    EXPECT_EQ(fresh->getChildrenCount(), 0u);
}

TEST_F(WalletTest, PayingDiamondsTakesThemOnlyWhenThereAreEnough) {
    struct Case {
        int diamonds;  // -1: never stored
        bool paid;
        int after;
    };
    ASSERT_NE(openMap(), nullptr);
    // The expected results rest on a price of 20: 20 leaves 0, 100 leaves 80, and 19 is refused
    // and kept. With no stored count the purchase is refused and the key stays unwritten, hence
    // -10.
    for (Case c : {Case{20, true, 0}, Case{19, false, 19}, Case{100, true, 80}, Case{-1, false, -10}}) {
        if (c.diamonds >= 0) {
            PlayerState::writeInt("diamondNumName", c.diamonds);
        } else {
            // The map build has already stored a starting count, so the store must be emptied to
            // get the never-stored case.
            clearStore();
        }
        // The marker shows whether the purchase touched the label: it must survive a refusal and
        // give way to the new count after a payment.
        diamondLable->setString("?");
        EXPECT_EQ(wallet()->buyLevelBarUseDiamond(MyLevel::kLevelBarPrice), c.paid) << c.diamonds;
        EXPECT_EQ(stored("diamondNumName"), c.after) << c.diamonds;
        EXPECT_EQ(diamondLable->getString(), c.paid ? std::to_string(c.after) : "?") << c.diamonds;
    }
}

TEST_F(WalletTest, EachMapBuildReplacesTheBarAndItsLabelsOutliveTheMap) {
    ASSERT_NE(openMap(), nullptr);
    // Holding the first bar keeps it alive after its removal, so its parent can still be read and
    // its address cannot be reused by the second bar.
    RefPtr<Sprite> first(wallet()->getBar());
    PlayerState::writeInt("cornNumName", 777);
    ASSERT_NE(openMap(), nullptr);
    EXPECT_NE(wallet()->getBar(), first.get());
    EXPECT_EQ(first->getParent(), nullptr) << "the old bar is gone";
    int bars = 0;
    // getBar names only the newest bar, so the sprites under the wallet are counted to catch an
    // old one that stayed attached.
    for (Node* n : wallet()->getChildren()) bars += dynamic_cast<Sprite*>(n) != nullptr;
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(cornLable->getString(), "777");
    // Into play: the labels stay for the result dialogs to update.
    Director::getInstance()->replaceScene(MainGame::createScene());
    // One step lets the scene change take effect before the labels are looked at again.
    host.step();
    ASSERT_NE(cornLable, nullptr);
    EXPECT_EQ(cornLable->getParent(), wallet()->getBar());
    cornLable->setString("900");
    EXPECT_EQ(textOn(MyLifeCornDiamond::kCornLabelTag), "900");
}

TEST_F(WalletTest, AfterABoughtHeartTheGameGoesOnWhereTheHeartsAllow) {
    struct Case {
        int hearts;
        bool play;
    };
    for (Case c : {Case{1, true}, Case{0, false}}) {
        PlayerState::writeInt("heartNumName", c.hearts);
        ASSERT_NE(openMap(), nullptr);
        wallet()->reLoadingMainGameLayerWhenBuyHeartDone();
        host.step();
        // The first child of the running scene is the layer, and its type tells where the player
        // ended up: one heart leads into play, none leads back to the map.
        Node* layer = Director::getInstance()->getRunningScene()->getChildren()[0];
        EXPECT_EQ(dynamic_cast<MainGame*>(layer) != nullptr, c.play) << c.hearts;
        EXPECT_EQ(dynamic_cast<MyLevel*>(layer) != nullptr, !c.play) << c.hearts;
    }
}

}  // namespace
