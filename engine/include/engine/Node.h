#pragma once
// The scene graph's node: a transform, a colour and a list of children.
//
// Ownership: a parent retains its children; removing a child releases it.
// Removing with clean-up also stops the child's (and its subtree's) actions,
// timers and touch listeners. Children are drawn in (z-order, order of arrival)
// order; z < 0 behind the parent, z >= 0 in front of it.
//
// Coordinates: y up, points. A node's position is where its anchor point sits in
// the parent's space (Layer and Scene place their lower-left corner instead).
// Rotation is in degrees, clockwise.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace engine {

class Action;
class RenderQueue;
class Touch;

// State handed down while the tree is drawn.
struct DrawContext {
    AffineTransform world;    // node space -> world (scene) space
    float opacity = 1.f;      // product of cascading parents' opacity, 0..1
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    // ---- transform ----------------------------------------------------------
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // When set, position is the lower-left corner; anchor still pivots scale and rotation.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        m_ignoreAnchorPointForPosition = ignore;
        m_transformDirty = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return m_contentSize; }

    void setScale(float s) {
        m_scaleX = m_scaleY = s;
        m_transformDirty = true;
    }
    void setScale(float sx, float sy) {
        m_scaleX = sx;
        m_scaleY = sy;
        m_transformDirty = true;
    }
    void setScaleX(float s) {
        m_scaleX = s;
        m_transformDirty = true;
    }
    void setScaleY(float s) {
        m_scaleY = s;
        m_transformDirty = true;
    }
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }

    virtual void setColor(const Color3B& c) { m_color = c; }
    const Color3B& getColor() const { return m_color; }
    virtual void setOpacity(uint8_t o) { m_opacity = o; }
    uint8_t getOpacity() const { return m_opacity; }
    // When on, children are drawn with this node's opacity multiplied in.
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    // ---- identity -----------------------------------------------------------
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // A short word for tools and the runner's tree dump ("node", "sprite", ...).
    virtual const char* kind() const { return "node"; }
    // What the platform's Back key does with this button (EventDispatcher::pressBack):
    // press it to close the dialog it sits on, or, with no dialog open, as the
    // scene's own options or quit button.
    enum class BackRole { None, ClosesDialog, SceneButton };
    void setBackRole(BackRole role) { m_backRole = role; }
    BackRole getBackRole() const { return m_backRole; }

    // ---- tree ---------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Virtual so that a container that keeps its children one level down (a
    // scroll view's inner container) can answer for them.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    virtual const std::vector<Node*>& getChildren() const { return m_children; }
    virtual size_t getChildrenCount() const { return m_children.size(); }
    // The children this node really holds, whatever getChildren answers for it.
    const std::vector<Node*>& getOwnChildren() const { return m_children; }
    Node* getParent() const { return m_parent; }

    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    void reorderChild(Node* child, int localZOrder);
    // Stable sort by (z, order of arrival); done lazily before drawing and dispatch.
    void sortAllChildren();

    // ---- life cycle ---------------------------------------------------------
    // Called when the node (through its scene) starts or stops being shown.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // ---- actions ------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- timers -------------------------------------------------------------
    // Keys name timers per node; re-using a key replaces the timer.
    void schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(Scheduler::Callback cb, float interval, const std::string& key);
    void scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key);
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses / resumes this node's timers, actions and touch listeners.
    void pause();
    void resume();

    // ---- coordinates --------------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // ---- drawing ------------------------------------------------------------
    // Draws this node and its subtree only inside `r`, a rectangle of the
    // parent's space that stays put while the node moves (a piece dropping into
    // its board from above shows only once it is over the board).
    void setClipRect(const Rect& r) {
        m_clipRect = r;
        m_hasClipRect = true;
    }
    void clearClipRect() { m_hasClipRect = false; }
    bool hasClipRect() const { return m_hasClipRect; }
    const Rect& getClipRect() const { return m_clipRect; }
    // Visits the subtree in drawing order and emits draw commands.
    virtual void visit(RenderQueue& queue, const DrawContext& parent);
    // Emits this node's own drawing; `ctx.world` already includes this node.
    virtual void draw(RenderQueue& /*queue*/, const DrawContext& /*ctx*/) {}

    // Calls fn for every node of the subtree in drawing order (children behind,
    // the node, children in front), skipping invisible subtrees when asked.
    void walkInDrawOrder(const std::function<void(Node*)>& fn, bool visibleOnly);

    // Order of arrival, used to keep equal z-orders stable.
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

protected:
    Node();
    virtual bool init() { return true; }
    template <class T>
    static T* initAndAutorelease(T* node) {
        if (node && static_cast<Node*>(node)->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f, m_scaleY = 1.f;
    float m_rotation = 0.f;
    float m_rotationCos = 1.f, m_rotationSin = 0.f;  // of -m_rotation, kept with it
    bool m_visible = true;
    bool m_hasClipRect = false;
    Rect m_clipRect;
    bool m_ignoreAnchorPointForPosition = false;
    Color3B m_color;
    uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;

    int m_tag = kInvalidTag;
    std::string m_name;
    BackRole m_backRole = BackRole::None;
    int m_localZOrder = 0;
    uint64_t m_orderOfArrival = 0;

    // The node-to-parent transform, rebuilt when a setter changed it.
    mutable AffineTransform m_localTransform;
    mutable bool m_transformDirty = true;

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    bool m_reorderDirty = false;
    bool m_running = false;
};

}  // namespace engine
