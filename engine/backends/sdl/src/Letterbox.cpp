/*
 * Fits the visible area into an output of another shape at the largest scale that shows it whole,
 * centred with bars on two sides. fit() does the arithmetic once, and the other methods derive the
 * pixel rectangle from its result.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::fit(const Size& visible, int outputWidth, int outputHeight) {
    Letterbox b;
    b.visible = visible;
    b.outputWidth = std::max(0, outputWidth);
    b.outputHeight = std::max(0, outputHeight);
    if (visible.width <= 0 || visible.height <= 0 || b.outputWidth == 0 || b.outputHeight == 0) {
        // A scale of 0 marks a fit with nothing to show and avoids dividing by an empty side.
        b.scale = 0;
        return b;
    }
    b.scale = std::min(b.outputWidth / visible.width, b.outputHeight / visible.height);
    // Whole-pixel offsets keep the picture's edges sharp.
    b.offsetX = std::floor((b.outputWidth - visible.width * b.scale) * 0.5f + 0.5f);
    // Adding 0.5 before floor rounds to the nearest pixel: a spare width of 1312.5 halves to
    // 656.25 and becomes 656.
    b.offsetY = std::floor((b.outputHeight - visible.height * b.scale) * 0.5f + 0.5f);
    b.offsetX = std::max(0.f, b.offsetX);
    b.offsetY = std::max(0.f, b.offsetY);
    return b;
}

int Letterbox::viewportWidth() const {
    // Offset and size are rounded separately, so their sum could pass the output's edge by a
    // pixel; the min prevents that.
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
