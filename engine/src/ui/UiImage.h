#pragma once
// Finding the pictures that widgets show. A missing picture costs one log line
// naming the widget; the widget then shows nothing but keeps working.
#include <string>

#include "engine/LayoutDef.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {
namespace ui {

class Widget;

// The frame an image names (a cached sprite frame, or a whole image file as one
// frame); null for an empty image or when it cannot be found. `role` says which
// of the widget's images this is ("normal image", "image", ...).
SpriteFrame* frameForImage(const LayoutImage& image, const Widget& who, const char* role);
// An image file as a texture; null (and one line) when it cannot be had.
Texture2D* textureForFile(const std::string& file, const Widget& who, const char* role);

// `button "Button_1"`, for log lines (long or odd names are cut short).
std::string describe(const Widget& who);
// A name from a file as it goes into a log line: control characters replaced, cut short.
std::string shown(const std::string& text);

}  // namespace ui
}  // namespace engine
