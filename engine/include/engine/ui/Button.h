#pragma once
// A button with up to three images and an optional title.
//
// It shows its normal image; the pressed image while a finger holds it down
// inside; when not bright or not enabled its disabled image, or, without one,
// the normal image greyed. An image that is not given (or cannot be loaded)
// falls back to the normal one. Without a size of its own it takes the normal
// image's size; images are drawn at their own size, centred. Touch-enabled by
// default.
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Button : public Widget {
public:
    enum class Look { Normal, Pressed, Disabled };

    static Button* create();
    // Missing images log one line each; the button still works at its given size.
    static Button* create(const LayoutImage& normal, const LayoutImage& pressed = LayoutImage(),
                          const LayoutImage& disabled = LayoutImage());

    void setNormalImage(const LayoutImage& image);
    void setPressedImage(const LayoutImage& image);
    void setDisabledImage(const LayoutImage& image);
    const LayoutImage& getNormalImage() const { return m_normal.image; }
    const LayoutImage& getPressedImage() const { return m_pressed.image; }
    const LayoutImage& getDisabledImage() const { return m_disabled.image; }

    // Drawn at the centre in the font "Arial"; empty text shows no title.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return m_titleText; }
    void setTitleFontSize(float points);
    float getTitleFontSize() const { return m_titleFontSize; }
    void setTitleColor(const Color3B& color) { m_titleColor = color; }
    const Color3B& getTitleColor() const { return m_titleColor; }
    // Null while there is no title.
    Label* getTitleLabel() const { return m_title.get(); }

    Look getLook() const;
    // The image of the current look (after the fall-backs above).
    const std::string& getDisplayName() const override;
    const char* kind() const override { return "button"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    Button();
    bool init() override;
    Size imageSize() const override;
    void onSizeChanged() override;

private:
    struct Slot {
        LayoutImage image;
        RefPtr<SpriteFrame> frame;  // null when not given or not found
    };
    void setSlot(Slot& slot, const LayoutImage& image, const char* role);
    // The slot drawn now and whether it is drawn greyed.
    const Slot& shownSlot(bool* greyed) const;

    Slot m_normal, m_pressed, m_disabled;
    RefPtr<Sprite> m_renderer;
    RefPtr<Label> m_title;
    std::string m_titleText;
    float m_titleFontSize = 20.f;
    Color3B m_titleColor;
};

}  // namespace ui
}  // namespace engine
