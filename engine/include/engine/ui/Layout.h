#pragma once
// A panel: a widget that holds other widgets, optionally filled with a colour
// and/or an image stretched over its size, optionally clipping its children to
// its rectangle (drawing and touches). Its anchor is the lower-left corner.
#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Layout : public Widget {
public:
    static Layout* create();

    void setBackgroundColor(const Color4B& color);
    void removeBackgroundColor() { m_hasBackgroundColor = false; }
    bool hasBackgroundColor() const { return m_hasBackgroundColor; }
    const Color4B& getBackgroundColor() const { return m_backgroundColor; }

    // Drawn above the colour, stretched over the size. An empty image removes it;
    // a missing one logs a line and draws nothing.
    void setBackgroundImage(const LayoutImage& image);
    const LayoutImage& getBackgroundImage() const { return m_backgroundImage; }

    void setClippingEnabled(bool on) { m_clipping = on; }
    bool isClippingEnabled() const { return m_clipping; }

    // The background image's name.
    const std::string& getDisplayName() const override { return m_backgroundImage.name; }
    const char* kind() const override { return "layout"; }
    void visit(RenderQueue& queue, const DrawContext& parent) override;
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    Layout();
    bool init() override;

private:
    bool m_hasBackgroundColor = false;
    Color4B m_backgroundColor;
    LayoutImage m_backgroundImage;
    RefPtr<Sprite> m_background;  // null without a (loadable) background image
    bool m_clipping = false;
};

}  // namespace ui
}  // namespace engine
