/*
 * Shows a single image through a sprite that init creates and that also serves as the source of
 * the image size. Setting an image updates the sprite first, then announces the change; colour and
 * opacity are copied over at draw time.
 */
#include "engine/ui/ImageView.h"

#include "ui/UiImage.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() { return initAndAutorelease(new ImageView()); }

ImageView* ImageView::create(const LayoutImage& image) {
    ImageView* v = create();
    if (v) v->setImage(image);
    return v;
}

ImageView::ImageView() { m_adaptsToImage = true; }

bool ImageView::init() {
    if (!Widget::init()) return false;
    m_renderer = Sprite::create();
    return m_renderer != nullptr;
}

void ImageView::setImage(const LayoutImage& image) {
    m_image = image;
    // Must come before imageChanged, because imageSize reads the sprite's content size and would
    // otherwise report the previous image.
    m_renderer->setSpriteFrame(frameForImage(image, *this, "image"));
    imageChanged();
}

Size ImageView::imageSize() const { return m_renderer->getContentSize(); }

void ImageView::onSizeChanged() {
    // Keeps the sprite at the middle of the content area.
    if (m_renderer) m_renderer->setPosition(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f);
}

void ImageView::draw(RenderQueue& queue, const DrawContext& ctx) {
    m_renderer->setColor(getDisplayedColor());
    m_renderer->setOpacity(m_opacity);
    drawPart(m_renderer.get(), queue, ctx);
}

}  // namespace ui
}  // namespace engine
