/*
 * A clipped view onto a larger inner container, which is moved by dragging, by timed scrolling or
 * by direct jumps. Child calls are redirected to the container, so callers see its children as the
 * view's own. Touches arrive directly or through interceptTouchEvent from widgets inside, and both
 * routes feed the same begin, move and end tracking. A drag may pull the container past its ends;
 * lifting the finger then starts a timed scroll back into range.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Touch.h"

namespace engine {
namespace ui {
namespace {
const char* const kAutoScrollKey = "ui.autoscroll";

float clampPercent(float p) { return p >= 0.f ? std::min(p, 100.f) : 0.f; }  // NaN -> 0
}  // namespace

ScrollView* ScrollView::create() { return initAndAutorelease(new ScrollView()); }

ScrollView::ScrollView() {
    m_touchEnabled = true;
    setClippingEnabled(true);
}

bool ScrollView::init() {
    if (!Layout::init()) return false;
    m_inner = Layout::create();
    if (!m_inner) return false;
    // The base call is explicit because m_inner is already set: this class's own addChild would
    // try to put the container inside itself.
    Layout::addChild(m_inner.get(), 0);
    return true;
}

// ---- children live in the inner container -------------------------------------

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!m_inner) {
        Layout::addChild(child, localZOrder);
        return;
    }
    m_inner->addChild(child, localZOrder);
}

// Removing the inner container itself is silently refused, since the geometry methods use m_inner
// without a null check. Other nodes that are not in the container go to the base class.
void ScrollView::removeChild(Node* child, bool cleanup) {
    if (m_inner && child && child->getParent() == m_inner.get()) {
        m_inner->removeChild(child, cleanup);
    } else if (child != m_inner.get()) {
        Layout::removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_inner) m_inner->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const {
    return m_inner ? m_inner->getChildByTag(tag) : Layout::getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return m_inner ? m_inner->getChildByName(name) : Layout::getChildByName(name);
}

const std::vector<Node*>& ScrollView::getChildren() const {
    return m_inner ? m_inner->getChildren() : Layout::getChildren();
}

size_t ScrollView::getChildrenCount() const {
    return m_inner ? m_inner->getChildrenCount() : Layout::getChildrenCount();
}

// ---- geometry -----------------------------------------------------------------

const Size& ScrollView::getInnerContainerSize() const { return m_inner->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return m_inner->getPosition(); }

// The lowest position the container may take on each axis; the highest is 0. With a view 200 high
// and a container 500 high, y runs from -300 (top of the content showing) to 0 (bottom showing). A
// container no larger than the view gives 0, so it cannot scroll.
Vec2 ScrollView::minPosition() const {
    const Size& inner = m_inner->getContentSize();
    return Vec2(std::min(0.f, m_contentSize.width - inner.width), std::min(0.f, m_contentSize.height - inner.height));
}

Vec2 ScrollView::clamped(const Vec2& p) const {
    const Vec2 lo = minPosition();
    return Vec2(std::clamp(p.x, lo.x, 0.f), std::clamp(p.y, lo.y, 0.f));
}

// Used for drags beyond an end and for timed scrolls, which may start out there. Everything else
// goes through the clamped setter.
void ScrollView::setPositionUnclamped(const Vec2& p) { m_inner->setPosition(p); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { setPositionUnclamped(clamped(position)); }

void ScrollView::setInnerContainerSize(const Size& size) {
    // The request is stored apart from the fitted size, so a container stretched to fill a large
    // view returns to the requested size when the view shrinks.
    m_requestedInnerSize = Size(std::max(0.f, size.width), std::max(0.f, size.height));
    onSizeChanged();
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    if (!m_inner) return;
    // Keep the part of the container above the view's top edge as it was, so the
    // row at the top stays at the top.
    const Vec2 old = m_inner->getPosition();
    // Must be read before the container is resized, and with the view height of the previous fit.
    // View 200, container 500, y -300 gives 0 above the top; if the view grows to 260, the new y
    // is 260 + 0 - 500 = -240, still the top.
    const float aboveTop = old.y + m_inner->getContentSize().height - m_fittedHeight;
    const Size inner(std::max(m_requestedInnerSize.width, m_contentSize.width),
                     std::max(m_requestedInnerSize.height, m_contentSize.height));
    m_inner->setContentSize(inner);
    m_fittedHeight = m_contentSize.height;
    setInnerContainerPosition(Vec2(old.x, m_fittedHeight + aboveTop - inner.height));
}

// ---- scrolling to a place -------------------------------------------------------

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    const Vec2 p = getInnerContainerPosition();
    setInnerContainerPosition(Vec2(p.x, minPosition().y * (1.f - clampPercent(percent) / 100.f)));
}

// Not inverted, as the left edge is at position 0: with a minimum of -300, 25 percent gives x =
// -75.
void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    const Vec2 p = getInnerContainerPosition();
    setInnerContainerPosition(Vec2(minPosition().x * clampPercent(percent) / 100.f, p.y));
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    const Vec2 p = getInnerContainerPosition();
    startAutoScroll(Vec2(p.x, minPosition().y * (1.f - clampPercent(percent) / 100.f)), seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    const Vec2 p = getInnerContainerPosition();
    startAutoScroll(Vec2(minPosition().x * clampPercent(percent) / 100.f, p.y), seconds, attenuated);
}

// Replaces any scroll under way and starts from wherever the container is now. The target is not
// clamped, so callers must pass one within range. A zero, negative or NaN duration moves there at
// once.
void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    stopAutoScroll();
    if (!(seconds > 0.f)) {
        setPositionUnclamped(target);
        return;
    }
    m_autoScrolling = true;
    m_autoFrom = getInnerContainerPosition();
    m_autoTo = target;
    m_autoDuration = seconds;
    m_autoElapsed = 0;
    m_autoAttenuated = attenuated;
    schedule([this](float dt) { stepAutoScroll(dt); }, 0.f, kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    m_autoElapsed += dt;
    if (m_autoElapsed >= m_autoDuration - Action::kTimeEpsilon) {
        const Vec2 target = m_autoTo;
        stopAutoScroll();
        setPositionUnclamped(target);  // exactly, in the frame where the time is up
        return;
    }
    float t = static_cast<float>(m_autoElapsed / m_autoDuration);
    // Cubic ease-out: fast at first, slowing towards the target. Half the time covers 1 - 0.5 *
    // 0.5 * 0.5 = 0.875 of the way.
    if (m_autoAttenuated) t = 1.f - (1.f - t) * (1.f - t) * (1.f - t);
    setPositionUnclamped(m_autoFrom + (m_autoTo - m_autoFrom) * t);
}

// The flag guards the unschedule call, so this may be called freely when nothing is scrolling.
void ScrollView::stopAutoScroll() {
    if (!m_autoScrolling) return;
    m_autoScrolling = false;
    unschedule(kAutoScrollKey);
}

void ScrollView::cleanup() {
    m_autoScrolling = false;
    m_following = m_dragging = false;
    Layout::cleanup();
}

// Ends a drag without bouncing back, and leaves m_autoScrolling as it is; only cleanup() clears
// that flag too.
void ScrollView::onExit() {
    m_following = m_dragging = false;
    Layout::onExit();
}

// ---- dragging -----------------------------------------------------------------

void ScrollView::beginTracking(Touch* touch) {
    // The newest finger drives the view (an older one's end may never come).
    stopAutoScroll();
    m_following = true;
    m_dragging = false;
    m_touchId = touch->getId();
    // The start is kept in two spaces: scene distance decides when a drag begins, so the threshold
    // does not depend on the view's scale, while local distance moves the container.
    m_touchStartScene = touch->getLocation();
    m_touchStartLocal = convertToNodeSpace(m_touchStartScene);
    m_innerAtTouchStart = getInnerContainerPosition();
}

bool ScrollView::trackMove(Touch* touch) {
    if (!m_following || touch->getId() != m_touchId) return false;
    const bool vertical = m_direction == ScrollDirection::Vertical;
    if (!m_dragging) {
        // The scroll axis as it lies on the screen (the view may be scaled or turned).
        const AffineTransform t = getNodeToWorldTransform();
        // The transformed unit vector of the scroll axis. Once normalised, its dot product with
        // the finger's movement gives the distance along that axis, so sideways movement does not
        // start a drag. A view scaled to zero has no axis and cannot be dragged.
        Vec2 axis = vertical ? Vec2(t.c, t.d) : Vec2(t.a, t.b);
        const float len = axis.length();
        if (len <= 0.f) return false;
        axis = axis / len;
        const Vec2 moved = touch->getLocation() - m_touchStartScene;
        if (std::fabs(moved.x * axis.x + moved.y * axis.y) <= kDragThreshold) return false;
        m_dragging = true;
    }
    // Measured from the touch start, not from the previous move, so no error builds up; the first
    // drag step includes the distance spent reaching the threshold.
    const Vec2 delta = convertToNodeSpace(touch->getLocation()) - m_touchStartLocal;
    Vec2 p = m_innerAtTouchStart;
    const Vec2 lo = minPosition();
    // With low -300 and extent 200, a raw position of 60 gives 30, 500 stops at 200, and -360
    // gives -330. Without bounce these become 0, 0 and -300.
    auto follow = [this](float start, float d, float low, float extent) {
        const float raw = start + d;
        if (!m_bounce) return std::clamp(raw, low, 0.f);
        // Past an end the container moves at half speed, at most a view's length.
        if (raw > 0.f) return std::min(raw * 0.5f, extent);
        if (raw < low) return std::max(low + (raw - low) * 0.5f, low - extent);
        return raw;
    };
    if (vertical) {
        p.y = follow(p.y, delta.y, lo.y, m_contentSize.height);
    } else {
        p.x = follow(p.x, delta.x, lo.x, m_contentSize.width);
    }
    setPositionUnclamped(p);
    return true;
}

// Ends and cancels are handled alike. Only a container left outside its range starts a scroll
// back; one inside stays where it was let go.
void ScrollView::endTracking(Touch* touch) {
    if (!m_following || touch->getId() != m_touchId) return;
    m_following = false;
    m_dragging = false;
    const Vec2 p = getInnerContainerPosition();
    const Vec2 inside = clamped(p);
    if (inside != p) startAutoScroll(inside, kBounceSeconds, true);
}

// The base class decides first, so a touch it refuses neither stops a running scroll nor starts
// tracking.
bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Layout::onTouchBegan(touch)) return false;
    beginTracking(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    // Callbacks run from the base call may remove this view, so a reference is held until the
    // method returns.
    RefPtr<Widget> keep(this);
    trackMove(touch);
    Layout::onTouchMoved(touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this);
    endTracking(touch);
    Layout::onTouchEnded(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    RefPtr<Widget> keep(this);
    endTracking(touch);
    Layout::onTouchCancelled(touch);
}

// Handles touches that began on a widget inside. Cancelling the sender ends its press but not the
// flow of events: Widget::onTouchMoved passes moves up before checking its own tracking, so the
// drag continues. The event then goes on to outer ancestors, even when this view is disabled or
// has used it.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<Widget> keep(this);
    if (m_touchEnabled && m_enabled) {
        switch (type) {
            case TouchEventType::Began:
                beginTracking(touch);
                break;
            case TouchEventType::Moved:
                // Once the finger drags, the press on the widget is over.
                if (trackMove(touch) && sender) sender->cancelTouch(touch->getId());
                break;
            case TouchEventType::Ended:
            case TouchEventType::Canceled:
                endTracking(touch);
                break;
        }
    }
    Layout::interceptTouchEvent(type, sender, touch);
}

}  // namespace ui
}  // namespace engine
