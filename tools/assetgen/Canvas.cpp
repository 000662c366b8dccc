/*
 * Builds cairo paths, shades them, paints localised text and converts a finished surface to an
 * engine image. Shape functions add to the current path; fillVertical, fillRadial, strokeWith and
 * shadow leave it in place so layers can be stacked on one outline, while glossy, panel,
 * buttonBody and text end with an empty path. Text runs from say() through words() for the lookup
 * and fittedSize() for the scale to text(), once per line. The active words, the used flag and the
 * painted-text sink belong to the thread, so a thread sets them before it draws; faults from all
 * threads share one list behind a mutex.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace assetgen {

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 gives r 1, g 128/255 (about 0.502) and b 0.
RGB hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// t is not clamped, so a value outside 0..1 runs past the end colours. lighter() and darker() are
// this with white and black: 0.2 lightened by 0.35 is 0.2 + 0.8 * 0.35 = 0.48.
RGB mix(const RGB& a, const RGB& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

RGB desaturate(const RGB& c, double t) {
    // The weights add up to 1, so a colour that is already grey stays unchanged.
    const double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return mix(c, {grey, grey, grey}, t);
}

void setColor(cairo_t* cr, const RGB& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without this limit the corner arcs would overlap. A 100 by 40 box asked for radius 30 gets
    // 20, which makes its short ends half circles.
    r = std::min(r, std::min(w, h) * 0.5);
    // Drops the current point; otherwise cairo_arc would join it to the arc with a stray line.
    // Between the four arcs that same joining line is wanted: it draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale gives a matrix cairo cannot invert and puts the whole context into an error
    // state, so flat ellipses add no path.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The path survives the restore with its shape already transformed, while the scale goes. A
    // later stroke therefore has an even width instead of one stretched by rx and ry.
    cairo_restore(cr);
}

void star(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rot, double roundness) {
    const int n = points * 2;
    std::vector<double> px(n), py(n);
    for (int i = 0; i < n; ++i) {
        // Vertices alternate between outer and inner radius. As y grows downwards, -kPi / 2 puts
        // the first tip straight up when rot is 0; 5 points give 10 vertices, 36 degrees apart.
        const double a = rot - kPi / 2 + i * kPi / points;
        const double r = (i % 2 == 0) ? ro : ri;
        px[i] = cx + r * std::cos(a);
        py[i] = cy + r * std::sin(a);
    }
    cairo_new_sub_path(cr);
    if (roundness <= 0) {
        for (int i = 0; i < n; ++i) (i == 0 ? cairo_move_to : cairo_line_to)(cr, px[i], py[i]);
        cairo_close_path(cr);
        return;
    }
    // Quadratic-looking corners: start mid-edge, curve through each vertex.
    auto mid = [&](int i, double t, double& x, double& y) {
        const int j = (i + 1) % n;
        x = px[i] + (px[j] - px[i]) * t;
        y = py[i] + (py[j] - py[i]) * t;
    };
    double x, y;
    // Starts on the last edge, just before vertex 0, so that corner is rounded like the others.
    // Roundness 0.4 cuts in at 0.8 of the incoming edge and leaves at 0.2 of the outgoing one; at
    // 1 neighbouring cuts meet mid-edge, and beyond 1 they would cross.
    mid(n - 1, 1.0 - roundness * 0.5, x, y);
    cairo_move_to(cr, x, y);
    for (int i = 0; i < n; ++i) {
        double ax, ay, bx, by;
        mid((i + n - 1) % n, 1.0 - roundness * 0.5, ax, ay);
        mid(i, roundness * 0.5, bx, by);
        cairo_line_to(cr, ax, ay);
        // Both control points sit on the vertex, so the curve is pulled towards it without
        // reaching it.
        cairo_curve_to(cr, px[i], py[i], px[i], py[i], bx, by);
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // Starts at the bottom tip, goes up the left lobe to the notch at 0.28 s above the centre,
    // then mirrors the same offsets down the right side.
    cairo_move_to(cr, cx, cy + s * 0.42);
    cairo_curve_to(cr, cx - s * 0.62, cy - s * 0.02, cx - s * 0.52, cy - s * 0.52, cx - s * 0.24, cy - s * 0.5);
    cairo_curve_to(cr, cx - s * 0.08, cy - s * 0.49, cx, cy - s * 0.36, cx, cy - s * 0.28);
    cairo_curve_to(cr, cx, cy - s * 0.36, cx + s * 0.08, cy - s * 0.49, cx + s * 0.24, cy - s * 0.5);
    cairo_curve_to(cr, cx + s * 0.52, cy - s * 0.52, cx + s * 0.62, cy - s * 0.02, cx, cy + s * 0.42);
    cairo_close_path(cr);
}

// xy holds x, y pairs, so it needs 2 * count values. The last point is joined to the first without
// being repeated.
void polygon(cairo_t* cr, const double* xy, int count) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < count; ++i) (i == 0 ? cairo_move_to : cairo_line_to)(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, const RGB& top, const RGB& bottom, double y0, double y1, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, const RGB& centre, const RGB& edge, double hx, double hy, double r, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(hx, hy, 0, hx, hy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, centre.r, centre.g, centre.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, edge.r, edge.g, edge.b, alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// The stroke is centred on the path, so half of the width falls outside the shape. Colour, width,
// join and cap stay set on the context afterwards.
void strokeWith(cairo_t* cr, const RGB& c, double width, double alpha) {
    setColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

void shadow(cairo_t* cr, double dx, double dy, double alpha) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, dx, dy);
    // The copy is in user coordinates, so appending it after the translate places it shifted by
    // (dx, dy).
    cairo_append_path(cr, path);
    cairo_set_source_rgba(cr, 0.1, 0.12, 0.05, alpha);
    cairo_set_line_width(cr, 3.0);
    cairo_fill_preserve(cr);
    // A 3 unit stroke at half the alpha reaches 1.5 units past the fill, which gives the shadow a
    // fainter rim.
    cairo_set_source_rgba(cr, 0.1, 0.12, 0.05, alpha * 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    // cairo_restore does not bring back the path, so the copy is appended again under the original
    // matrix and lands where the caller had it.
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void glossy(cairo_t* cr, const RGB& base, double x, double y, double w, double h, double outline) {
    // Clipping consumes the path and the highlight builds another, so the outline needs this copy.
    cairo_path_t* path = cairo_copy_path(cr);
    // Body: light at the upper left, deep at the lower right.
    cairo_pattern_t* p = cairo_pattern_create_radial(x + w * 0.38, y + h * 0.3, 0, x + w * 0.5, y + h * 0.5,
                                                     std::max(w, h) * 0.72);
    const RGB hi = lighter(base, 0.35), lo = darker(base, 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // Highlight band clipped to the shape.
    cairo_save(cr);
    cairo_clip(cr);
    ellipse(cr, x + w * 0.42, y + h * 0.2, w * 0.34, h * 0.17);
    // The gradient spans exactly the ellipse's height: 0.2 - 0.17 = 0.03 to 0.2 + 0.17 = 0.37 of
    // h.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + h * 0.03, 0, y + h * 0.37);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Lifts the clip before the outline is drawn; otherwise its outer half would be cut off.
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    if (outline > 0) strokeWith(cr, darker(base, 0.55), outline);
    cairo_new_path(cr);
}

namespace {
thread_local const Words* t_words = nullptr;
thread_local bool t_used = false;
std::mutex g_faultLock;
std::vector<std::string> g_faults;

void fault(const std::string& line) {
    std::lock_guard<std::mutex> hold(g_faultLock);
    g_faults.push_back(line);
}

// The result has at least one line, even for an empty string, so say() can subtract 1 from its
// size without wrapping. Blank lines are kept: "a\n\nb" gives three entries.
std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}
}  // namespace

// Only the pointer is kept, so the Words must outlive the thread's painting. Null goes back to the
// built-in default.
void useWords(const Words* words) { t_words = words; }

const Words& currentWords() {
    static const Words english;
    return t_words ? *t_words : english;
}

std::string words(const std::string& key) {
    // Set before the lookup, so a key that is missing still marks the frame as carrying words.
    t_used = true;
    const Words& w = currentWords();
    if (w.table)
        if (const std::string* t = w.table->find(key)) return *t;
    if (w.english)
        if (const std::string* t = w.english->find(key)) return *t;
    fault("no text \"" + key + "\" in English");
    return key;
}

bool wordsUsed() { return t_used; }
void resetWordsUsed() { t_used = false; }

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding.
std::vector<std::string> wordFaults() {
    std::lock_guard<std::mutex> hold(g_faultLock);
    return g_faults;
}

// Changes the context's font, which is why the callers wrap it in save and restore.
static void selectFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, currentWords().family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& s, double size, bool bold) {
    cairo_save(cr);
    selectFont(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    // The advance, not the ink width, so side bearings and trailing spaces count. text() centres
    // by the same measure.
    return e.x_advance;
}

namespace {

thread_local std::vector<PaintedText>* t_paintedTexts = nullptr;

double luminance(const RGB& c) {
    // Undoes the sRGB curve, because the luminance weights apply to linear light.
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The order of the colours does not matter. Equal ones give 1; black and white give (1 + 0.05) /
// (0 + 0.05) = 21, the largest value.
double contrast(const RGB& a, const RGB& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture under a device-space box as it stands, by its median luminance;
// false when most of it is see-through (what shows there is not this picture's).
bool backgroundUnder(cairo_t* cr, double x0, double y0, double x1, double y1, RGB* out) {
    cairo_surface_t* s = cairo_get_target(cr);
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<std::pair<double, RGB>> px;
    int seeThrough = 0;
    // Partly covered pixels count and the box is cut to the surface: rows 10.4 to 12.2 read 10, 11
    // and 12.
    for (int y = std::max(0, int(y0)); y < std::min(h, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(w, int(std::ceil(x1))); ++x) {
            uint32_t v;
            std::memcpy(&v, data + y * stride + x * 4, 4);
            const double a = ((v >> 24) & 0xff) / 255.0;
            if (a < 0.9) {
                ++seeThrough;
                continue;
            }
            // Cairo stores colour multiplied by alpha, so it is divided out. The check above keeps
            // a at 0.9 or more.
            const RGB c{((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a, (v & 0xff) / 255.0 / a};
            px.push_back({luminance(c), c});
        }
    // px is also empty when the box lies wholly outside the surface.
    if (px.empty() || seeThrough > int(px.size())) return false;
    // Only the middle element has to be in place, so no full sort is needed. The median is a real
    // pixel's colour, which a few bright or dark specks cannot shift.
    std::nth_element(px.begin(), px.begin() + px.size() / 2, px.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    *out = px[px.size() / 2].second;
    return true;
}

}  // namespace

void recordPaintedTexts(std::vector<PaintedText>* sink) { t_paintedTexts = sink; }

void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, const RGB& fill,
          const RGB& outline, double outlineWidth, bool bold) {
    cairo_save(cr);
    selectFont(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double x = cx - e.x_advance / 2;
    // Uses the font's metrics rather than the ink, so lines with and without descenders sit alike.
    // With ascent 30, descent 10 and size 40 the baseline is at cy + 10 - 1.6 = cy + 8.4.
    const double y = cy + (fe.ascent - fe.descent) / 2 - size * 0.04;
    if (t_paintedTexts && s.find_first_not_of(' ') != std::string::npos) {
        // The ink's box in the picture's pixels, and what it is painted on.
        double bx[4] = {x + e.x_bearing, x + e.x_bearing + e.width, x + e.x_bearing, x + e.x_bearing + e.width};
        double by[4] = {y + e.y_bearing, y + e.y_bearing, y + e.y_bearing + e.height, y + e.y_bearing + e.height};
        // All four corners are needed, since under a rotation any of them can become an extreme.
        for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &bx[i], &by[i]);
        const double x0 = *std::min_element(bx, bx + 4), x1 = *std::max_element(bx, bx + 4);
        const double y0 = *std::min_element(by, by + 4), y1 = *std::max_element(by, by + 4);
        cairo_text_extents_t cap;
        cairo_text_extents(cr, "H", &cap);
        double capW = 0, capH = cap.height;
        cairo_user_to_device_distance(cr, &capW, &capH);
        PaintedText t;
        t.text = s;
        t.x = x0, t.y = y0, t.w = x1 - x0, t.h = y1 - y0;
        t.capHeight = std::fabs(capH);
        RGB under;
        // Has to run before the glyphs are painted below, or it would measure the text itself.
        // When it fails, contrast stays 0.
        if (backgroundUnder(cr, x0, y0, x1, y1, &under)) {
            // The fill runs from a lighter top to its own colour; a wide enough
            // outline is what the fill reads against.
            t.contrast = 21;
            // Keeps the worse of the two gradient ends, each judged by the better of background
            // and outline. White on white with a wide black outline scores 21, not 1.
            for (const RGB& f : {fill, lighter(fill, 0.25)}) {
                double c = contrast(f, under);
                if (outlineWidth >= 1.5) c = std::max(c, contrast(f, outline));
                t.contrast = std::min(t.contrast, c);
            }
        }
        t_paintedTexts->push_back(t);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    if (outlineWidth > 0) {
        setColor(cr, outline);
        // Doubled because the fill then covers the inner half: an outlineWidth of 3 strokes 6 and
        // leaves 3 showing outside the glyphs.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    fillVertical(cr, lighter(fill, 0.25), fill, y - fe.ascent * 0.8, y);
    cairo_new_path(cr);
    cairo_restore(cr);
}

double fittedSize(cairo_t* cr, const std::string& s, double size, double maxWidth, bool bold) {
    double widest = 0;
    for (const std::string& line : linesOf(s)) widest = std::max(widest, textWidth(cr, line, size, bold));
    // Width is taken to grow in proportion to size: 300 wide at size 40 with room for 240 gives
    // 32. Text is never enlarged, and the lower limit is left to say().
    return widest > maxWidth && widest > 0 ? size * maxWidth / widest : size;
}

double say(cairo_t* cr, const std::string& key, double cx, double cy, double size, double maxWidth, const RGB& fill,
           const RGB& outline, double outlineWidth, bool bold, double anchor) {
    const std::string s = words(key);
    double fitted = fittedSize(cr, s, size, maxWidth, bold);
    // At size 40 the limit is 24.8. A text that would need 20 is reported as 50 % and drawn at
    // 24.8, so it can run past maxWidth.
    if (fitted < size * kMinWordScale) {
        char line[160];
        std::snprintf(line, sizeof line, "\"%s\" (%s) needs %.0f %% of its size to fit %.0f points", key.c_str(),
                      currentWords().code.c_str(), 100 * fitted / size, maxWidth);
        fault(line);
        fitted = size * kMinWordScale;
    }
    const std::vector<std::string> lines = linesOf(s);
    const double step = fitted * 1.18;
    // Centres the stack of lines on cy: three lines at size 20 have a step of 23.6 and sit at cy -
    // 23.6, cy and cy + 23.6.
    const double top = cy - step * (lines.size() - 1) / 2;
    // The outline shrinks with the text but keeps at least 0.7 of its width, so 3 becomes no less
    // than 2.1.
    const double outlineScaled = outlineWidth * std::max(0.7, fitted / size);
    for (size_t i = 0; i < lines.size(); ++i) {
        // text() centres on x, so the line is moved by part of its own width: anchor 1 shifts it
        // left by half, anchor 0 right by half so that it starts at cx.
        const double x = cx + (0.5 - anchor) * textWidth(cr, lines[i], fitted, bold);
        text(cr, lines[i], x, top + step * i, fitted, fill, outline, outlineScaled, bold);
    }
    return fitted;
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, const RGB& body, const RGB& rim) {
    roundRect(cr, x, y, w, h, r);
    shadow(cr, 0, 6, 0.35);
    fillVertical(cr, lighter(rim, 0.2), darker(rim, 0.2), y, y + h);
    strokeWith(cr, darker(rim, 0.55), 4);
    cairo_new_path(cr);
    // Rim thickness: a 400 by 200 panel gets 200 * 0.045 + 6 = 15. The inner radius shrinks along
    // with it but not below 4.
    const double in = std::min(w, h) * 0.045 + 6;
    roundRect(cr, x + in, y + in, w - 2 * in, h - 2 * in, std::max(4.0, r - in * 0.7));
    fillVertical(cr, lighter(body, 0.35), body, y + in, y + h - in);
    strokeWith(cr, darker(rim, 0.35), 2.5);
    cairo_new_path(cr);
}

void buttonBody(cairo_t* cr, double x, double y, double w, double h, const RGB& base, bool pressed) {
    const double r = h * 0.45;
    const double lift = pressed ? 0 : h * 0.06;
    const RGB body = pressed ? darker(base, 0.22) : base;
    // Base rim under the button gives it depth; pressed buttons sink onto it.
    roundRect(cr, x, y + h * 0.1, w, h * 0.9, r);
    setColor(cr, darker(base, 0.5));
    cairo_fill(cr);
    // With h = 100 a raised body covers 0 to 90 and leaves 10 of the rim visible below; a pressed
    // one covers 10 to 100, right on top of the rim.
    roundRect(cr, x, y + (pressed ? h * 0.1 : 0) + lift * 0, w, h * 0.9, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    const RGB hi = lighter(body, pressed ? 0.1 : 0.4), lo = darker(body, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // Taken from base, not body, so the outline keeps its colour when the button is pressed.
    strokeWith(cr, darker(base, 0.6), 2.5);
    cairo_new_path(cr);
    if (!pressed) {
        roundRect(cr, x + w * 0.08, y + h * 0.08, w * 0.84, h * 0.3, h * 0.15);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }
}

uint32_t Rng::next() {
    // Unsigned arithmetic wraps at 64 bits by definition, so a seed gives the same sequence on
    // every platform.
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t x = uint32_t(((m_state >> 18) ^ m_state) >> 27);
    // The top five bits pick a rotation of 0 to 31.
    const uint32_t rot = uint32_t(m_state >> 59);
    // The mask keeps the left shift below 32: for rot 0 it becomes 0 instead of an undefined shift
    // by 32, and the result is x.
    return (x >> rot) | (x << ((32 - rot) & 31));
}

// The caller owns the surface and releases it with cairo_surface_destroy. On failure cairo returns
// a surface in an error state, not null.
cairo_surface_t* newSurface(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    return s;
}

engine::Image toImage(cairo_surface_t* surface, bool premultiplied) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = row[x];
            uint8_t a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
            // Fully clear pixels would divide by zero and opaque ones need no change. Adding a / 2
            // rounds to nearest: r 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            if (!premultiplied && a > 0 && a < 255) {
                r = uint8_t(std::min(255, (r * 255 + a / 2) / a));
                g = uint8_t(std::min(255, (g * 255 + a / 2) / a));
                b = uint8_t(std::min(255, (b * 255 + a / 2) / a));
            }
            // Written byte by byte, so the order is R, G, B, A whatever the machine's byte order,
            // unlike cairo's packed 32-bit words.
            uint8_t* d = &px[(size_t(y) * w + x) * 4];
            d[0] = r;
            d[1] = g;
            d[2] = b;
            d[3] = a;
        }
    }
    engine::Image img;
    img.initWithPixels(w, h, engine::PixelFormat::RGBA8888, std::move(px), premultiplied);
    return img;
}

double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
double ease(double t) {
    t = clamp01(t);
    // The slope is zero at both ends, so motion starts and stops gently: 0.25 gives 0.0625 * 2.5 =
    // 0.156, and 0.5 stays 0.5.
    return t * t * (3 - 2 * t);
}

}  // namespace assetgen
