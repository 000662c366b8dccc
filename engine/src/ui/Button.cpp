/*
 * Draws a button with one sprite whose frame is picked anew at each draw, plus an optional centred
 * title. Setters store an image and its looked-up frame per slot; the enabled, bright and
 * highlighted flags then decide which slot shows. A slot without a frame falls back to the normal
 * one, greyed if the button is disabled. The normal image alone supplies the button's image size.
 */
#include "engine/ui/Button.h"

#include "ui/UiImage.h"

namespace engine {
namespace ui {
namespace {
const char* const kTitleFont = "Arial";
}

Button* Button::create() { return initAndAutorelease(new Button()); }

Button* Button::create(const LayoutImage& normal, const LayoutImage& pressed, const LayoutImage& disabled) {
    Button* b = create();
    if (!b) return nullptr;
    b->setNormalImage(normal);
    b->setPressedImage(pressed);
    b->setDisabledImage(disabled);
    return b;
}

Button::Button() {
    m_touchEnabled = true;
    m_adaptsToImage = true;
}

bool Button::init() {
    if (!Widget::init()) return false;
    m_renderer = Sprite::create();
    // A missing sprite fails init, which lets draw use the renderer without a null check.
    return m_renderer != nullptr;
}

void Button::setSlot(Slot& slot, const LayoutImage& image, const char* role) {
    slot.image = image;
    slot.frame = frameForImage(image, *this, role);
}

void Button::setNormalImage(const LayoutImage& image) {
    setSlot(m_normal, image, "normal image");
    // The other two setters skip this call because imageSize reads just the normal frame.
    imageChanged();
}

void Button::setPressedImage(const LayoutImage& image) { setSlot(m_pressed, image, "pressed image"); }
void Button::setDisabledImage(const LayoutImage& image) { setSlot(m_disabled, image, "disabled image"); }

Size Button::imageSize() const { return m_normal.frame ? m_normal.frame->getOriginalSize() : Size(); }

void Button::setTitleText(const std::string& text) {
    m_titleText = text;
    if (text.empty()) {
        // Empty text removes the label, so draw skips the title altogether.
        m_title.reset();
        return;
    }
    if (m_title) {
        m_title->setString(text);
    } else {
        m_title = Label::createWithSystemFont(text, kTitleFont, m_titleFontSize);
    }
    onSizeChanged();
}

void Button::setTitleFontSize(float points) {
    // Written as a negated test so that NaN is rejected along with zero and negative sizes.
    if (!(points > 0.f)) return;
    m_titleFontSize = points;
    if (m_title) {
        // The label is rebuilt from the stored text at the new size, so it has to be centred
        // again. Without a label, the stored size waits for the next setTitleText that creates
        // one.
        m_title = Label::createWithSystemFont(m_titleText, kTitleFont, m_titleFontSize);
        onSizeChanged();
    }
}

void Button::onSizeChanged() {
    const Vec2 centre(m_contentSize.width * 0.5f, m_contentSize.height * 0.5f);
    // Both parts are optional here, since the size may change before a title exists.
    if (m_renderer) m_renderer->setPosition(centre);
    if (m_title) m_title->setPosition(centre);
}

Button::Look Button::getLook() const {
    // Disabled wins over highlighted: a button that is both never shows its pressed image.
    if (!m_bright || !m_enabled) return Look::Disabled;
    return m_highlighted ? Look::Pressed : Look::Normal;
}

// Sets greyed to true just when a disabled look has to borrow the normal image. A missing pressed
// image also borrows it, but undimmed. The returned slot may itself have no frame, so callers must
// check.
const Button::Slot& Button::shownSlot(bool* greyed) const {
    *greyed = false;
    switch (getLook()) {
        case Look::Pressed:
            if (m_pressed.frame) return m_pressed;
            break;
        case Look::Disabled:
            if (m_disabled.frame) return m_disabled;
            *greyed = true;
            break;
        case Look::Normal:
            break;
    }
    return m_normal;
}

const std::string& Button::getDisplayName() const {
    bool greyed = false;
    // Follows the same fallback as draw: a disabled button with no disabled frame reports the
    // normal image's name.
    return shownSlot(&greyed).image.name;
}

void Button::draw(RenderQueue& queue, const DrawContext& ctx) {
    bool greyed = false;
    const Slot& slot = shownSlot(&greyed);
    const Color3B colour = greyed ? dimmed(m_color) : m_color;
    if (slot.frame) {
        m_renderer->setSpriteFrame(slot.frame.get());
        m_renderer->setColor(colour);
        m_renderer->setOpacity(m_opacity);
        drawPart(m_renderer.get(), queue, ctx);
    }
    if (m_title) {
        // The title's own colour goes in as text colour, while the widget colour, dimmed or not,
        // is applied separately as a tint.
        m_title->setTextColor(Color4B(m_titleColor.r, m_titleColor.g, m_titleColor.b, 255));
        // The title greys with any disabled look, even over a disabled image of its own.
        m_title->setColor(getLook() == Look::Disabled ? dimmed(m_color) : m_color);
        m_title->setOpacity(m_opacity);
        drawPart(m_title.get(), queue, ctx);
    }
}

}  // namespace ui
}  // namespace engine
