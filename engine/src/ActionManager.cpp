/*
 * Keeps the running actions grouped by target node and steps them once per update. Each Element
 * holds one target's entries, and m_index maps the target to it for lookup. Stopping an action
 * only flags its entry and calls stop(); compact() later erases flagged entries and elements left
 * empty. That split keeps positions stable while update() walks the lists, since a step may call
 * back in to add or stop actions.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

// The paused argument counts only when the target gets a new element; an existing element keeps
// its state. The entry is stored before startWithTarget() runs, so lookups made from there already
// find it. Null arguments are ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        m_elements.push_back(std::make_unique<Element>());
        e = m_elements.back().get();
        e->target = target;
        e->paused = paused;
        m_index[target] = e;
    }
    Entry entry;
    entry.action = action;
    entry.addedFrame = m_frame;
    // Together with addedFrame this delays the first step: an entry added with m_frame 7 while
    // m_processing is set is skipped by update(dt, 7) and stepped by update(dt, 8).
    entry.addedDuringFrame = m_processing;
    e->actions.push_back(entry);
    action->startWithTarget(target);
}

void ActionManager::stopEntry(Entry& e) {
    if (e.removed) return;
    // Set before stop() runs, so a nested removal of the same entry returns at once and stop() is
    // not called twice.
    e.removed = true;
    m_needsCompact = true;
    // stop() may run game code indirectly (restoring frames); keep the action alive.
    RefPtr<Action> keep = e.action;
    keep->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& el : m_elements) {
        for (auto& en : el->actions) {
            if (!en.removed && en.action.get() == action) {
                stopEntry(en);
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& en : e->actions) stopEntry(en);

}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& en : e->actions) {
        if (!en.removed && en.action->getTag() == tag) {
            stopEntry(en);
            break;
        }
    }

}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& en : e->actions)
        if (!en.removed && en.action->getTag() == tag) stopEntry(en);

}

void ActionManager::removeAllActions() {
    for (auto& el : m_elements)
        for (auto& en : el->actions) stopEntry(en);
    // Does nothing when called from inside update(); the flagged entries then wait for the
    // compact() at its end.
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (const auto& en : e->actions)
        if (!en.removed && en.action->getTag() == tag) return en.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (const auto& en : e->actions) n += !en.removed;
    return n;
}

size_t ActionManager::numberOfTargets() const { return m_index.size(); }

void ActionManager::pauseTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::compact() {
    if (m_updating || !m_needsCompact) return;  // the update loop compacts when it is done
    m_needsCompact = false;
    // Releasing a target may destroy it, and its destructor calls back into us:
    // collect the dead elements first, then let them go.
    std::vector<std::unique_ptr<Element>> dead;
    // Moving an element into dead leaves a null pointer behind, which the erase below drops. Both
    // the list and the index are consistent before dead.clear() releases the targets.
    for (auto& el : m_elements) {
        auto& a = el->actions;
        a.erase(std::remove_if(a.begin(), a.end(), [](const Entry& en) { return en.removed; }), a.end());
        if (a.empty()) {
            m_index.erase(el->target.get());
            dead.push_back(std::move(el));
        }
    }
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
    dead.clear();
}

void ActionManager::update(float dt, uint64_t frame) {
    m_updating = true;
    // Elements and actions appended during the loop lie past these saved counts and wait for a
    // later update.
    const size_t elementCount = m_elements.size();
    for (size_t i = 0; i < elementCount && i < m_elements.size(); ++i) {
        Element* el = m_elements[i].get();
        if (!el || el->paused) continue;
        // Holds the node for the whole inner loop, even if a step drops other references to it.
        RefPtr<Node> keepTarget = el->target;
        const size_t actionCount = el->actions.size();
        for (size_t k = 0; k < actionCount && k < el->actions.size(); ++k) {
            // Checked before each action because a step may pause its own target.
            if (el->paused) break;
            if (el->actions[k].removed) continue;
            if (el->actions[k].addedDuringFrame && el->actions[k].addedFrame == frame) continue;
            el->actions[k].addedDuringFrame = false;
            RefPtr<Action> action = el->actions[k].action;
            double leftover = 0;
            bool finished = action->step(dt, &leftover);
            // The step may have added actions to this element (invalidating references).
            if (finished && k < el->actions.size() && el->actions[k].action == action && !el->actions[k].removed) {
                stopEntry(el->actions[k]);
            }
        }
    }
    // Must be cleared first, or compact() would return early.
    m_updating = false;
    compact();
}

}  // namespace engine
