#pragma once
// Delivers touches to one-by-one listeners.
//
// Listeners attached to a node (scene-graph priority) receive touches in drawing
// order, front-most first, and only while the node is part of the running scene
// and not paused. Fixed-priority listeners with a negative priority come before
// them, positive after, lowest first. A listener that returns true from began
// takes the touch: its moved/ended/cancelled go to the listeners that took it,
// and if it swallows, no listener after it sees the touch at all.
// While dispatch is switched off, touches are dropped.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {

class Node;

class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool s) { m_swallow = s; }
    bool isSwallowTouches() const { return m_swallow; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    Node* getAssociatedNode() const { return m_node; }
    bool isRegistered() const { return m_registered; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool claims(int id) const;
    void unclaim(int id);

    bool m_swallow = false;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
    Node* m_node = nullptr;      // not retained; the node removes its listeners when it goes
    int m_fixedPriority = 0;     // 0 = scene-graph priority
    uint64_t m_order = 0;        // registration order
    std::vector<int> m_claimed;  // touch ids taken in began
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    std::vector<EventListenerTouchOneByOne*> listenersForTarget(const Node* node) const;
    size_t listenerCount() const { return m_listeners.size(); }

    // The global switch for all touch dispatch (the game's input lock).
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    // Input from the backend, in view coordinates (points, origin top left).
    void touchBegan(int id, const Vec2& view);
    void touchMoved(int id, const Vec2& view);
    void touchEnded(int id, const Vec2& view);
    void touchCancelled(int id, const Vec2& view);

    // The platform's Back key (Escape on the desktop): a tap, through the usual
    // dispatch, in the middle of a visible, enabled button of the running scene
    // that has a back role (Node::setBackRole): the front-most one that closes a
    // dialog, else the front-most scene button (options, quit). A veil in front
    // of it without such a button (a tutorial) takes the tap, as it takes a
    // finger's. While dispatch is off the key does nothing, like a touch.
    // False when the scene has no such button (the host then leaves the game).
    static constexpr int kBackTouchId = 1000;
    bool pressBack();

    // Hears every touch from the backend that changes what the dispatcher knows:
    // a touch that begins, and the moves, ends and cancels of touches it knows,
    // whether dispatch is on or not (what a recorded play needs to be played
    // again). Not called while a watch root is set. Empty: none.
    using TouchObserver = std::function<void(TouchPhase, int id, const Vec2& view)>;
    void setTouchObserver(TouchObserver observer) { m_observer = std::move(observer); }

    // A recorded play being watched. While a watch root is set, the backend's
    // touches and the Back key reach only the listeners of nodes inside it (the
    // watching controls), whether dispatch is on or not; the recorded touches
    // come in through deliverRecorded() and reach every other listener, as
    // live ones would. Each kind keeps its own touches, so ids never mix. Null
    // ends it (touches in progress are forgotten). The node is not retained.
    void setWatchRoot(Node* root);
    Node* watchRoot() const { return m_watchRoot; }
    void deliverRecorded(TouchPhase phase, int id, const Vec2& view);

private:
    using Phase = TouchPhase;
    enum class Source { Live, Recorded };
    void dispatch(Phase phase, int id, const Vec2& view, Source source = Source::Live);
    std::vector<RefPtr<EventListenerTouchOneByOne>> orderedListeners() const;
    bool isDeliverable(const EventListenerTouchOneByOne* l) const;
    bool insideWatchRoot(const EventListenerTouchOneByOne* l) const;

    std::vector<RefPtr<EventListenerTouchOneByOne>> m_listeners;
    std::vector<std::pair<int, Touch>> m_touches;
    std::vector<std::pair<int, Touch>> m_recordedTouches;
    uint64_t m_orderCounter = 0;
    bool m_enabled = true;
    TouchObserver m_observer;
    Node* m_watchRoot = nullptr;
};

}  // namespace engine
