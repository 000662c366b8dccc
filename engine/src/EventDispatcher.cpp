/*
 * Keeps the touch listeners and sends each touch to them in order: negative fixed priorities, then
 * listeners tied to nodes from front to back, then positive ones. A listener that accepts a
 * touch's start claims its id, and only claimants hear the moves and the end. While a watch root
 * is set, live touches reach only listeners under it and recorded touches only the others, each
 * kind with its own touch table. The Back key is turned into a touch on a suitable button and
 * takes the same path.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

bool EventListenerTouchOneByOne::claims(int id) const {
    return std::find(m_claimed.begin(), m_claimed.end(), id) != m_claimed.end();
}

void EventListenerTouchOneByOne::unclaim(int id) {
    m_claimed.erase(std::remove(m_claimed.begin(), m_claimed.end(), id), m_claimed.end());
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

// The listener starts paused when its node is not running; resumeEventListenersForTarget lifts
// that. m_order settles ties between listeners, with the earlier registration first.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->m_registered) {
        log("touch: a listener can be registered only once");
        return;
    }
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    listener->m_registered = true;
    listener->m_paused = !node->isRunning();
    listener->m_order = ++m_orderCounter;
    m_listeners.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority) {
    if (!listener) return;
    if (listener->m_registered) {
        log("touch: a listener can be registered only once");
        return;
    }
    if (priority == 0) priority = 1;  // 0 means scene-graph priority
    listener->m_node = nullptr;
    listener->m_fixedPriority = priority;
    listener->m_registered = true;
    listener->m_order = ++m_orderCounter;
    m_listeners.emplace_back(listener);
}

// dispatch may be walking its own copy of the list at this moment, so erasing the entry is not
// enough: the cleared registered flag is what keeps a removed listener from being called later in
// that walk.
void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), RefPtr<EventListenerTouchOneByOne>(listener));
    if (it == m_listeners.end()) return;
    (*it)->m_registered = false;
    (*it)->m_node = nullptr;
    (*it)->m_claimed.clear();
    m_listeners.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    if (!node) return;
    // Every node asks when it goes; most have no listener.
    if (std::none_of(m_listeners.begin(), m_listeners.end(), [node](const auto& l) { return l->m_node == node; }))
        return;
    // The removed listeners are released only when keep goes out of scope, after the swap. Code
    // that runs on their release thus finds m_listeners already complete.
    std::vector<RefPtr<EventListenerTouchOneByOne>> keep;
    for (auto& l : m_listeners) {
        if (l->m_node == node) {
            l->m_registered = false;
            l->m_node = nullptr;
            l->m_claimed.clear();
        } else {
            keep.push_back(l);
        }
    }
    m_listeners.swap(keep);
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : m_listeners) {
        l->m_registered = false;
        l->m_node = nullptr;
        l->m_claimed.clear();
    }
    m_listeners.clear();
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (auto& l : m_listeners)
        if (l->m_node == node) l->m_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (auto& l : m_listeners)
        if (l->m_node == node) l->m_paused = false;
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::listenersForTarget(const Node* node) const {
    std::vector<EventListenerTouchOneByOne*> out;
    for (const auto& l : m_listeners)
        if (l->m_node == node) out.push_back(l.get());
    return out;
}

// dispatch asks this right before each call, because an earlier callback may have removed,
// disabled or paused the listener or taken its node out of the running scene. Listeners with a
// fixed priority have no node and skip the tree checks.
bool EventDispatcher::isDeliverable(const EventListenerTouchOneByOne* l) const {
    if (!l->m_registered || !l->m_enabled || l->m_paused) return false;
    if (l->m_fixedPriority != 0) return true;
    const Node* n = l->m_node;
    if (!n || !n->isRunning()) return false;
    const Node* root = n;
    while (root->getParent()) root = root->getParent();
    return root == Director::getInstance()->getRunningScene();
}

namespace {
// Drawing order without copying child lists: nothing here runs game code.
void indexInDrawOrder(Node* n, std::unordered_map<const Node*, size_t>& index, size_t& next) {
    n->sortAllChildren();
    const auto& children = n->getOwnChildren();
    size_t i = 0;
    // Children with a negative z-order are drawn before their parent, the others after it. A
    // leaf-only family with z-orders -1, 0 and 2 is numbered 0 for the first child, 1 for the
    // parent, then 2 and 3.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) indexInDrawOrder(children[i], index, next);
    index[n] = next++;
    for (; i < children.size(); ++i) indexInDrawOrder(children[i], index, next);
}
}  // namespace

// Returns a copy that holds references, so callbacks may add or remove listeners while dispatch
// walks it. Listeners whose node is outside the running scene are left out. Fixed priorities rise
// within each group: -5, -1, then the scene's nodes, then 1 and 3.
std::vector<RefPtr<EventListenerTouchOneByOne>> EventDispatcher::orderedListeners() const {
    // Drawing order of the running scene: the later a node is drawn, the earlier it hears.
    std::unordered_map<const Node*, size_t> drawIndex;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        size_t next = 0;
        indexInDrawOrder(scene, drawIndex, next);
    }
    std::vector<RefPtr<EventListenerTouchOneByOne>> before, graph, after;
    for (const auto& l : m_listeners) {
        if (l->m_fixedPriority < 0) {
            before.push_back(l);
        } else if (l->m_fixedPriority > 0) {
            after.push_back(l);
        } else if (drawIndex.count(l->m_node)) {
            graph.push_back(l);
        }
    }
    auto byPriority = [](const auto& a, const auto& b) {
        if (a->m_fixedPriority != b->m_fixedPriority) return a->m_fixedPriority < b->m_fixedPriority;
        return a->m_order < b->m_order;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    std::stable_sort(graph.begin(), graph.end(), [&](const auto& a, const auto& b) {
        // at() finds both nodes, because graph took in only listeners whose node has an index.
        const size_t ia = drawIndex.at(a->m_node), ib = drawIndex.at(b->m_node);
        if (ia != ib) return ia > ib;
        return a->m_order < b->m_order;
    });
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

void EventDispatcher::touchBegan(int id, const Vec2& view) { dispatch(Phase::Began, id, view); }
void EventDispatcher::touchMoved(int id, const Vec2& view) { dispatch(Phase::Moved, id, view); }
void EventDispatcher::touchEnded(int id, const Vec2& view) { dispatch(Phase::Ended, id, view); }

namespace {

// A node can be pressed when it and all its ancestors are visible, it is not a disabled menu item,
// and no menu at or above it is disabled.
bool pressable(const Node* n) {
    if (const auto* item = dynamic_cast<const MenuItem*>(n); item && !item->isEnabled()) return false;
    for (const Node* p = n; p; p = p->getParent()) {
        if (!p->isVisible()) return false;
        if (const auto* menu = dynamic_cast<const Menu*>(p); menu && !menu->isEnabled()) return false;
    }
    return true;
}

}  // namespace

// Returns true when Back has been dealt with, and false when there is no scene or no button for
// it, so that the caller can act itself. A button that closes a dialog wins over a scene's button,
// even when the latter is drawn in front.
bool EventDispatcher::pressBack() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return false;
    Node* dialogClose = nullptr;
    Node* sceneButton = nullptr;
    // While a play is watched, Back belongs to the watching controls alone.
    Node* root = m_watchRoot ? m_watchRoot : scene;
    // Drawing order: the last one visited is drawn last, in front of the others.
    root->walkInDrawOrder(
        [&](Node* n) {
            // Each match overwrites the one before, so after the walk each pointer holds the
            // frontmost button of its role.
            if (n->getBackRole() == Node::BackRole::None || !n->isRunning() || !pressable(n)) return;
            (n->getBackRole() == Node::BackRole::ClosesDialog ? dialogClose : sceneButton) = n;
        },
        true);
    Node* front = dialogClose ? dialogClose : sceneButton;
    if (!front) return false;
    // With input off, the key is used up without pressing anything. The controls under a watch
    // root still work, as they do in dispatch.
    if (!m_enabled && !m_watchRoot) return true;
    const Size s = front->getContentSize();
    const Rect box = front->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
    // View coordinates count down from the top while the scene counts up from the bottom. With a
    // visible height of 1280, a button centred at y 1200 is touched at y 80.
    const Vec2 view(box.midX(), director->getVisibleSize().height - box.midY());
    touchBegan(kBackTouchId, view);
    touchEnded(kBackTouchId, view);
    return true;
}
void EventDispatcher::touchCancelled(int id, const Vec2& view) { dispatch(Phase::Cancelled, id, view); }

// Touches in progress are forgotten without a Cancelled call; their later moves and ends find no
// entry and are ignored. Pass null to stop watching.
void EventDispatcher::setWatchRoot(Node* root) {
    m_watchRoot = root;
    // Neither kind of touch outlives the watch: claims on them are dropped too.
    for (auto* table : {&m_touches, &m_recordedTouches})
        for (const auto& t : *table)
            for (auto& l : m_listeners) l->unclaim(t.first);
    m_touches.clear();
    m_recordedTouches.clear();
}

void EventDispatcher::deliverRecorded(TouchPhase phase, int id, const Vec2& view) {
    dispatch(phase, id, view, Source::Recorded);
}

// A listener without a node, so any with a fixed priority, counts as outside: during a watch it
// hears recorded touches and no live ones.
bool EventDispatcher::insideWatchRoot(const EventListenerTouchOneByOne* l) const {
    for (const Node* n = l->m_node; n; n = n->getParent())
        if (n == m_watchRoot) return true;
    return false;
}

// Live and recorded touches may use the same ids at the same time; separate tables and the side
// test keep them apart.
void EventDispatcher::dispatch(Phase phase, int id, const Vec2& view, Source source) {
    auto& touches = source == Source::Recorded ? m_recordedTouches : m_touches;
    // A watched play's controls take the player's touches even while the play has input off.
    const bool toWatch = m_watchRoot && source == Source::Live;
    // Without a watch root everyone qualifies. With one, a live touch needs a listener inside it
    // and a recorded touch one outside.
    auto sameSide = [&](const EventListenerTouchOneByOne* l) { return !m_watchRoot || insideWatchRoot(l) == toWatch; };
    auto it = std::find_if(touches.begin(), touches.end(), [id](const auto& t) { return t.first == id; });
    if (phase == Phase::Began) {
        if (it == touches.end()) {
            touches.emplace_back(id, Touch());
            it = touches.end() - 1;
        }
        // A start for an id that is still in the table reuses its entry. Dropping old claims below
        // also clears those left behind when a touch ended while input was off, since that path
        // returns before any listener is visited.
        it->second.begin(id, view, Director::getInstance()->getVisibleSize().height);
        // A new touch with a reused id starts fresh.
        for (auto& l : m_listeners)
            if (sameSide(l.get())) l->unclaim(id);
    } else {
        if (it == touches.end()) return;  // never began (or began before a reset)
        it->second.moveTo(view);
    }
    // Copied out of the table, because a callback can start another dispatch or set the watch
    // root, and either may move or erase the entry.
    Touch touch = it->second;
    const bool finishing = phase == Phase::Ended || phase == Phase::Cancelled;
    if (finishing) touches.erase(it);

    // The observer hears live touches even while input is off, but none during a watch and no
    // recorded ones.
    if (source == Source::Live && !m_watchRoot && m_observer) m_observer(phase, id, view);
    if (!m_enabled && !toWatch) return;

    for (const auto& l : orderedListeners()) {
        if (!isDeliverable(l.get())) continue;
        if (!sameSide(l.get())) continue;
        if (phase == Phase::Began) {
            if (!l->onTouchBegan) continue;
            if (l->onTouchBegan(&touch)) {
                l->m_claimed.push_back(id);
                // Listeners further back do not hear this start, so they have no claim and get
                // none of its moves or its end.
                if (l->m_swallow) break;
            }
        } else {
            if (!l->claims(id)) continue;
            // The claim goes before the callback runs, so a touch with the same id sent from
            // inside the callback is not mistaken for this one.
            if (finishing) l->unclaim(id);
            if (phase == Phase::Moved && l->onTouchMoved) l->onTouchMoved(&touch);
            if (phase == Phase::Ended && l->onTouchEnded) l->onTouchEnded(&touch);
            if (phase == Phase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(&touch);
            if (l->m_swallow) break;
        }
    }
}

}  // namespace engine
