#pragma once
// The base of the UI widgets that layout files build (buttons, images, bars,
// number labels, panels, scroll views).
//
// Touch: a widget takes a touch that begins inside its content rectangle when it
// is touch-enabled and enabled, it and all its ancestors are visible, and no
// clipping ancestor (a clipping panel, a scroll view) cuts that point away. It
// then swallows the touch and reports began, moved while the finger moves, and
// ended when the finger is lifted inside (canceled when lifted outside, or when
// a scroll view takes the touch over for a drag). A widget that does not take a
// touch lets it pass to whatever is behind. It follows one finger at a time: a
// new finger that presses it takes over from the one before.
//
// Bright is a look only: a dim widget is drawn greyed (its colour halved; a dim
// Button shows its disabled image instead when it has one) and still takes
// touches if it is touch-enabled.
//
// Internal pictures (a button's image, a bar's sprite) are not children:
// getChildren() holds exactly what was added.
#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "engine/LayoutDef.h"
#include "engine/Node.h"
#include "engine/RenderQueue.h"

namespace engine {
namespace ui {

enum class TouchEventType { Began, Moved, Ended, Canceled };

// "began", "moved", "ended", "canceled".
const char* touchEventTypeName(TouchEventType type);

class ScrollView;

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;
    // A dim widget's colour channels are multiplied by this.
    static constexpr float kDimFactor = 0.5f;

    static Widget* create();
    ~Widget() override;

    void setBright(bool bright) { m_bright = bright; }
    bool isBright() const { return m_bright; }
    // A disabled widget takes no touches and looks disabled.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    bool isTouchEnabled() const { return m_touchEnabled; }

    // Replaces the previous callback; an empty function removes it. The callback
    // may remove the widget from the tree.
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }

    // The nearest ancestor that is a widget (null when there is none).
    Widget* getParentWidget() const;

    // True while a finger that this widget took is down inside it.
    bool isHighlighted() const { return m_highlighted; }

    // Whether a scene point lies in the content rectangle (edges included; never
    // for an empty one).
    bool hitTest(const Vec2& scenePoint) const;
    // This widget and every ancestor are visible.
    bool isVisibleInTree() const;
    // No clipping ancestor cuts the scene point away.
    bool isInsideClippingAncestors(const Vec2& scenePoint) const;

    // The name of the image (sprite frame or file) the widget shows now; "" when it
    // shows none. Kept even when the image could not be loaded.
    virtual const std::string& getDisplayName() const;
    // The colour the widget's own pictures are drawn with (greyed when dim).
    Color3B getDisplayedColor() const;

    // A zero size on an image widget (button, image, bar, number label) means
    // "the size of its picture", also for pictures set later.
    void setContentSize(const Size& size) override;

    const char* kind() const override { return "widget"; }
    void onEnter() override;
    void onExit() override;

protected:
    friend class ScrollView;

    Widget();
    bool init() override;

    // The size of the picture for image widgets (zero when there is none).
    virtual Size imageSize() const { return Size(); }
    // After the content size changed: lay the pictures out again.
    virtual void onSizeChanged() {}
    // Image widgets call this when their picture changed.
    void imageChanged();
    // Draws an internal picture as if it were a child placed in this widget.
    static void drawPart(Node* part, RenderQueue& queue, const DrawContext& ctx);
    static Color3B dimmed(const Color3B& c);

    // The widget's own listener. Overridden by containers that also act on touches.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // An ancestor hears the touches its descendants take, so that a scroll view
    // can turn a press on a button into a drag. The default passes them up.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    // An ancestor took the touch over: report canceled and stop following it.
    void cancelTouch(int touchId);
    void report(TouchEventType type);

    bool m_bright = true;
    bool m_enabled = true;
    bool m_touchEnabled = false;
    bool m_highlighted = false;
    bool m_tracking = false;      // following a touch it took and reports
    int m_touchId = -1;           // ... this one
    bool m_adaptsToImage = false;  // an image widget
    bool m_sizeFromImage = true;   // its size follows the picture (no size given)
    TouchCallback m_touchCallback;
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

// Depth first, in the order the children were added, the root itself first;
// only widgets match. Null when there is none (or no root).
Widget* seekWidgetByName(Node* root, const std::string& name);
Widget* seekWidgetByTag(Node* root, int tag);

}  // namespace ui
}  // namespace engine
