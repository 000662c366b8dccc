/*
 * Drags, taps and steps frames on a scroll view holding one button, then checks where the inner
 * container stands and which events the button saw. Scrolled vertically, the container moves
 * between view height minus container height, where its top shows, and 0, where its bottom shows;
 * with the sizes from SetUp that is -800 to 0, and the expected positions are worked out from that
 * range. SetUp gives each test the same starting state, and record fills events with the button's
 * touches in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

using Events = std::vector<std::string>;

// A 300 × 400 view at (100, 100) onto a 300 × 1200 container. It starts showing
// the top: the container's lower-left corner at (0, -800). The button sits at
// (150, 1000) in the container, so at (250, 300) on the screen.
class ScrollViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        addFrame("btn.png", 100, 40);
        holder = Layout::create();
        scene->addChild(holder);
        view = ScrollView::create();
        view->setName("view");
        view->setPosition(100, 100);
        view->setContentSize(Size(300, 400));
        view->setInnerContainerSize(Size(300, 1200));
        holder->addChild(view);
        button = Button::create(LayoutImage::frame("btn.png"));
        button->setName("btn");
        button->setPosition(150, 1000);
        record(button);
        view->addChild(button);
    }
    float innerY() const { return view->getInnerContainerPosition().y; }

    Layout* holder = nullptr;
    ScrollView* view = nullptr;
    Button* button = nullptr;
};

TEST_F(ScrollViewTest, StartsAtTheTopAndATapReachesTheButtonInside) {
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -800));
    host.tap(at(250, 300));
    EXPECT_EQ(events, (Events{"btn:began", "btn:ended"}));
    // A finger that wobbles less than the drag threshold still taps.
    events.clear();
    // Two steps, so two moved events. The finger ends about 8.5 points away, which is still under
    // the threshold.
    host.drag(at(250, 300), at(253, 308), 2);
    EXPECT_EQ(events, (Events{"btn:began", "btn:moved", "btn:moved", "btn:ended"}));
    EXPECT_EQ(innerY(), -800);
}

TEST_F(ScrollViewTest, DragScrollsWithTheFingerAndCancelsThePressOnTheButton) {
    host.touchBegan(at(250, 300));
    host.touchMoved(at(250, 305));  // within the threshold: still a press
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FALSE(view->isDragging());
    // The step to 320, 20 points from the start, crosses the threshold: the view takes the touch
    // over and the button gets canceled. The later moves reach the view alone. The scroll counts
    // from where the finger went down, hence 360 - 300 = 60.
    for (float y : {320.f, 340.f, 360.f}) host.touchMoved(at(250, y));
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(button->isHighlighted());
    host.touchEnded(at(250, 360));
    EXPECT_EQ(events, (Events{"btn:began", "btn:moved", "btn:canceled"}));
    EXPECT_EQ(innerY(), -740) << "the content stays under the finger: 60 points up";
    EXPECT_FALSE(view->isDragging());
    // The button moved with the content and is still tappable there.
    events.clear();
    host.tap(at(250, 360));
    EXPECT_EQ(events, (Events{"btn:began", "btn:ended"}));
}

TEST_F(ScrollViewTest, PressesWhoseEndsWereDroppedLeaveNothingStuck) {
    // The game locks input while something moves: a lifting finger may never be heard.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // With the dispatcher off the lift is lost; it goes on again at once so that the next touch is
    // heard.
    auto liftUnheard = [&](Vec2 where) {
        dispatcher->setEnabled(false);
        host.touchEnded(where);
        dispatcher->setEnabled(true);
    };
    host.touchBegan(at(250, 300));  // a press on the button
    liftUnheard(at(250, 300));
    host.tap(at(250, 300));
    // The first began has no partner: the lost press is replaced without a canceled event, and the
    // new tap runs its full course.
    EXPECT_EQ(events, (Events{"btn:began", "btn:began", "btn:ended"}));

    host.touchBegan(at(130, 200));  // a drag of the view
    host.touchMoved(at(130, 300));
    EXPECT_EQ(innerY(), -700);
    liftUnheard(at(130, 300));
    // From -700 up by 60. Measured from the lost drag's start at y 200, the finger would have gone
    // 260.
    host.drag(at(130, 400), at(130, 460), 3);
    EXPECT_EQ(innerY(), -640) << "the new drag starts from where the content is";
}

TEST_F(ScrollViewTest, DragOnEmptySpaceScrollsToo) {
    // x = 130 is left of the button, which covers 200 to 300 on the screen, so the touch meets the
    // view directly.
    host.drag(at(130, 200), at(130, 330), 4);
    EXPECT_EQ(innerY(), -670);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, DragFollowsTheFingerInsideAScaledParent) {
    holder->setScale(2);  // the view now covers (200..800, 200..1000) on the screen
    host.drag(at(button), at(button) + Vec2(0, -60), 3);
    EXPECT_EQ(innerY(), -770) << "60 screen points are 30 of the view's";
    // The first of the three steps is already 20 points long, so the press is canceled before a
    // moved event.
    EXPECT_EQ(events, (Events{"btn:began", "btn:canceled"}));
}

TEST_F(ScrollViewTest, DragStopsAtTheEndsWithoutBounce) {
    struct Case {
        float fromY, toY, expectedY;
    };
    // Screen y up; the view covers y 100..500. Content moves with the finger.
    for (Case c : {Case{300, 150, -800}, Case{150, 480, -470}, Case{110, 1200, 0}, Case{490, 1270, -20}}) {
        // Back to -800 before each case. The first would reach -950 and stops at -800; the third
        // would reach 290 and stops at 0. A finger that leaves the view goes on scrolling it.
        view->jumpToPercentVertical(0);
        host.drag(at(130, c.fromY), at(130, c.toY), 5);
        EXPECT_EQ(innerY(), c.expectedY) << c.fromY << " -> " << c.toY;
    }
}

TEST_F(ScrollViewTest, BouncePullsPastAnEndAndSpringsBack) {
    view->setBounceEnabled(true);
    host.touchBegan(at(130, 300));
    host.touchMoved(at(130, 200));  // 100 down from the top: half of it shows past the end
    EXPECT_EQ(innerY(), -850);
    host.touchEnded(at(130, 200));
    EXPECT_TRUE(view->isAutoScrolling());
    host.step(3);
    EXPECT_GT(innerY(), -850);
    EXPECT_LT(innerY(), -800);
    host.advance(ScrollView::kBounceSeconds);
    EXPECT_EQ(innerY(), -800);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, JumpToPercentMapsZeroToTheTopAndHundredToTheBottom) {
    struct Case {
        float percent, expectedY;
    };
    // y = -800 × (1 - percent / 100), so 25 gives -600; 150 and -20 count as 100 and 0.
    for (Case c : {Case{0, -800}, Case{25, -600}, Case{50, -400}, Case{100, 0}, Case{150, 0}, Case{-20, -800}}) {
        view->jumpToPercentVertical(c.percent);
        EXPECT_EQ(innerY(), c.expectedY) << c.percent;
    }
}

TEST_F(ScrollViewTest, ScrollToPercentLandsExactlyWhenItsTimeHasElapsed) {
    // As the level map does it: bring the button's height into view.
    const float percent = 100.f * button->getPositionY() / view->getInnerContainerSize().height;
    // 100 × 1000 / 1200 is about 83.3 percent. The duration is below one frame, so the first step
    // lands on the target.
    view->scrollToPercentVertical(percent, 0.005f, false);
    EXPECT_EQ(innerY(), -800) << "nothing moves before a frame";
    host.step();
    EXPECT_FLOAT_EQ(innerY(), -800.f / 6.f);  // 1000 / 1200 of the way down from the top
    EXPECT_FALSE(view->isAutoScrolling());

    struct Case {
        bool attenuated;
        float lowAtHalfTime, highAtHalfTime;
    };
    // From -800 to 0 in 0.5 s; eased out it has gone 7/8 of the way at half time.
    for (Case c : {Case{false, -400.5f, -399.5f}, Case{true, -100.5f, -99.5f}}) {
        view->jumpToPercentVertical(0);
        view->scrollToPercentVertical(100, 0.5f, c.attenuated);
        // Fifteen frames of 1/60 s are half the duration. Linear, 400 of 800 points are done and y
        // is -400; eased, 700 are done and y is -100. The half point each way absorbs rounding in
        // the frame times.
        host.step(15);
        EXPECT_GT(innerY(), c.lowAtHalfTime) << c.attenuated;
        EXPECT_LT(innerY(), c.highAtHalfTime) << c.attenuated;
        host.step(15);
        EXPECT_EQ(innerY(), 0) << c.attenuated;
        EXPECT_FALSE(view->isAutoScrolling());
    }
}

TEST_F(ScrollViewTest, ATouchStopsAScroll) {
    view->scrollToPercentVertical(100, 1.f, false);
    host.step(6);
    host.touchBegan(at(130, 200));
    const float held = innerY();
    EXPECT_GT(held, -800);
    // Without the touch, the one-second scroll would have finished within these 60 frames.
    host.step(60);
    EXPECT_EQ(innerY(), held);
    host.touchEnded(at(130, 200));
}

TEST_F(ScrollViewTest, InnerContainerIsAtLeastTheViewAndKeepsItsTopInPlace) {
    view->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 400));
    view->jumpToPercentVertical(50);
    EXPECT_EQ(innerY(), 0) << "nothing to scroll";
    view->setInnerContainerSize(Size(300, 2000));
    EXPECT_EQ(innerY(), -1600) << "the top still shows";
    view->jumpToPercentVertical(50);  // 800 of the container above the view's top
    // What stays fixed is the 800 points hidden above the view: y = view height - container height
    // + 800. That gives 400 - 2100 + 800 = -900 here and 300 - 2100 + 800 = -1000 for the shorter
    // view.
    view->setInnerContainerSize(Size(300, 2100));
    EXPECT_EQ(innerY(), -900);
    view->setContentSize(Size(300, 300));
    EXPECT_EQ(innerY(), -1000) << "a shorter view still shows the same row at its top";
    view->setContentSize(Size(300, 500));
    EXPECT_EQ(innerY(), -800);
    // Keeping the 800 would need 500 - 600 + 800 = 700, past the end, so y is held at 0.
    view->setInnerContainerSize(Size(300, 600));
    EXPECT_EQ(innerY(), 0) << "as far as the new size allows";
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer) {
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildren(), (std::vector<Node*>{button}));
    EXPECT_EQ(view->getChildrenCount(), 1u);
    button->setTag(4);
    // Called through Node, the lookups must still go to the inner container; this would fail if
    // ScrollView merely hid the base methods.
    Node* asNode = view;  // also through the node interface
    EXPECT_EQ(asNode->getChildByName("btn"), button);
    EXPECT_EQ(asNode->getChildByTag(4), button);
    asNode->removeChildByTag(4);
    EXPECT_EQ(view->getChildrenCount(), 0u);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);
    view->addChild(ImageView::create(), 2, "img");
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0u);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view) << "the container itself stays";
}

TEST_F(ScrollViewTest, HorizontalViewScrollsAlongX) {
    view->setDirection(ScrollDirection::Horizontal);
    // The range in x is 300 - 900 = -600 to 0, and percent runs the other way from the vertical
    // case: 0 is x = 0 and 100 is x = -600.
    view->setInnerContainerSize(Size(900, 400));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)) << "it starts at the left end";
    view->jumpToPercentHorizontal(100);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-600, 0));
    host.drag(at(200, 150), at(200, 450), 3);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-600, 0)) << "a vertical drag does not scroll it";
    host.drag(at(150, 300), at(350, 300), 3);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-400, 0));
    view->scrollToPercentHorizontal(50, 0.1f, true);
    host.advance(0.1);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-300, 0));
}

TEST_F(ScrollViewTest, ClipsItsChildrenToItsRectangle) {
    view->jumpToPercentVertical(100);  // the button is now at 1100, far above the view
    host.tap(at(250, 1100));
    EXPECT_TRUE(events.empty()) << "a button scrolled out of the view takes no taps";

    view->jumpToPercentVertical(0);
    const RenderQueue& q = drawFrame();
    // begin starts past the last index to mean not found, which the ASSERT below catches. It keeps
    // the first clip start, while end and buttonAt keep the last match.
    size_t begin = q.commands().size(), end = 0, buttonAt = 0;
    for (size_t i = 0; i < q.commands().size(); ++i) {
        const DrawCommand& c = q.commands()[i];
        if (c.kind == DrawCommand::Kind::ClipBegin && begin == q.commands().size()) begin = i;
        if (c.kind == DrawCommand::Kind::ClipEnd) end = i;
        if (c.kind == DrawCommand::Kind::Triangles && c.count > 0) buttonAt = i;
    }
    ASSERT_LT(begin, q.commands().size());
    EXPECT_LT(begin, buttonAt);
    EXPECT_LT(buttonAt, end);
    const DrawCommand& clip = q.commands()[begin];
    EXPECT_FALSE(clip.inverted);
    ASSERT_EQ(clip.count, 6u);
    // The bounds start inside out so that the first vertex sets all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = clip.first; i < clip.first + clip.count; ++i) {
        const Vec2& p = q.vertices()[i].pos;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    EXPECT_EQ(Rect(x0, y0, x1 - x0, y1 - y0), Rect(100, 100, 300, 400));

    // A plain panel clips only when asked to.
    view->removeFromParent();
    Layout* panel = Layout::create();
    panel->setContentSize(Size(50, 50));
    panel->addChild(ImageView::create(LayoutImage::frame("btn.png")));
    holder->addChild(panel);
    auto clips = [&] {
        size_t n = 0;
        for (const DrawCommand& c : drawFrame().commands()) n += c.kind == DrawCommand::Kind::ClipBegin;
        return n;
    };
    EXPECT_EQ(clips(), 0u);
    panel->setClippingEnabled(true);
    EXPECT_EQ(clips(), 1u);
}

}  // namespace
