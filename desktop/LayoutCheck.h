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
//   its luminance contrast ratio with the picture under it reaches the text's
//   need; at least kMinContrastShare of the ink must (an outline counts, so
//   light digits with a dark rim read on a light box). A text needs
//   kMinContrastSmall, or kMinContrastLarge once its capitals and digits are
//   kLargeTextHeight points high.
// - Size: a text's capitals and digits must be at least kMinTextHeight points
//   high on the 720-point-wide screen (a text label's capitals, a number
//   label's tallest digit as its atlas draws it, a painted text's capitals).
// - Texts painted into the art (titles, captions, the amounts on a store page)
//   are pixels to the scene; the art's table of them (paintedTexts.json, which
//   assetgen writes) tells where each stands in its picture, how tall its
//   capitals were painted and how well it stood out there. Wherever a visible
//   picture shows such a text it must be tall enough and clear enough, unless
//   something in front covers it or a veil dims it; one that shows only in
//   part (a button laid over a painted button's words) is a fault.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Types.h"
#include "engine/sdl/Letterbox.h"

namespace engine {
class Node;
}

namespace layout {

constexpr float kMinContrastSmall = 4.5f;
constexpr float kMinContrastLarge = 3.0f;
constexpr float kLargeTextHeight = 24.0f;  // points, capitals and digits
constexpr float kMinTextHeight = 14.0f;    // points, capitals and digits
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

// A text painted into a picture: its ink's box in the picture's pixels (from
// the top-left corner), its capitals' height there, and its contrast with what
// it was painted on (0: painted on a see-through part, not known).
struct PaintedText {
    std::string text;
    engine::Rect box;
    float capHeight = 0;
    float contrast = 0;
};
// Picture name (a frame or image file) to the texts painted into it.
using PaintedTexts = std::map<std::string, std::vector<PaintedText>>;
// Reads assetgen's "paintedTexts.json"; false (logged) when it is not such a table.
bool readPaintedTexts(const std::string& json, PaintedTexts* out);

// The faults of the texts under `root`, drawn by `draw` into pictures laid out
// by `box`; `painted` (may be null) tells the texts painted into the pictures.
// The texts' visibility and colours are changed while the check draws and put
// back before it returns.
std::vector<Fault> check(engine::Node* root, const engine::Letterbox& box, const Draw& draw,
                         const PaintedTexts* painted = nullptr);

// The luminance contrast ratio of two colours (1 to 21).
float contrastRatio(const engine::Color4B& a, const engine::Color4B& b);

}  // namespace layout
