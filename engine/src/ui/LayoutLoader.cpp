/*
 * Turns a parsed layout definition into a live widget tree. Loading reads the definition, checks
 * that it loaded and then builds from the root; each step makes one widget by kind, applies the
 * shared and per-kind fields in a fixed order, and recurses into the children. A failed load or a
 * root of unknown kind gives null, while a child that cannot be made is left out with everything
 * below it.
 */
#include "engine/ui/LayoutLoader.h"

#include "engine/Log.h"
#include "engine/ui/UI.h"

namespace engine {
namespace ui {
namespace {

// Null covers both a kind value outside the list and a create() that failed; WidgetFromDef treats
// the two alike.
Widget* makeWidget(const LayoutWidgetDef& def) {
    switch (def.kind) {
        case WidgetKind::Layout: return Layout::create();
        case WidgetKind::ScrollView: return ScrollView::create();
        case WidgetKind::Button: return Button::create();
        case WidgetKind::ImageView: return ImageView::create();
        case WidgetKind::LoadingBar: return LoadingBar::create();
        case WidgetKind::TextAtlas: return TextAtlas::create();
    }
    return nullptr;
}

// Colour and image are written only when the definition has them, so a panel without them keeps
// its defaults. Clipping is written every time and overrides the default in either direction.
void applyPanel(Layout* l, const LayoutWidgetDef::PanelFields& f) {
    if (f.hasBackgroundColor) l->setBackgroundColor(f.backgroundColor);
    if (!f.backgroundImage.empty()) l->setBackgroundImage(f.backgroundImage);
    l->setClippingEnabled(f.clipping);
}

// The static casts hold only because makeWidget chose the class from the same def.kind. A new kind
// has to be added to both switches with the same class.
void applyKindFields(Widget* w, const LayoutWidgetDef& def) {
    switch (def.kind) {
        case WidgetKind::Layout:
            applyPanel(static_cast<Layout*>(w), def.panel);
            break;
        case WidgetKind::ScrollView: {
            auto* s = static_cast<ScrollView*>(w);
            s->setDirection(def.scroll.direction);
            s->setBounceEnabled(def.scroll.bounce);
            s->setInnerContainerSize(def.scroll.innerSize);
            break;
        }
        case WidgetKind::Button: {
            auto* b = static_cast<Button*>(w);
            b->setNormalImage(def.button.normal);
            // Pressed and disabled images are optional: an empty one makes no call, whereas the
            // normal image is set even when empty.
            if (!def.button.pressed.empty()) b->setPressedImage(def.button.pressed);
            if (!def.button.disabled.empty()) b->setDisabledImage(def.button.disabled);
            b->setTitleFontSize(def.button.titleFontSize);
            b->setTitleColor(def.button.titleColor);
            b->setTitleText(def.button.title);
            break;
        }
        case WidgetKind::ImageView:
            static_cast<ImageView*>(w)->setImage(def.image);
            break;
        case WidgetKind::LoadingBar: {
            auto* bar = static_cast<LoadingBar*>(w);
            bar->setImage(def.image);
            bar->setDirection(def.bar.direction);
            bar->setPercent(def.bar.percent);
            break;
        }
        case WidgetKind::TextAtlas:
            static_cast<TextAtlas*>(w)->setProperty(def.atlas.text, def.atlas.charMap, def.atlas.itemWidth,
                                                    def.atlas.itemHeight, def.atlas.startChar);
            break;
    }
}

}  // namespace

// Depth is bounded by the reader (LayoutDef::kMaxDepth), so recursion is safe.
Widget* WidgetFromDef(const LayoutWidgetDef& def) {
    Widget* w = makeWidget(def);
    if (!w) return nullptr;
    // The name first: the per-type fields' log lines name the widget.
    w->setName(def.name);
    w->setTag(def.tag);
    // The size before the scroll view's inner size (which is at least the view's)
    // and before images (a zero size follows them).
    w->setContentSize(def.size);
    applyKindFields(w, def);
    w->setAnchorPoint(def.anchor);
    w->setPosition(def.position);
    w->setScale(def.scaleX, def.scaleY);
    w->setRotation(def.rotation);
    w->setVisible(def.visible);
    w->setBright(def.bright);
    w->setTouchEnabled(def.touchEnabled);
    w->setLocalZOrder(def.zOrder);
    // Children are attached after their parent has its final size and fields, and each subtree is
    // complete before it is added. A null child is skipped and its siblings are still built.
    for (const LayoutWidgetDef& c : def.children) {
        if (Widget* child = WidgetFromDef(c)) w->addChild(child, c.zOrder);
    }
    return w;
}

Widget* WidgetFromLayout(const LayoutDef& def) {
    if (!def.isLoaded()) {
        log("ui: no layout to build widgets from (the layout did not load)");
        return nullptr;
    }
    return WidgetFromDef(def.root());
}

// The definition is a local that lasts only for this call, so the returned tree is all the caller
// gets.
Widget* loadLayout(const std::string& fileName) {
    LayoutDef def;
    if (!def.load(fileName)) return nullptr;  // the reader logged why
    return WidgetFromLayout(def);
}

}  // namespace ui
}  // namespace engine
