/*
 * Shows a picture filled to a percentage from its left or right edge. A sprite holds the picture
 * and a progress timer built on it does the cropping, so a new picture has to be passed to both.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "ui/UiImage.h"

namespace engine {
namespace ui {

LoadingBar* LoadingBar::create() { return initAndAutorelease(new LoadingBar()); }

LoadingBar* LoadingBar::create(const LayoutImage& image, float percent) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->setImage(image);
    b->setPercent(percent);
    return b;
}

LoadingBar::LoadingBar() { m_adaptsToImage = true; }

// The direction and percentage held in the fields are pushed into the new timer here, so it starts
// out matching them.
bool LoadingBar::init() {
    if (!Widget::init()) return false;
    m_sprite = Sprite::create();
    m_bar = ProgressTimer::create(m_sprite.get());
    if (!m_sprite || !m_bar) return false;
    m_bar->setType(ProgressTimer::Type::Bar);
    m_bar->setBarChangeRate(Vec2(1, 0));
    setDirection(m_direction);
    m_bar->setPercentage(m_percent);
    return true;
}

void LoadingBar::setImage(const LayoutImage& image) {
    m_image = image;
    // The sprite must get its frame first, because the timer and imageSize() both read the sprite
    // afterwards.
    m_sprite->setSpriteFrame(frameForImage(image, *this, "image"));
    m_bar->setSprite(m_sprite.get());  // takes the new picture's size
    imageChanged();
}

void LoadingBar::setPercent(float percent) {
    // Written so that NaN fails the comparison and becomes 0; -5 also gives 0 and 130 gives 100.
    m_percent = percent >= 0.f ? std::min(percent, 100.f) : 0.f;
    m_bar->setPercentage(m_percent);
}

void LoadingBar::setDirection(BarDirection direction) {
    m_direction = direction;
    // The bar grows away from its midpoint's edge.
    m_bar->setMidpoint(direction == BarDirection::LeftToRight ? Vec2(0, 0.5f) : Vec2(1, 0.5f));
}

Size LoadingBar::imageSize() const { return m_sprite->getContentSize(); }

void LoadingBar::onSizeChanged() {
    if (m_bar) m_bar->setPosition(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f);
}

void LoadingBar::draw(RenderQueue& queue, const DrawContext& ctx) {
    // Colour and opacity are copied at every draw, so a change of brightness needs no
    // notification.
    m_sprite->setColor(getDisplayedColor());
    m_sprite->setOpacity(m_opacity);
    drawPart(m_bar.get(), queue, ctx);
}

}  // namespace ui
}  // namespace engine
