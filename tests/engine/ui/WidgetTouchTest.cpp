/*
 * Sends simulated touches through a small widget tree and checks who receives them, in which order
 * the events arrive and how the button looks meanwhile; a last test covers lookup by name and by
 * tag. The fixture builds the same tree for each test: a touch-enabled panel over the whole
 * screen, a plain layout in it, and a button in that. The recorders put "name:event" strings into
 * one shared list, so a touch the button does not take shows up as "back:" entries instead of as
 * silence.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

using Events = std::vector<std::string>;

class WidgetTouchTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("btn_n.png", 100, 40);
        addFrame("btn_p.png", 100, 40);
        // A touch-enabled panel over the whole screen, behind everything else.
        back = Layout::create();
        back->setName("back");
        back->setContentSize(Director::getInstance()->getVisibleSize());
        back->setTouchEnabled(true);
        record(back);
        scene->addChild(back);
        parent = Layout::create();
        parent->setName("parent");
        // The parent is not made touch-enabled here and has no recorder, so a tap that misses the
        // button is expected to pass through it to the panel.
        parent->setContentSize(Size(720, 1280));
        back->addChild(parent);
        button = Button::create(LayoutImage::frame("btn_n.png"), LayoutImage::frame("btn_p.png"));
        button->setName("btn");
        button->setPosition(200, 300);  // centred there: covers (150..250, 280..320)
        record(button);
        parent->addChild(button);
    }

    // Raw pointers into the tree, which keeps the widgets alive. SetUp assigns all three afresh,
    // so a test may tear down and set up again in its own body.
    Layout* back = nullptr;
    Layout* parent = nullptr;
    Button* button = nullptr;
};

TEST_F(WidgetTouchTest, TapReportsBeganThenEndedAndShowsPressedWhileHeld) {
    host.touchBegan(at(200, 300));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getLook(), Button::Look::Pressed);
    EXPECT_EQ(button->getDisplayName(), "btn_p.png");
    host.touchMoved(at(210, 305));
    host.touchEnded(at(210, 305));
    EXPECT_EQ(events, (Events{"btn:began", "btn:moved", "btn:ended"}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->getDisplayName(), "btn_n.png");
}

TEST_F(WidgetTouchTest, LiftingOutsideCancelsAndTheLookFollowsTheFinger) {
    host.touchBegan(at(200, 300));
    // x = 400 lies past the button's right edge at 250, while the later 240 is back inside.
    host.touchMoved(at(400, 300));
    EXPECT_FALSE(button->isHighlighted()) << "off the button it shows its normal look";
    host.touchMoved(at(240, 300));
    EXPECT_TRUE(button->isHighlighted());
    host.touchMoved(at(400, 300));
    host.touchEnded(at(400, 300));
    // The button keeps the touch it took at the start: moves outside it are still reported to it,
    // and only the place of lifting decides between ended and canceled.
    EXPECT_EQ(events, (Events{"btn:began", "btn:moved", "btn:moved", "btn:moved", "btn:canceled"}));
}

TEST_F(WidgetTouchTest, WhoTakesATap) {
    struct Case {
        const char* what;
        std::function<void(Button*, Layout*)> setUp;
        Vec2 tap;
        bool buttonTakesIt;
    };
    // Taps are chosen against the box (150..250, 280..320): (150, 280) is its very corner and
    // still counts, (200, 321) is one point above the top. With the parent at scale 2 the box
    // becomes (300..500, 560..640), so (400, 630) hits it only because of the scale.
    const Case cases[] = {
        {"plain, inside", [](Button*, Layout*) {}, {200, 300}, true},
        {"plain, on the corner", [](Button*, Layout*) {}, {150, 280}, true},
        {"plain, just outside", [](Button*, Layout*) {}, {200, 321}, false},
        {"not touch-enabled", [](Button* b, Layout*) { b->setTouchEnabled(false); }, {200, 300}, false},
        {"not touch-enabled and dim",
         [](Button* b, Layout*) {
             b->setTouchEnabled(false);
             b->setBright(false);
         },
         {200, 300},
         false},
        // Dim is a look: the level bar waiting to be bought is dim and takes taps.
        {"dim but touch-enabled", [](Button* b, Layout*) { b->setBright(false); }, {200, 300}, true},
        {"disabled", [](Button* b, Layout*) { b->setEnabled(false); }, {200, 300}, false},
        {"hidden", [](Button* b, Layout*) { b->setVisible(false); }, {200, 300}, false},
        {"hidden parent", [](Button*, Layout* p) { p->setVisible(false); }, {200, 300}, false},
        {"scaled up by its parent", [](Button*, Layout* p) { p->setScale(2); }, {400, 630}, true},
        // The parent clips to (0..200, 0..1280): the button's right half is cut away.
        {"cut away by a clipping parent",
         [](Button*, Layout* p) {
             p->setContentSize(Size(200, 1280));
             p->setClippingEnabled(true);
         },
         {220, 300},
         false},
        {"inside a clipping parent",
         [](Button*, Layout* p) {
             p->setContentSize(Size(200, 1280));
             p->setClippingEnabled(true);
         },
         {180, 300},
         true},
        {"outside a parent that does not clip", [](Button*, Layout* p) { p->setContentSize(Size(200, 1280)); },
         {220, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an untouched tree, since a button hidden or disabled by one row would
        // spoil the next. The framework runs SetUp once per test, not per row, so the pair is
        // called by hand, tearing down first.
        TearDown();
        SetUp();
        events.clear();
        c.setUp(button, parent);
        host.tap(at(c.tap.x, c.tap.y));
        // The taker swallows the touch; otherwise it reaches the panel behind.
        EXPECT_EQ(events, c.buttonTakesIt ? (Events{"btn:began", "btn:ended"}) : (Events{"back:began", "back:ended"}));
    }
}

TEST_F(WidgetTouchTest, CallbackMayRemoveItsOwnWidget) {
    // This listener takes the recorder's place: the expected events below carry no "btn:" prefix.
    button->addTouchEventListener([this](Widget* sender, TouchEventType type) {
        events.push_back(touchEventTypeName(type));
        if (type == TouchEventType::Ended) sender->removeFromParent();
    });
    host.tap(at(200, 300));
    EXPECT_EQ(events, (Events{"began", "ended"}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    host.step();  // the pool lets the button go
    host.tap(at(200, 300));
    // With the button gone, the same tap now falls through to the panel.
    EXPECT_EQ(events, (Events{"began", "ended", "back:began", "back:ended"}));
}

TEST_F(WidgetTouchTest, RemovedAndAddedAgainStillTakesTouches) {
    // The extra reference keeps the button alive while no parent holds it; once it is added again
    // the parent holds it and the reference can be given back.
    button->retain();
    button->removeFromParent();  // clean-up drops its listener
    parent->addChild(button);
    button->release();
    host.tap(at(200, 300));
    EXPECT_EQ(events, (Events{"btn:began", "btn:ended"}));
}

// ---- lookup -------------------------------------------------------------------

TEST_F(WidgetTouchTest, SeekFindsTheFirstMatchDepthFirstInTheOrderOfAdding) {
    // root
    //   a (z 5)          tag 7
    //     deep "dup"     tag 9
    //   b (z -1) "dup"   tag 9
    //   scroll
    //     inside "in"    tag 11
    Layout* root = Layout::create();
    root->setName("root");
    root->setTag(3);
    Layout* a = Layout::create();
    a->setTag(7);
    // The z-orders 5 and -1 are the reverse of the order of adding. After sorting, b stands before
    // a, and a search that followed the sorted order would find b first.
    root->addChild(a, 5);
    ImageView* deep = ImageView::create();
    deep->setName("dup");
    deep->setTag(9);
    a->addChild(deep);
    Button* b = Button::create();
    b->setName("dup");
    b->setTag(9);
    root->addChild(b, -1);
    ScrollView* scroll = ScrollView::create();
    root->addChild(scroll);
    ImageView* inside = ImageView::create();
    inside->setName("in");
    inside->setTag(11);
    scroll->addChild(inside);
    scene->addChild(root);
    drawFrame();  // drawing sorts the children by z-order; the search must not care

    // b is a direct child of the root and deep is a level lower, yet deep wins: a was added first,
    // and its whole subtree is searched before b.
    EXPECT_EQ(seekWidgetByName(root, "dup"), deep);
    EXPECT_EQ(seekWidgetByTag(root, 9), deep);
    EXPECT_EQ(seekWidgetByName(root, "root"), root) << "the root itself comes first";
    EXPECT_EQ(seekWidgetByTag(root, 3), root);
    EXPECT_EQ(seekWidgetByTag(root, 7), a);
    // The search must also get through a scroll view to what was added to it.
    EXPECT_EQ(seekWidgetByName(root, "in"), inside);
    EXPECT_EQ(seekWidgetByTag(root, 11), inside);
    EXPECT_EQ(seekWidgetByName(root, "nobody"), nullptr);
    EXPECT_EQ(seekWidgetByTag(root, 12), nullptr);
    EXPECT_EQ(seekWidgetByName(nullptr, "dup"), nullptr);
    EXPECT_EQ(seekWidgetByName(a, "dup"), deep) << "only below the root given";
    // Both holders of tag 9 must go, because removing one alone would still leave a match.
    b->removeFromParent();
    deep->removeFromParent();
    EXPECT_EQ(seekWidgetByTag(root, 9), nullptr);
}

}  // namespace
