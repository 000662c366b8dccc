#pragma once
// Builds widget trees from layout data (docs/layout-format.md).
//
// Every field of the format is applied: name, tag, position, anchor, size,
// scale, rotation, visible, bright, touch-enabled, z-order, the fields of the
// widget's type, and the children in document order (added with their z-order).
// Pictures come from the sprite-frame cache (frames) or the texture cache
// (files), so sheets must be loaded first; a missing picture logs one line and
// its widget shows nothing but keeps its size and its touches.
#include <string>

#include "engine/LayoutDef.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// The root widget, autoreleased; null (and one log line) when `def` holds no
// loaded layout.
Widget* WidgetFromLayout(const LayoutDef& def);
// One widget and its subtree, autoreleased.
Widget* WidgetFromDef(const LayoutWidgetDef& def);
// LayoutDef::load, then WidgetFromLayout; null when the file does not load
// (the reader's one log line).
Widget* loadLayout(const std::string& fileName);

}  // namespace ui
}  // namespace engine
