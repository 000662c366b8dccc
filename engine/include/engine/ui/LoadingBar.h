#pragma once
// A horizontal progress bar: the first `percent` of its picture, filling from
// the left (or from the right). Without a size of its own it takes the
// picture's size; greyed when dim.
#include <string>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class LoadingBar : public Widget {
public:
    static LoadingBar* create();
    // A missing image logs one line; the bar still works at its given size.
    static LoadingBar* create(const LayoutImage& image, float percent = 100.f);

    void setImage(const LayoutImage& image);
    const LayoutImage& getImage() const { return m_image; }
    // Clamped to 0..100 (NaN counts as 0).
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(BarDirection direction);
    BarDirection getDirection() const { return m_direction; }

    const std::string& getDisplayName() const override { return m_image.name; }
    const char* kind() const override { return "loadingbar"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    LoadingBar();
    bool init() override;
    Size imageSize() const override;
    void onSizeChanged() override;

private:
    LayoutImage m_image;
    float m_percent = 100.f;
    BarDirection m_direction = BarDirection::LeftToRight;
    RefPtr<Sprite> m_sprite;
    RefPtr<ProgressTimer> m_bar;
};

}  // namespace ui
}  // namespace engine
