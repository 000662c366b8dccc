/*
 * Draws a container's optional background colour and image, and can clip its whole subtree to its
 * own rectangle. Clipping wraps the base visit, while draw queues the colour quad first and the
 * stretched image after it.
 */
#include "engine/ui/Layout.h"

#include "ui/UiImage.h"

namespace engine {
namespace ui {

Layout* Layout::create() { return initAndAutorelease(new Layout()); }

Layout::Layout() { m_anchorPoint = Vec2(0, 0); }

bool Layout::init() { return Widget::init(); }

void Layout::setBackgroundColor(const Color4B& color) {
    m_backgroundColor = color;
    m_hasBackgroundColor = true;
}

void Layout::setBackgroundImage(const LayoutImage& image) {
    m_backgroundImage = image;
    // Cleared first, so a failed frame lookup leaves no background rather than the old one.
    m_background.reset();
    if (SpriteFrame* f = frameForImage(image, *this, "background image")) {
        m_background = Sprite::createWithSpriteFrame(f);
        // Places the sprite's corner on the layout's origin, so the scaling in draw stretches it
        // across the full area.
        if (m_background) m_background->setAnchorPoint(Vec2(0, 0));
    }
}

void Layout::visit(RenderQueue& queue, const DrawContext& parent) {
    if (!m_visible) return;
    if (!m_clipping) {
        Widget::visit(queue, parent);
        return;
    }
    // The parent context stops at the parent's transform, so the layout's own is added to get its
    // corners in world space.
    const AffineTransform world = parent.world * getNodeToParentTransform();
    const float w = m_contentSize.width, h = m_contentSize.height;
    const Vec2 ll = world.apply({0, 0}), lr = world.apply({w, 0}), ul = world.apply({0, h}),
               ur = world.apply({w, h});
    // Two triangles sharing the ul-lr diagonal cover the rectangle, even when it is rotated or
    // skewed. Each beginClip needs its endClip, hence the early returns above it.
    queue.beginClip({ll, lr, ul, ul, lr, ur}, false);
    Widget::visit(queue, parent);
    queue.endClip();
}

void Layout::draw(RenderQueue& queue, const DrawContext& ctx) {
    const float w = m_contentSize.width, h = m_contentSize.height;
    if (m_hasBackgroundColor) {
        const Color3B shade = m_bright ? Color3B(255, 255, 255) : dimmed(Color3B(255, 255, 255));
        const Color4B c(static_cast<uint8_t>(m_backgroundColor.r * shade.r / 255),
                        static_cast<uint8_t>(m_backgroundColor.g * shade.g / 255),
                        static_cast<uint8_t>(m_backgroundColor.b * shade.b / 255),
                        static_cast<uint8_t>(m_backgroundColor.a * (m_opacity / 255.f) * ctx.opacity + 0.5f));
        Vertex q[4];
        q[0] = {ctx.world.apply({0, 0}), {}, c};
        q[1] = {ctx.world.apply({w, 0}), {}, c};
        q[2] = {ctx.world.apply({0, h}), {}, c};
        q[3] = {ctx.world.apply({w, h}), {}, c};
        queue.addQuad(nullptr, BlendMode::Alpha, q);
    }
    if (m_background) {
        const Size s = m_background->getContentSize();
        // A 50-wide image in a 200-wide layout gets scale 4. Each axis scales separately, so
        // proportions may change; a zero-sized image keeps scale 1 to avoid dividing by zero.
        m_background->setScale(s.width > 0 ? w / s.width : 1.f, s.height > 0 ? h / s.height : 1.f);
        m_background->setColor(getDisplayedColor());
        m_background->setOpacity(m_opacity);
        drawPart(m_background.get(), queue, ctx);
    }
}

}  // namespace ui
}  // namespace engine
