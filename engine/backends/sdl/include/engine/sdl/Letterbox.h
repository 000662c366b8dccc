#pragma once
// Where the game's picture sits in a window: the visible size (points) scaled
// uniformly to fit the output (pixels) and centred, with bars on the two
// sides that are too long. Pixels have their origin at the top left, y down.
// Edges to keep clear of (a display cutout) take their strip off the output
// before the picture is fitted; they become bars too.
#include "engine/Director.h"
#include "engine/Types.h"

namespace engine {

struct Letterbox {
    Size visible;        // points
    int outputWidth = 0, outputHeight = 0;  // pixels
    float scale = 1.f;   // pixels per point
    float offsetX = 0.f, offsetY = 0.f;     // pixels, whole numbers

    // A zero or negative size on either side gives scale 0: nothing is drawn.
    static Letterbox fit(const Size& visible, int outputWidth, int outputHeight, const EdgeInsets& keepClear = {});

    // World (scene) coordinates, y up, to output pixels.
    Vec2 worldToPixel(const Vec2& world) const {
        return Vec2(offsetX + world.x * scale, offsetY + (visible.height - world.y) * scale);
    }
    // Output pixels to view coordinates (points, origin top left), as touches want them.
    Vec2 pixelToView(const Vec2& px) const {
        return scale > 0 ? Vec2((px.x - offsetX) / scale, (px.y - offsetY) / scale) : Vec2();
    }
    // The picture's rectangle in pixels (origin top left).
    int viewportX() const { return static_cast<int>(offsetX); }
    int viewportY() const { return static_cast<int>(offsetY); }
    int viewportWidth() const;
    int viewportHeight() const;
    bool containsPixel(const Vec2& px) const;
};

}  // namespace engine
