#pragma once
// Whether a screen's texts can be read: every visible text of a scene (number
// labels, text labels, the layouts' atlas texts) must stay on the screen and
// inside its panel, must not overlap another text or run into one beside it on
// its line (less than a quarter of its height between them), and its ink must
// stand out from the picture under it.
//
// - A text's ink is what it really draws: for a number label the cells of its
//   atlas that carry ink, for a text label the pixels that change when its
//   colour goes from white to black.
// - Its panel is the nearest picture among its ancestors (a sprite, a button's
//   image, a layout image) at least 96 x 44 points, four times the ink's area
//   and larger both ways: the dialog, page, bar or button it sits on. A text
//   on a small icon or badge belongs to whatever holds that.
// - A text mostly drawn over by something in front of it, wholly off the
//   screen (a dialog waiting to slide in) or outside its scroll view is not
//   seen and not checked; one that a scroll view or the screen's edge cuts as
//   its view scrolls is no fault either. A text behind a dimming layer (a modal veil) is
//   meant to recede: its contrast is not asked for.
// - Contrast is measured on the drawn pixels: the scene drawn with its texts
//   against the same scene drawn without them. An ink pixel stands out when
//   its luminance contrast ratio with the picture under it reaches kMinContrast;
//   at least kMinContrastShare of the ink must (an outline counts, so light
//   digits with a dark rim read on a light box).
#include <functional>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Types.h"
#include "engine/sdl/Letterbox.h"

namespace engine {
class Node;
}

namespace layout {

constexpr float kMinContrast = 3.0f;
constexpr float kMinContrastShare = 0.25f;
constexpr float kEdgeTolerance = 1.5f;  // points a text may reach past an edge
constexpr float kOverlapTolerance = 1.0f;

struct Fault {
    std::string text;     // the text as shown
    std::string problem;  // one line: what is wrong and where
};

// Draws the running scene as it stands and reads the picture back; false when
// it cannot.
using Draw = std::function<bool(engine::Image&)>;

// The faults of the texts under `root`, drawn by `draw` into pictures laid out
// by `box`. The texts' visibility and colours are changed while the check
// draws and put back before it returns.
std::vector<Fault> check(engine::Node* root, const engine::Letterbox& box, const Draw& draw);

// The luminance contrast ratio of two colours (1 to 21).
float contrastRatio(const engine::Color4B& a, const engine::Color4B& b);

}  // namespace layout
