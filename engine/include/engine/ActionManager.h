#pragma once
// Runs the actions of every node, once per frame after the timers.
// A node with running actions is retained until they end or are removed.
// Actions added while a frame is being processed start with the next frame.
// A stopped action is let go (and its node with it) at the end of the next
// update, so that tearing down many nodes stays linear.
// Removing actions (even the running one, or all of a node's) from an action
// callback is safe.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    size_t numberOfTargets() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt, uint64_t frame);
    void setCurrentFrame(uint64_t frame, bool processing) { m_frame = frame; m_processing = processing; }

private:
    struct Entry {
        RefPtr<Action> action;
        uint64_t addedFrame = 0;
        bool addedDuringFrame = false;
        bool removed = false;
    };
    struct Element {
        RefPtr<Node> target;
        std::vector<Entry> actions;
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void compact();
    void stopEntry(Entry& e);

    std::vector<std::unique_ptr<Element>> m_elements;  // in order of first action, for determinism
    std::unordered_map<const Node*, Element*> m_index;
    std::vector<std::pair<const Node*, bool>> m_pendingPause;
    uint64_t m_frame = 0;
    bool m_processing = false;
    bool m_updating = false;
    bool m_needsCompact = false;  // something was stopped since the last compaction
};

}  // namespace engine
