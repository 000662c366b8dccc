#pragma once
// UI layout files (docs/layout-format.md) as a plain data tree.
//
// LayoutDef reads and writes the JSON; it knows nothing about nodes or
// textures. The widget builder walks the tree it hands out and makes the
// scene nodes; the asset generator fills a tree and writes it out.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace engine {

enum class WidgetKind { Layout, ScrollView, Button, ImageView, LoadingBar, TextAtlas };

// "Layout", "ScrollView", ... as written in the file.
const char* widgetKindName(WidgetKind kind);

// An image is either a frame from the sprite-frame cache or an image file.
struct LayoutImage {
    enum class Source { None, Frame, File };
    Source source = Source::None;
    std::string name;  // frame name or file name; empty when source is None

    static LayoutImage frame(std::string n) { return {Source::Frame, std::move(n)}; }
    static LayoutImage file(std::string n) { return {Source::File, std::move(n)}; }
    bool empty() const { return source == Source::None; }
    bool operator==(const LayoutImage& o) const { return source == o.source && name == o.name; }
    bool operator!=(const LayoutImage& o) const { return !(*this == o); }
};

enum class ScrollDirection { Vertical, Horizontal };
enum class BarDirection { LeftToRight, RightToLeft };

// One widget and its subtree. Only the field group matching `kind` is meaningful;
// the others keep their defaults and are neither written nor compared.
struct LayoutWidgetDef {
    // Builds a widget with the file format's defaults for that kind (anchor point
    // and touchEnabled differ between containers and the rest).
    explicit LayoutWidgetDef(WidgetKind kind = WidgetKind::Layout);

    WidgetKind kind;
    std::string name;
    int tag = -1;  // -1: no tag
    Vec2 position;  // of the anchor point, in the parent's coordinates (points, y up)
    Vec2 anchor;
    Size size;
    float scaleX = 1.f;
    float scaleY = 1.f;
    float rotation = 0.f;  // degrees, clockwise
    bool visible = true;
    bool bright = true;
    bool touchEnabled = false;
    int zOrder = 0;

    struct PanelFields {
        bool hasBackgroundColor = false;
        Color4B backgroundColor;
        LayoutImage backgroundImage;
        bool clipping = false;
    } panel;  // Layout

    struct ScrollFields {
        ScrollDirection direction = ScrollDirection::Vertical;
        Size innerSize;  // the reader fills in `size` when the file has none
        bool bounce = false;
    } scroll;  // ScrollView

    struct ButtonFields {
        LayoutImage normal;    // required
        LayoutImage pressed;   // empty: the normal image
        LayoutImage disabled;  // empty: the normal image
        std::string title;
        float titleFontSize = 20.f;
        Color3B titleColor;
    } button;  // Button

    LayoutImage image;  // ImageView and LoadingBar; required for both

    struct BarFields {
        float percent = 100.f;  // 0..100
        BarDirection direction = BarDirection::LeftToRight;
    } bar;  // LoadingBar

    struct AtlasFields {
        std::string text;
        std::string charMap;  // image file, required
        int itemWidth = 0;    // pixels, required, 1..4096
        int itemHeight = 0;   // pixels, required, 1..4096
        char startChar = '0';
    } atlas;  // TextAtlas

    std::vector<LayoutWidgetDef> children;  // document order

    // This widget, then its descendants depth first in document order; the first
    // match wins. nullptr when there is none. Pointers stay valid until the tree changes.
    const LayoutWidgetDef* findByName(const std::string& wanted) const;
    const LayoutWidgetDef* findByTag(int wanted) const;
    LayoutWidgetDef* findByName(const std::string& wanted);
    LayoutWidgetDef* findByTag(int wanted);

    // This widget plus all its descendants.
    size_t countWidgets() const;

    // Common fields, the fields of `kind` and the children, exactly (floats with ==).
    bool operator==(const LayoutWidgetDef& o) const;
    bool operator!=(const LayoutWidgetDef& o) const { return !(*this == o); }
};

// A layout file: its version and its root widget.
//
// A failed load logs one line ("layout <file>: <widget path>: <reason>") and
// leaves the object empty: isLoaded() is false and root() is a default Layout.
class LayoutDef {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr int kMaxDepth = 64;            // widget levels, the root is level 1
    static constexpr size_t kMaxWidgets = 100000;   // widgets in one file
    static constexpr size_t kMaxTextBytes = 16u * 1024u * 1024u;
    static constexpr float kMaxExtent = 100000.f;   // points, for size and innerSize
    static constexpr int kMaxItemExtent = 4096;     // pixels, for atlas cells
    static constexpr float kMaxFontSize = 1000.f;

    LayoutDef() = default;
    LayoutDef(const LayoutDef&) = delete;
    LayoutDef& operator=(const LayoutDef&) = delete;
    LayoutDef(LayoutDef&&) = default;
    LayoutDef& operator=(LayoutDef&&) = default;

    // Reads a file through FileUtils (bare names go through the search paths); a
    // missing or unreadable file is FileUtils' one log line.
    bool load(const std::string& fileName);
    // `source` names the text in the log line. Text over kMaxTextBytes is refused unread.
    bool loadFromString(const std::string& text, const std::string& source = "<text>");

    bool isLoaded() const { return m_loaded; }
    // The file's version; kFormatVersion for a tree built in code.
    int version() const { return m_version; }
    const LayoutWidgetDef& root() const { return m_root; }
    LayoutWidgetDef& root() { return m_root; }
    // Replaces the tree (the asset generator builds one this way) and counts as loaded.
    void setRoot(LayoutWidgetDef root);

    const LayoutWidgetDef* findByName(const std::string& name) const { return m_root.findByName(name); }
    const LayoutWidgetDef* findByTag(int tag) const { return m_root.findByTag(tag); }

    // Writes the tree as a version-kFormatVersion file, every field spelled out,
    // indented when `pretty`. A tree that the reader would refuse (negative size,
    // missing image, too deep, ...) is not written: false, one log line, `out` empty.
    bool toJson(std::string& out, bool pretty = true) const;
    // toJson, then the text to `path` (a real path, not looked up). False and one
    // log line when the tree is refused or the file cannot be written.
    bool save(const std::string& path) const;

private:
    void clear();

    LayoutWidgetDef m_root;
    int m_version = kFormatVersion;
    bool m_loaded = false;
};

}  // namespace engine
