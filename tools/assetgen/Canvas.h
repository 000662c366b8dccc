#pragma once
// Drawing helpers on top of cairo: colours, shapes, soft shading, outlined
// text, and the hand-over of a cairo surface to the engine's Image.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/StringTable.h"

namespace assetgen {

struct RGB {
    double r = 0, g = 0, b = 0;
};
RGB hex(uint32_t rgb);
RGB mix(const RGB& a, const RGB& b, double t);
inline RGB lighter(const RGB& c, double t) { return mix(c, {1, 1, 1}, t); }
inline RGB darker(const RGB& c, double t) { return mix(c, {0, 0, 0}, t); }
// Toward grey by t (0 keeps the colour).
RGB desaturate(const RGB& c, double t);

void setColor(cairo_t* cr, const RGB& c, double alpha = 1.0);

// Paths (they start a new sub-path and leave it for the caller to fill or stroke).
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A star with rounded tips; `roundness` 0 keeps sharp points.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation,
          double roundness = 0.0);
void heart(cairo_t* cr, double cx, double cy, double size);
void polygon(cairo_t* cr, const double* xy, int count);

// Shading of the current path (kept for a following call): a vertical gradient
// from `top` to `bottom` over y0..y1.
void fillVertical(cairo_t* cr, const RGB& top, const RGB& bottom, double y0, double y1, double alpha = 1.0);
// A radial gradient, light near (hx, hy) fading to `edge` at radius r.
void fillRadial(cairo_t* cr, const RGB& centre, const RGB& edge, double hx, double hy, double r, double alpha = 1.0);
void strokeWith(cairo_t* cr, const RGB& c, double width, double alpha = 1.0);
// The current path, glossy: gradient body, dark outline, soft highlight band.
// bbox is the shape's box (x, y, w, h). The path is consumed.
void glossy(cairo_t* cr, const RGB& base, double x, double y, double w, double h, double outline = 3.0);
// A soft shadow of the current path offset by (dx, dy) (path kept).
void shadow(cairo_t* cr, double dx, double dy, double alpha = 0.3);

// The words a thread paints with: the language's table (English for any key
// it lacks) and the font family that draws its script. Set before a frame is
// drawn; without it the words are English in DejaVu Sans.
struct Words {
    std::string code = "en";                       // the language
    const engine::StringTable* table = nullptr;    // its texts
    const engine::StringTable* english = nullptr;  // the source texts
    std::string family = "DejaVu Sans";
};
void useWords(const Words* words);
const Words& currentWords();
// The text of `key` in the current words; a key that English lacks is recorded
// as a fault and drawn as itself.
std::string words(const std::string& key);
// Whether words() was called since the last resetWordsUsed() on this thread:
// the frame being drawn carries words and is drawn once per language.
bool wordsUsed();
void resetWordsUsed();
// Faults of painted words (a missing key, a text that would shrink past
// kMinWordScale to fit its place), one line each, from every thread.
std::vector<std::string> wordFaults();
constexpr double kMinWordScale = 0.62;

// The words of `key`, centred on (cx, cy) at `size` with an outline, shrunk
// (never below kMinWordScale, a fault) so that the widest line fits maxWidth.
// "\n" in the text breaks lines, stacked round cy. `anchor` places each line:
// 0.5 centred on cx, 1 ending at cx (words before a number the game draws).
// Returns the size drawn.
double say(cairo_t* cr, const std::string& key, double cx, double cy, double size, double maxWidth, const RGB& fill,
           const RGB& outline, double outlineWidth = 3.0, bool bold = true, double anchor = 0.5);
// The size say() would draw `s` at.
double fittedSize(cairo_t* cr, const std::string& s, double size, double maxWidth, bool bold = true);

// Text in the current words' font, centred on (cx, cy), with an outline.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, const RGB& fill,
          const RGB& outline, double outlineWidth = 3.0, bool bold = true);
// What text() painted into the picture being drawn, for the gallery's check:
// where (frame pixels from the top-left corner), how tall its capitals and
// digits are, and how well it stands out from what it was painted on.
struct PaintedText {
    std::string text;
    double x = 0, y = 0, w = 0, h = 0;  // the ink's box
    double capHeight = 0;               // frame pixels
    double contrast = 0;                // luminance ratio; 0 when painted on a see-through part
};
// Every text() on this thread goes into `sink` until it is set to null.
void recordPaintedTexts(std::vector<PaintedText>* sink);

// Width of the text as text() would draw it.
double textWidth(cairo_t* cr, const std::string& s, double size, bool bold = true);

// A rounded panel of the game's dialogs: parchment body, wooden rim.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, const RGB& body, const RGB& rim);
// A glossy pill button; pressed ones sit lower, darker and without the drop shadow.
void buttonBody(cairo_t* cr, double x, double y, double w, double h, const RGB& base, bool pressed);

// Deterministic small random numbers for scattering.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t next();
    double uniform() { return next() / 4294967296.0; }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }

private:
    uint64_t m_state;
};

// A cairo ARGB32 surface of w × h, cleared to transparent.
cairo_surface_t* newSurface(int w, int h);
// The surface's pixels as RGBA8888, premultiplied (what cairo holds) or straight.
engine::Image toImage(cairo_surface_t* surface, bool premultiplied);

double ease(double t);          // smoothstep on 0..1
double clamp01(double t);
constexpr double kPi = 3.14159265358979323846;

}  // namespace assetgen
