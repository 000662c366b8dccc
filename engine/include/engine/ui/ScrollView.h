#pragma once
// A clipped window onto a larger inner container that holds the children.
//
// The inner container's lower-left corner sits at getInnerContainerPosition()
// in the view's space, between (view size − inner size) and (0, 0) on each
// axis: a vertical view at y = height − inner height shows the top of the
// container, at y = 0 its bottom. A new view shows the top-left.
//
// Children added to the view go into the inner container, and the view's child
// lookups (getChildren, getChildByTag, getChildByName) answer for it.
//
// Dragging: a finger that moves more than kDragThreshold points along the
// scroll axis drags the container with it (the content stays under the finger).
// A press on a widget inside (a button) is a tap until then; once the drag
// starts the widget hears canceled and the view follows the finger. Without
// bounce the container stops at the ends; with bounce it can be pulled past them
// (at half the finger's speed) and springs back when released.
//
// Scrolling over time runs on the frame clock and lands exactly on its target in
// the frame where its time has elapsed. A touch that the view follows stops it.
#include <vector>

#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

class ScrollView : public Layout {
public:
    static constexpr float kDragThreshold = 10.f;  // points, in scene space
    static constexpr float kBounceSeconds = 0.3f;

    static ScrollView* create();

    void setDirection(ScrollDirection d) { m_direction = d; }
    ScrollDirection getDirection() const { return m_direction; }
    void setBounceEnabled(bool on) { m_bounce = on; }
    bool isBounceEnabled() const { return m_bounce; }

    Layout* getInnerContainer() const { return m_inner.get(); }
    // At least the view's size on each axis. Resizing the container or the view
    // keeps the row shown at the view's top there, as far as the new sizes allow.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Clamped to the range above.
    void setInnerContainerPosition(const Vec2& position);
    Vec2 getInnerContainerPosition() const;

    // 0 % shows the top of the container, 100 % its bottom (clamped to 0..100).
    void jumpToPercentVertical(float percent);
    // 0 % shows the left end, 100 % the right end.
    void jumpToPercentHorizontal(float percent);
    // The same over `seconds` (at once when not positive), easing out when
    // `attenuated`, linear otherwise.
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    bool isAutoScrolling() const { return m_autoScrolling; }
    void stopAutoScroll();
    // A finger is dragging the container.
    bool isDragging() const { return m_dragging; }

    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    const std::vector<Node*>& getChildren() const override;
    size_t getChildrenCount() const override;

    const char* kind() const override { return "scrollview"; }
    void cleanup() override;
    void onExit() override;

protected:
    ScrollView();
    bool init() override;
    void onSizeChanged() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

private:
    // The lowest (most negative) corner position; the highest is (0, 0).
    Vec2 minPosition() const;
    Vec2 clamped(const Vec2& p) const;
    void setPositionUnclamped(const Vec2& p);
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void stepAutoScroll(float dt);

    void beginTracking(Touch* touch);
    // True once the touch drags the container.
    bool trackMove(Touch* touch);
    void endTracking(Touch* touch);

    RefPtr<Layout> m_inner;
    Size m_requestedInnerSize;
    float m_fittedHeight = 0;  // the view's height when the container was last fitted
    ScrollDirection m_direction = ScrollDirection::Vertical;
    bool m_bounce = false;

    bool m_following = false;  // a touch of its own or of a descendant
    bool m_dragging = false;
    int m_touchId = -1;
    Vec2 m_touchStartScene;
    Vec2 m_touchStartLocal;  // the same point in the view's space
    Vec2 m_innerAtTouchStart;

    bool m_autoScrolling = false;
    Vec2 m_autoFrom, m_autoTo;
    double m_autoDuration = 0, m_autoElapsed = 0;
    bool m_autoAttenuated = false;
};

}  // namespace ui
}  // namespace engine
