/*
 * Builds a tree of reference-counted scene nodes and walks it to draw, to send life-cycle
 * notifications and to convert points between spaces. A parent holds one reference per child,
 * taken in addChild and given back in detachChild or the destructor. m_running ties a node to the
 * Director's scheduler, action manager and event dispatcher: onEnter sets it and resumes the node
 * there, onExit pauses the node and clears it, and timers or actions started on a node that isn't
 * running are registered as paused. Setters and reorderChild just mark things dirty; the matrix
 * and the child order are brought up to date when next needed.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Touch.h"

namespace engine {
namespace {
uint64_t g_arrivalCounter = 0;
constexpr float kPi = 3.14159265358979323846f;
const char* const kUpdateKey = "__update";
}  // namespace

Node* Node::create() { return initAndAutorelease(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Drop this pointer from the three services first, since they could otherwise call into a
    // destroyed node. Children that other owners keep alive are only orphaned and released: no
    // exit notification or cleanup is sent from here.
    Director* d = Director::getInstance();
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
}

// ---- transform --------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    m_position = p;
    m_transformDirty = true;
}
void Node::setRotation(float degrees) {
    // The sine and cosine are recomputed only when the angle changes. The minus sign makes
    // positive degrees turn clockwise with y pointing up: 90 gives cos 0 and sin -1, which sends
    // the x axis to (0, -1).
    if (degrees != m_rotation) {
        const float rad = -degrees * kPi / 180.f;
        m_rotationCos = std::cos(rad);
        m_rotationSin = std::sin(rad);
    }
    m_rotation = degrees;
    m_transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    m_anchorPoint = a;
    m_transformDirty = true;
}
void Node::setContentSize(const Size& s) {
    m_contentSize = s;
    m_transformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

AffineTransform Node::getNodeToParentTransform() const {
    // A const getter that still writes the cached matrix. Code that changes position, rotation,
    // scale, anchor, size or the ignore flag has to set m_transformDirty, or the old matrix is
    // returned here.
    if (!m_transformDirty) return m_localTransform;
    const Vec2 anchor = getAnchorPointInPoints();
    const Vec2 pivot = m_ignoreAnchorPointForPosition ? m_position + anchor : m_position;
    const float c = m_rotationCos, s = m_rotationSin;
    // pivot + R * S * (p - anchor)
    AffineTransform t;
    t.a = c * m_scaleX;
    t.b = s * m_scaleX;
    t.c = -s * m_scaleY;
    t.d = c * m_scaleY;
    // With size 100x50, anchor (0.5, 0.5), scale 2, no rotation and position (10, 20), the anchor
    // is (50, 25) in points, so tx = 10 - 100 = -90 and ty = 20 - 50 = -30. The anchor then lands
    // on 2 * 50 - 90 = 10 and 2 * 25 - 30 = 20, the position itself.
    t.tx = pivot.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = pivot.y - (t.b * anchor.x + t.d * anchor.y);
    m_localTransform = t;
    m_transformDirty = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Walks up to the root, putting each ancestor's matrix on the left so that the node's own is
    // applied first. The product isn't cached, so the cost grows with depth.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---- tree -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->m_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->m_name = name;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("node: addChild with no child");
        return;
    }
    if (child->m_parent) {
        log("node: addChild of a node that already has a parent (tag %d)", child->m_tag);
        assert(false && "child already has a parent");
        return;
    }
    if (child == this) {
        log("node: a node cannot be its own child");
        return;
    }
    child->retain();
    insertChild(child, localZOrder);
    child->m_parent = this;
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->m_localZOrder = z;
    child->m_orderOfArrival = ++g_arrivalCounter;
    m_children.push_back(child);
    m_reorderDirty = true;
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only. With duplicate tags the first in the current list order wins,
    // and sorting can change which one that is.
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive through its exit notifications even if they remove it again.
    child->retain();
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child's timers, actions and listeners stay registered, paused by onExit
    // if it was running, ready for the node to be added again.
    if (cleanup) child->cleanup();
    // The notifications may have reshuffled the list.
    if (index >= m_children.size() || m_children[index] != child) {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        // Already gone means a nested removal gave back the parent's reference; only the one taken
        // above is left to release.
        if (it == m_children.end()) {
            child->release();
            return;
        }
        index = static_cast<size_t>(it - m_children.begin());
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->m_parent = nullptr;
    child->release();  // the parent's reference
    child->release();  // ours
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Taking from the back means erase shifts nothing. The size is read again on every turn
    // because notifications may add or remove children; those added meanwhile go too.
    while (!m_children.empty()) {
        detachChild(m_children.back(), m_children.size() - 1, cleanup);
    }
}

void Node::setLocalZOrder(int z) {
    if (m_parent) {
        // Through the parent the node also gets a new arrival number, so setting the same z again
        // moves it in front of siblings that share it. Without a parent the value waits for
        // addChild(child).
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++g_arrivalCounter;
    m_reorderDirty = true;
}

void Node::sortAllChildren() {
    if (!m_reorderDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        // Lower z comes first and ties go by arrival. If A and B entered at z 0 as numbers 1 and
        // 2, reordering A to 0 makes it 3 and the order B, A.
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

// ---- life cycle -------------------------------------------------------------

namespace {
// Children may add or remove siblings from their notifications: work on a retained copy.
template <class Fn>
void forEachChildSafely(const std::vector<Node*>& children, Fn fn) {
    std::vector<RefPtr<Node>> copy(children.begin(), children.end());
    for (auto& c : copy) fn(c.get());
}
}  // namespace

void Node::onEnter() {
    // Set before the loop so that a child added by a notification enters through addChild at once.
    // The tests on the copy skip children that have since left, and ones that were removed and
    // added back and so have entered already.
    m_running = true;
    forEachChildSafely(m_children, [this](Node* c) {
        if (c->m_parent == this && !c->m_running) c->onEnter();
    });
    resume();
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSafely(m_children, [this](Node* c) {
        if (c->m_parent == this) c->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(m_children, [this](Node* c) {
        if (c->m_parent == this) c->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    pause();
    m_running = false;
    forEachChildSafely(m_children, [this](Node* c) {
        if (c->m_parent == this && c->m_running) c->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    forEachChildSafely(m_children, [](Node* c) { c->cleanup(); });
}

// ---- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// ---- timers -----------------------------------------------------------------

void Node::schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(cb), this, interval, repeat, delay, !m_running, key);
}

void Node::schedule(Scheduler::Callback cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key) {
    schedule(std::move(cb), 0.f, 0, delay, key);
}

void Node::scheduleUpdate() {
    // The lambda holds a raw this; the destructor and cleanup() unschedule the target, so the
    // callback doesn't outlive the node.
    schedule([this](float dt) { update(dt); }, 0.f, kUpdateKey);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- drawing ----------------------------------------------------------------

void Node::visit(RenderQueue& queue, const DrawContext& parent) {
    if (!m_visible) return;
    if (m_hasClipRect) {
        const Rect& r = m_clipRect;
        // The clip rectangle is in the parent's space, so the node's own transform does not move
        // it. Its four corners become two triangles, which stay right when the parent is rotated.
        const Vec2 a = parent.world.apply({r.minX(), r.minY()}), b = parent.world.apply({r.maxX(), r.minY()});
        const Vec2 c = parent.world.apply({r.minX(), r.maxY()}), d = parent.world.apply({r.maxX(), r.maxY()});
        queue.beginClip({a, b, c, c, b, d}, false);
    }
    sortAllChildren();
    DrawContext ctx;
    ctx.world = parent.world * getNodeToParentTransform();
    ctx.opacity = parent.opacity;
    DrawContext childCtx = ctx;
    // Only the children's context takes in this node's opacity; draw() gets the parent's value.
    // With parent opacity 0.5 and m_opacity 51 the children receive 0.5 * 0.2 = 0.1.
    if (m_cascadeOpacity) childCtx.opacity = parent.opacity * (m_opacity / 255.f);

    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) m_children[i]->visit(queue, childCtx);
    draw(queue, ctx);
    for (; i < m_children.size(); ++i) m_children[i]->visit(queue, childCtx);
    if (m_hasClipRect) queue.endClip();
}

void Node::walkInDrawOrder(const std::function<void(Node*)>& fn, bool visibleOnly) {
    if (visibleOnly && !m_visible) return;
    sortAllChildren();
    // fn may detach nodes, so this node and its children are held until the walk is over. The
    // order matches visit(): negative z, the node itself, then the rest.
    RefPtr<Node> keep(this);
    std::vector<RefPtr<Node>> copy(m_children.begin(), m_children.end());
    size_t i = 0;
    for (; i < copy.size() && copy[i]->m_localZOrder < 0; ++i) copy[i]->walkInDrawOrder(fn, visibleOnly);
    fn(this);
    for (; i < copy.size(); ++i) copy[i]->walkInDrawOrder(fn, visibleOnly);
}

}  // namespace engine
