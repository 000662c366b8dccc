/*
 * Fits a picture of a given shape into an output of whole pixels, centred and as large as it goes
 * without distortion. fit settles one scale and one offset, and the viewport size and the hit test
 * are derived from these, so they agree on where the picture lies.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::fit(const Size& visible, int outputWidth, int outputHeight, const EdgeInsets& keepClear) {
    Letterbox b;
    b.visible = visible;
    b.outputWidth = std::max(0, outputWidth);
    b.outputHeight = std::max(0, outputHeight);
    // Edges that would eat the picture (bad numbers, an output since shrunk) are not honoured.
    EdgeInsets clear = keepClear;
    if (clear.left < 0 || clear.top < 0 || clear.right < 0 || clear.bottom < 0 ||
        2 * (clear.left + clear.right) > b.outputWidth || 2 * (clear.top + clear.bottom) > b.outputHeight)
        clear = EdgeInsets();
    const int areaW = b.outputWidth - clear.left - clear.right, areaH = b.outputHeight - clear.top - clear.bottom;
    if (visible.width <= 0 || visible.height <= 0 || areaW <= 0 || areaH <= 0) {
        b.scale = 0;
        return b;
    }
    // The smaller ratio lets both sides fit: 720 x 1280 in a 1000 x 640 output without insets
    // gives min(1.39, 0.5) = 0.5, a 360 x 640 picture with offsetX 320.
    b.scale = std::min(areaW / visible.width, areaH / visible.height);
    // Whole-pixel offsets keep the picture's edges sharp.
    b.offsetX = clear.left + std::max(0.f, std::floor((areaW - visible.width * b.scale) * 0.5f + 0.5f));
    b.offsetY = clear.top + std::max(0.f, std::floor((areaH - visible.height * b.scale) * 0.5f + 0.5f));
    return b;
}

// Rounding can add a pixel, so the width is capped at what the output has left after viewportX.
int Letterbox::viewportWidth() const {
    return std::min(outputWidth - viewportX(), static_cast<int>(std::lround(visible.width * scale)));
}

int Letterbox::viewportHeight() const {
    return std::min(outputHeight - viewportY(), static_cast<int>(std::lround(visible.height * scale)));
}

bool Letterbox::containsPixel(const Vec2& px) const {
    return px.x >= offsetX && px.y >= offsetY && px.x < offsetX + viewportWidth() &&
           px.y < offsetY + viewportHeight();
}

}  // namespace engine
