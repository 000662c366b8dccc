#pragma once
// Small questions about the running scene's nodes, shared by the scripted
// runner, the gallery and the layout check.
#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/ui/UI.h"

namespace nodes {

// The picture a node shows, as the game names it: a frame or an image file.
inline std::string shownPicture(engine::Node* n) {
    if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->getDisplayName();
    if (auto* w = dynamic_cast<engine::ui::Widget*>(n)) return w->getDisplayName();
    return "";
}

// The node and every one of its ancestors are visible.
inline bool visibleInTree(const engine::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The nth (from 1) node under `root` in drawing order that is visible and
// shows `picture`, or null.
inline engine::Node* nthShowing(engine::Node* root, const std::string& picture, int nth) {
    engine::Node* found = nullptr;
    int seen = 0;
    if (root)
        root->walkInDrawOrder(
            [&](engine::Node* n) {
                if (found || !visibleInTree(n) || shownPicture(n) != picture) return;
                if (++seen == nth) found = n;
            },
            true);
    return found;
}

// Centre and size of a node's content box in scene coordinates.
inline engine::Rect worldBox(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, s.width, s.height));
}

}  // namespace nodes
