/*
 * Draws the win-rate chart with cairo and saves it as a PNG. xOf and yOf turn levels and rates
 * into pixels for every layer, and the layers are painted from back to front: bands, grid, locked
 * bars, then each policy's line, dots and rings. Colour, line width, dashes and the current path
 * are state held by the cairo context, so each step sets or resets what it needs before it draws.
 */
#include "Plot.h"

#include <cairo.h>

#include <cstdio>

#include "Writers.h"

namespace levelgen {

namespace {

// Canvas size and margins in pixels. The right margin is the widest because the legend stands in
// it; the plot area left over is 1160 by 510.
constexpr double kWidth = 1400, kHeight = 620;
constexpr double kLeft = 70, kRight = 170, kTop = 50, kBottom = 60;

struct Colour {
    double r, g, b;
};

// One colour per policy, in measuredPolicies() order.
const Colour kPolicyColours[] = {
    {0.55, 0.55, 0.55}, {0.10, 0.25, 0.65}, {0.90, 0.45, 0.05}, {0.15, 0.55, 0.25}, {0.55, 0.25, 0.65}};
constexpr size_t kColours = sizeof kPolicyColours / sizeof kPolicyColours[0];

// Each level owns a slot of equal width and is centred in it: 0.5 falls on the left edge at 70,
// and kLevelCount + 0.5 on the right edge at 1230.
double xOf(double level) { return kLeft + (level - 0.5) / kLevelCount * (kWidth - kLeft - kRight); }
// Pixel rows grow downwards, so the rate is flipped: 1.0 lands at 50, 0.5 at 305 and 0.0 at 560.
double yOf(double rate) { return kTop + (1.0 - rate) * (kHeight - kTop - kBottom); }

// `y` is the baseline. alignX is the share of the text's width that lies left of `x`: 0 starts
// there, 0.5 centres, 1 ends there. Taking off x_bearing puts the ink itself, not the glyph
// origin, at that place.
void text(cairo_t* cr, const char* s, double x, double y, double size, double alignX = 0) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, x - alignX * e.width - e.x_bearing, y);
    cairo_show_text(cr, s);
}

}  // namespace

bool drawWinRatePlot(const std::string& path, const std::vector<LevelPlan>& plans, const Tuning& tuning,
                     const std::vector<PolicyMeasure>& measures, std::string& error) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth), static_cast<int>(kHeight));
    cairo_t* cr = cairo_create(surface);
    // A new RGB24 surface starts out black, so the whole canvas is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // The designed band: a step per level, hard levels darker; sharp edges, so that the steps meet.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const LevelPlan& p : plans) {
        const Band b = designedBand(tuning, p.number);
        const double grey = b.hard ? 0.80 : 0.90;
        cairo_set_source_rgb(cr, grey, grey, grey);
        // Runs from half a level before to half a level after, so neighbouring steps share an
        // edge; the top is the high rate, which keeps the height positive.
        cairo_rectangle(cr, xOf(p.number - 0.5), yOf(b.high), xOf(p.number + 0.5) - xOf(p.number - 0.5),
                        yOf(b.low) - yOf(b.high));
        cairo_fill(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Grid, axes and the locked bars.
    cairo_set_line_width(cr, 1);
    char label[32];
    for (int pct = 0; pct <= 100; pct += 10) {
        // pct % 50 is 0 at 0, 50 and 100, which get the darker line.
        cairo_set_source_rgb(cr, pct % 50 ? 0.88 : 0.70, pct % 50 ? 0.88 : 0.70, pct % 50 ? 0.88 : 0.70);
        // The extra half pixel centres the one-pixel line on a pixel row; on the boundary it would
        // be smeared over two.
        cairo_move_to(cr, kLeft, yOf(pct / 100.0) + 0.5);
        cairo_line_to(cr, kWidth - kRight, yOf(pct / 100.0) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%d %%", pct);
        text(cr, label, kLeft - 8, yOf(pct / 100.0) + 5, 13, 1.0);
    }
    for (int n = 10; n <= kLevelCount; n += 10) {
        std::snprintf(label, sizeof label, "%d", n);
        text(cr, label, xOf(n), kHeight - kBottom + 20, 13, 0.5);
    }
    text(cr, "level", (kLeft + kWidth - kRight) / 2, kHeight - 14, 14, 0.5);
    const double dashes[] = {5, 4};
    cairo_set_source_rgb(cr, 0.45, 0.30, 0.15);
    cairo_set_dash(cr, dashes, 2, 0);
    // Half a level past the bar puts the line between two slots, for example between 19 and 20.
    for (int bar : {19, 39, 59, 79, 99}) {
        cairo_move_to(cr, xOf(bar + 0.5), kTop);
        cairo_line_to(cr, xOf(bar + 0.5), kHeight - kBottom);
        cairo_stroke(cr);
    }
    // Dashes stay set on the context, so without this the policy lines would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);

    // One line per policy, a dot per measured level; levels marked hard get a ring on the line of the
    // player the band is for.
    const std::vector<std::string>& names = measuredPolicies();
    for (const PolicyMeasure& pm : measures) {
        size_t k = 0;
        while (k < names.size() && names[k] != pm.policy) ++k;
        if (k == names.size()) continue;  // the recheck and the booster plays are told in the text
        const Colour c = kPolicyColours[k % kColours];
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        const bool tuned = pm.policy == kTunedFor;
        cairo_set_line_width(cr, tuned ? 2.5 : 1.5);
        // False while there is no point to join to. A level without a fresh measurement breaks the
        // line, and the next measured one starts a new piece instead of bridging the gap.
        bool drawing = false;
        for (const LevelPlan& p : plans) {
            const LevelMeasure* m = freshMeasure(pm, p);
            if (!m) {
                drawing = false;
                continue;
            }
            const double x = xOf(p.number), y = yOf(m->winRate());
            if (drawing) cairo_line_to(cr, x, y);
            else cairo_move_to(cr, x, y);
            drawing = true;
        }
        cairo_stroke(cr);
        // The dots need a second pass: an arc added while the line was being built would join its
        // path. They also keep a measured level visible when both its neighbours are missing.
        for (const LevelPlan& p : plans)
            if (const LevelMeasure* m = freshMeasure(pm, p)) {
                cairo_arc(cr, xOf(p.number), yOf(m->winRate()), tuned ? 3 : 2, 0, 6.2832);
                cairo_fill(cr);
                if (tuned && p.hard) {
                    cairo_set_line_width(cr, 1.5);
                    cairo_new_path(cr);
                    cairo_arc(cr, xOf(p.number), yOf(m->winRate()), 6, 0, 6.2832);
                    cairo_stroke(cr);
                }
            }
        // Legend.
        const double ly = kTop + 20 + 24.0 * static_cast<double>(k);
        // Set again because a ring may have changed the width to 1.5.
        cairo_set_line_width(cr, tuned ? 2.5 : 1.5);
        cairo_move_to(cr, kWidth - kRight + 15, ly - 4);
        cairo_line_to(cr, kWidth - kRight + 45, ly - 4);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        text(cr, pm.policy.c_str(), kWidth - kRight + 52, ly, 14);
    }
    const double ly = kTop + 20 + 24.0 * static_cast<double>(names.size()) + 10;
    cairo_set_source_rgb(cr, 0.90, 0.90, 0.90);
    cairo_rectangle(cr, kWidth - kRight + 15, ly - 12, 30, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    text(cr, "designed band", kWidth - kRight + 52, ly, 14);
    cairo_set_source_rgb(cr, kPolicyColours[0].r, kPolicyColours[0].g, kPolicyColours[0].b);
    cairo_set_line_width(cr, 1.5);
    // Showing text leaves a current point behind, and cairo_arc would draw a line from it to the
    // start of the ring.
    cairo_new_path(cr);
    cairo_arc(cr, kWidth - kRight + 30, ly + 20, 6, 0, 6.2832);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    text(cr, "marked hard", kWidth - kRight + 52, ly + 25, 14);
    text(cr, "Win rate by level", kLeft, kTop - 18, 18);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    // Released before the status is looked at, so both ways out free the surface.
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

}  // namespace levelgen
