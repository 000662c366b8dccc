#pragma once
// A picture. Without a size of its own it takes the picture's size; the picture
// is drawn at its own size, centred, greyed when the view is dim.
#include <string>

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    // A missing image logs one line; the view still works at its given size.
    static ImageView* create(const LayoutImage& image);

    void setImage(const LayoutImage& image);
    const LayoutImage& getImage() const { return m_image; }

    const std::string& getDisplayName() const override { return m_image.name; }
    const char* kind() const override { return "imageview"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    ImageView();
    bool init() override;
    Size imageSize() const override;
    void onSizeChanged() override;

private:
    LayoutImage m_image;
    RefPtr<Sprite> m_renderer;
};

}  // namespace ui
}  // namespace engine
