/*
 * Base behaviour for widgets: sizing from an image, hit testing, press tracking and lookup in the
 * tree. A touch listener feeds the handlers, which first offer each event to the ancestor widgets
 * and then update the press and report to the callback. One touch id is tracked at a time, and
 * events of other touches are still passed up but not reported. Once a tracked press ends or is
 * cancelled, later events of that touch bring no further report.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Director.h"
#include "engine/Touch.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

const char* touchEventTypeName(TouchEventType type) {
    switch (type) {
        case TouchEventType::Began: return "began";
        case TouchEventType::Moved: return "moved";
        case TouchEventType::Ended: return "ended";
        case TouchEventType::Canceled: return "canceled";
    }
    return "?";
}

Widget* Widget::create() { return initAndAutorelease(new Widget()); }

Widget::Widget() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Widget::~Widget() = default;

bool Widget::init() {
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    // The handlers capture a plain pointer and call virtual methods, so overrides such as the
    // scroll view's receive the touches.
    m_listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    m_listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    m_listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    m_listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    return true;
}

void Widget::onEnter() {
    // Registered on every entry: a removal with clean-up drops the node's listeners.
    if (m_listener && !m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    Node::onEnter();
}

// A press under way is dropped silently: the callback gets no Canceled event when the widget
// leaves the scene.
void Widget::onExit() {
    m_tracking = false;
    m_highlighted = false;
    Node::onExit();
}

// ---- looks and size -----------------------------------------------------------

Color3B Widget::dimmed(const Color3B& c) {
    auto half = [](uint8_t v) { return static_cast<uint8_t>(std::lround(v * kDimFactor)); };
    return Color3B(half(c.r), half(c.g), half(c.b));
}

Color3B Widget::getDisplayedColor() const { return m_bright ? m_color : dimmed(m_color); }

// The static gives the returned reference something that outlives the call.
const std::string& Widget::getDisplayName() const {
    static const std::string none;
    return none;
}

void Widget::setContentSize(const Size& size) {
    if (m_adaptsToImage) {
        // Only a size of zero in both directions means "follow the image"; 0 x 50 is taken as an
        // explicit size. The choice is remembered, so imageChanged() knows whether a new picture
        // may resize the widget.
        m_sizeFromImage = size.width == 0 && size.height == 0;
        Node::setContentSize(m_sizeFromImage ? imageSize() : size);
    } else {
        Node::setContentSize(size);
    }
    onSizeChanged();
}

void Widget::imageChanged() {
    if (m_adaptsToImage && m_sizeFromImage) Node::setContentSize(imageSize());
    // Runs even when the size stays the same, because subclasses place their parts here and a part
    // just created has no position yet.
    onSizeChanged();
}

void Widget::drawPart(Node* part, RenderQueue& queue, const DrawContext& ctx) {
    if (part) part->visit(queue, ctx);
}

// ---- hit testing --------------------------------------------------------------

bool Widget::hitTest(const Vec2& scenePoint) const {
    // Written as a negated test so that a NaN size also counts as untouchable.
    if (!(m_contentSize.width > 0 && m_contentSize.height > 0)) return false;  // nothing to touch
    // Testing in local space makes the plain rectangle right for scaled and rotated widgets too.
    const Vec2 local = convertToNodeSpace(scenePoint);
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(local);
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Starts at the parent, since the widget's own area is hitTest's job. A point on a part cut off by
// one clipping layout is refused, however many others contain it.
bool Widget::isInsideClippingAncestors(const Vec2& scenePoint) const {
    for (const Node* n = getParent(); n; n = n->getParent()) {
        const auto* layout = dynamic_cast<const Layout*>(n);
        if (layout && layout->isClippingEnabled() && !layout->hitTest(scenePoint)) return false;
    }
    return true;
}

// ---- touches ------------------------------------------------------------------

void Widget::report(TouchEventType type) {
    if (!m_touchCallback) return;
    RefPtr<Widget> keep(this);         // the callback may remove this widget
    TouchCallback cb = m_touchCallback;  // ... or replace itself
    cb(this, type);
}

// Tracking is set before the event goes up, so an ancestor that calls cancelTouch during Began
// finds a press to cancel. True is returned even then.
bool Widget::onTouchBegan(Touch* touch) {
    if (!m_touchEnabled || !m_enabled || !isVisibleInTree()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p) || !isInsideClippingAncestors(p)) return false;
    RefPtr<Widget> keep(this);
    // The newest finger wins. An older press may never end: the game's input lock
    // drops touch ends, and a widget must not stay stuck in it.
    m_tracking = true;
    m_touchId = touch->getId();
    m_highlighted = true;
    propagateTouchEvent(TouchEventType::Began, touch);
    report(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::Moved, touch);  // a scroll view may take the touch here
    // Checked after passing the event up, because an ancestor may have cancelled the press in that
    // very call.
    if (!m_tracking || touch->getId() != m_touchId) return;
    m_highlighted = hitTest(touch->getLocation());
    report(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::Ended, touch);
    if (!m_tracking || touch->getId() != m_touchId) return;
    m_tracking = false;
    m_highlighted = false;
    // Lifting the finger outside the widget reports Canceled, so Ended means a completed press.
    report(hitTest(touch->getLocation()) ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Widget::onTouchCancelled(Touch* touch) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::Canceled, touch);
    if (!m_tracking || touch->getId() != m_touchId) return;
    m_tracking = false;
    m_highlighted = false;
    report(TouchEventType::Canceled);
}

// State is cleared before reporting, so a callback that calls this again finds nothing to cancel.
// An id that is not being tracked is ignored.
void Widget::cancelTouch(int touchId) {
    if (!m_tracking || touchId != m_touchId) return;
    m_tracking = false;
    m_highlighted = false;
    report(TouchEventType::Canceled);
}

// Skips plain nodes in between, so events reach the nearest widget even through ordinary
// containers.
Widget* Widget::getParentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

// Starts the climb with this widget as sender; interceptTouchEvent hands the same sender on, so a
// distant ancestor still knows which press to cancel. The reference keeps the ancestor alive
// during its handler.
void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (RefPtr<Widget> up = getParentWidget()) up->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (RefPtr<Widget> up = getParentWidget()) up->interceptTouchEvent(type, sender, touch);
}

// ---- lookup -------------------------------------------------------------------

namespace {
// Depth first, testing a node before its children, so the root itself can match and the first hit
// wins among duplicates. Sorting works on a copy, leaving the node's own child order alone. A
// scroll view returns its container's children, so the container itself is never tested when the
// search comes through the view.
template <class Match>
Widget* seek(Node* node, const Match& match) {
    if (!node) return nullptr;
    if (auto* w = dynamic_cast<Widget*>(node); w && match(w)) return w;
    // Drawing sorts children by z-order; the search keeps the order they were added in.
    std::vector<Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const Node* a, const Node* b) { return a->getOrderOfArrival() < b->getOrderOfArrival(); });
    for (Node* c : children)
        if (Widget* found = seek(c, match)) return found;
    return nullptr;
}
}  // namespace

// Names need not be unique: the first match in search order is returned, or null when there is
// none or the root is null.
Widget* seekWidgetByName(Node* root, const std::string& name) {
    return seek(root, [&](const Widget* w) { return w->getName() == name; });
}

Widget* seekWidgetByTag(Node* root, int tag) {
    return seek(root, [&](const Widget* w) { return w->getTag() == tag; });
}

}  // namespace ui
}  // namespace engine
