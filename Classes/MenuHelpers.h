#pragma once
// Small builders shared by the map's screens (level map, pre-level popup, wallet
// bar): pictures that never go missing, menu items from frame names, close
// buttons with a wider touch area, number labels from the character atlases.
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace MenuHelpers {

// The frame as a sprite; missing art gives a blank sprite of `fallback` size, so
// the layout around it stays.
engine::Sprite* frameOrBlank(const char* frame, const engine::Size& fallback);

// Loads the sheet `plist` when `frame` is not in the sprite-frame cache yet (art
// loaded on demand by the screen that needs it).
void needFrame(const char* frame, const char* plist);

// A menu item from a normal and a selected frame (the selected one may be missing).
engine::MenuItemSprite* frameItem(const char* normal, const char* selected, engine::MenuItem::Callback callback,
                                  const engine::Size& fallback = engine::Size(80, 80));

// Triples the item's touch area and keeps its picture in the middle of it, so the
// picture stays where the item is placed.
void widenTouchArea(engine::MenuItemSprite* item);

// One item alone in a menu at `position` inside `parent`.
engine::Menu* menuOf(engine::MenuItem* item, engine::Node* parent, const engine::Vec2& position, int z);

// A number label from a character atlas whose first glyph is '0'; null (the
// engine has logged why) when the atlas is missing.
engine::LabelAtlas* numberLabel(const std::string& text, const char* atlas, int glyphWidth, int glyphHeight);

// "%d" of a number.
std::string number(int value);

}  // namespace MenuHelpers
