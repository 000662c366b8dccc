// Effect animations: selection marker, line effects, number sparks, boosters,
// the store's glow, and the particle texture.
#include <cmath>
#include <cstdio>

#include "Art.h"

namespace assetgen {

namespace {

// Fades from a white centre through the colour at 30% of the radius to nothing at the rim. A
// radius or opacity of zero or less draws nothing, so painters can pass values that have faded
// out. The context keeps its own reference to the pattern, so destroying it here only drops ours.
void glowDot(cairo_t* cr, double x, double y, double r, const RGB& c, double a) {
    if (r <= 0 || a <= 0) return;
    circle(cr, x, y, r);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, a);
    cairo_pattern_add_color_stop_rgba(p, 0.3, c.r, c.g, c.b, a * 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The colour tints only the halo, drawn through glowDot; the thin four-armed star on top is plain
// white.
void sparkle(cairo_t* cr, double x, double y, double r, double rot, double a, const RGB& c = {1, 1, 0.8}) {
    if (r <= 0 || a <= 0) return;
    glowDot(cr, x, y, r * 1.2, c, a * 0.6);
    star(cr, x, y, r, r * 0.22, 4, rot);
    cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_fill(cr);
}

// The format must take exactly one int. The number simply follows the fixed zeros, so frame 10 of
// "effect1_000%d.png" becomes "effect1_00010.png", not a name padded to one width. Names beyond 63
// characters are cut.
std::string nm(const char* f, int i) {
    char b[64];
    std::snprintf(b, sizeof b, f, i);
    return b;
}

}  // namespace

void addEffectArt(ArtBook& book) {
    // Selection marker: golden corner brackets that breathe (loops over 5 frames).
    for (int i = 0; i < 5; ++i) {
        // The book stores the painter and it may run after this loop has ended, so the frame
        // number is captured by value.
        book.add(nm("select0%d.png", i), 84, 84, [i](cairo_t* cr) {
            // Dividing by 5 rather than 4 leaves out the frame that would repeat frame 0, so the
            // breathing loops evenly.
            const double ph = std::sin(i / 5.0 * 2 * kPi);
            const double m = 6 + 2.5 * ph, L = 18;
            roundRect(cr, m, m, 84 - 2 * m, 84 - 2 * m, 14);
            cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.25 + 0.1 * ph);
            cairo_fill(cr);
            for (int c = 0; c < 4; ++c) {
                // The low bit of c picks left or right and the high bit top or bottom: c = 1 is
                // the top right corner. dx and dy point inward, so both arms of the bracket run
                // along the frame's sides.
                const double sx = c % 2 ? 84 - m : m, sy = c / 2 ? 84 - m : m;
                const double dx = c % 2 ? -1 : 1, dy = c / 2 ? -1 : 1;
                cairo_move_to(cr, sx, sy + dy * L);
                cairo_line_to(cr, sx, sy);
                cairo_line_to(cr, sx + dx * L, sy);
                // Both strokes use the same path: the 8-wide dark one goes first and shows 1.5 on
                // each side of the 5-wide gold as an outline. The path must then be dropped, or
                // the next corner would stroke this one again.
                strokeWith(cr, hex(0x8a5a10), 8);
                strokeWith(cr, hex(0xffe04a), 5);
                cairo_new_path(cr);
            }
            sparkle(cr, 84 - m, m, 6 + 2 * ph, i * 0.3, 0.9);
        });
    }
    // Four in a line: energy gathers into a star (0-7), then bursts into a
    // cross of beams along the row and the column (8-15).
    for (int i = 0; i < 16; ++i) {
        book.add(nm("effect1_000%d.png", i), 144, 144, [i](cairo_t* cr) {
            const double c = 72;
            if (i < 8) {
                const double t = i / 7.0;
                for (int k = 0; k < 10; ++k) {
                    const double a = k * 2 * kPi / 10 + t * 2.5;
                    // The ten sparks close in from 68 units to 6 while the angle above turns them
                    // by 2.5 radians.
                    const double d = 62 * (1 - t) + 6;
                    sparkle(cr, c + std::cos(a) * d, c + std::sin(a) * d, 5 + 3 * t, a, 0.5 + 0.5 * t, hex(0xffd040));
                }
                glowDot(cr, c, c, 14 + 26 * t, hex(0xffc020), 0.5 + 0.5 * t);
                star(cr, c, c, 10 + 18 * t, 4 + 6 * t, 4, t * 0.8);
                cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
                cairo_fill(cr);
            } else {
                // The burst has its own clock: frame 8 gives t = 0 and frame 15 gives t = 1. There
                // the opacity is 0, so the beams are clear, the glow and sparkles return early,
                // and the last frame is empty.
                const double t = (i - 8) / 7.0, a = 1 - t;
                for (int d = 0; d < 2; ++d) {
                    // With ease(t) at 1 the half-length is 30 + 42 = 72, just the distance from
                    // the centre to the frame's edge.
                    const double len = 30 + 42 * ease(t), th = 16 * a + 2;
                    cairo_save(cr);
                    cairo_translate(cr, c, c);
                    cairo_rotate(cr, d * kPi / 2);
                    roundRect(cr, -len, -th / 2, 2 * len, th, th / 2);
                    // Set up in the rotated space, so the gradient runs across the beam's
                    // thickness for the row and the column alike.
                    cairo_pattern_t* p = cairo_pattern_create_linear(0, -th / 2, 0, th / 2);
                    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.8, 0.2, 0);
                    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 0.9, a);
                    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.2, 0);
                    cairo_set_source(cr, p);
                    cairo_fill(cr);
                    cairo_pattern_destroy(p);
                    cairo_restore(cr);
                }
                glowDot(cr, c, c, 40 * a + 6, hex(0xffc020), a);
                for (int k = 0; k < 8; ++k) {
                    const double ang = k * kPi / 4 + 0.4, dd = 20 + 46 * t;
                    sparkle(cr, c + std::cos(ang) * dd, c + std::sin(ang) * dd, 6 * a + 1, ang, a);
                }
            }
        });
    }
    // Number spark that flies to a piece, and the burst where it lands.
    for (int i = 0; i < 5; ++i) {
        book.add(nm("effect8_000%d.png", i), 48, 48, [i](cairo_t* cr) {
            const double ph = i / 5.0 * 2 * kPi;
            glowDot(cr, 24, 24, 20 + 2 * std::sin(ph), hex(0xff9a2a), 0.8);
            // The angle ph / 4 makes a quarter turn over five frames. A four-armed star looks the
            // same after that, so the spin has no jump when the loop restarts.
            sparkle(cr, 24, 24, 13 + 3 * std::sin(ph), ph / 4, 1.0, hex(0xffe070));
        });
    }
    for (int i = 0; i < 12; ++i) {
        book.add(nm("effect9_000%d.png", i), 96, 96, [i](cairo_t* cr) {
            const double t = i / 11.0, a = 1 - t;
            circle(cr, 48, 48, 8 + 36 * ease(t));
            strokeWith(cr, hex(0xffd040), 8 * a + 1, a);
            // Drops the ring's path, which would otherwise still be there when the glow is filled.
            cairo_new_path(cr);
            glowDot(cr, 48, 48, 26 * a + 4, hex(0xff9a2a), a);
            for (int k = 0; k < 6; ++k) {
                const double ang = k * kPi / 3 + t, d = 10 + 34 * t;
                sparkle(cr, 48 + std::cos(ang) * d, 48 + std::sin(ang) * d, 7 * a + 1, ang, a);
            }
        });
    }
    // Shovel: swings in, digs into the cell below the frame centre, lifts a
    // scoop of earth and fades.
    for (int i = 0; i < 36; ++i) {
        book.add(nm("shovel_000%d.png", i), 140, 170, [i](cairo_t* cr) {
            const double t = i / 35.0;
            double x = 70, y = 60, rot = -0.5, alpha = 1;
            // Three phases: swing in (frames 0-10), dig (11-19), lift (20-35). They meet at y = 70
            // and rot = -0.5, because both sines of the dig are zero at its ends; change one
            // phase's end values and the shovel jumps.
            if (t < 0.3) {
                const double u = ease(t / 0.3);
                y = 10 + 60 * u;
                rot = -1.1 + 0.6 * u;
            } else if (t < 0.55) {
                const double u = (t - 0.3) / 0.25;
                y = 70 + 14 * std::sin(u * kPi);
                rot = -0.5 + 0.5 * std::sin(u * kPi * 2) * 0.3;
            } else {
                const double u = ease((t - 0.55) / 0.45);
                y = 70 - 46 * u;
                rot = -0.5 - 0.7 * u;
                // Fades over frames 30 to 35 only.
                alpha = t > 0.85 ? 1 - (t - 0.85) / 0.15 : 1;
            }
            // The shovel and the earth are drawn at full strength into a group and faded as one
            // picture at the end. Fading each part by itself would let the handle show through the
            // blade.
            cairo_push_group(cr);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rot);
            // The origin is the middle of the blade's top edge, and the shovel turns about it. The
            // handle reaches 2 units below it, and the blade, drawn later, covers that joint.
            roundRect(cr, -5, -60, 10, 62, 4);
            glossy(cr, hex(0xb07a3a), -5, -60, 10, 62, 2);
            roundRect(cr, -14, -66, 28, 10, 5);
            glossy(cr, hex(0x8a5a2a), -14, -66, 28, 10, 2);
            cairo_new_sub_path(cr);
            cairo_move_to(cr, -20, 0);
            cairo_line_to(cr, 20, 0);
            cairo_curve_to(cr, 21, 26, 9, 40, 0, 46);
            cairo_curve_to(cr, -9, 40, -21, 26, -20, 0);
            cairo_close_path(cr);
            glossy(cr, hex(0xc8d0dc), -20, 0, 40, 46, 2.5);
            if (t > 0.5) {  // a scoop of earth on the blade
                ellipse(cr, 0, 6, 18, 9);
                setColor(cr, hex(0x7a4a22));
                cairo_fill(cr);
            }
            cairo_restore(cr);
            if (t > 0.35 && t < 0.8) {
                // Seeded by the frame number, so each frame scatters its clods anew and a clod has
                // no steady path from frame to frame. Clods fly in frames 13 to 27.
                Rng rng{uint64_t(i)};
                for (int k = 0; k < 7; ++k) {
                    const double u = (t - 0.35) / 0.45;
                    const double a = -kPi / 2 + rng.range(-1.2, 1.2);
                    const double d = 10 + 40 * u;
                    // Clods start around (70, 118) in frame coordinates, not on the moving blade.
                    // The distance d grows evenly with u, while 30 * u * u pulls them down faster
                    // and faster.
                    circle(cr, 70 + std::cos(a) * d, 118 + std::sin(a) * d + 30 * u * u, 3 + rng.range(0, 3));
                    setColor(cr, hex(0x6a3a1a), 1 - u);
                    cairo_fill(cr);
                }
            }
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        });
    }
    // Whirlwind over the chosen cell (54 frames, half a second).
    for (int i = 0; i < 54; ++i) {
        book.add(nm("feng_000%d.png", i), 180, 180, [i](cairo_t* cr) {
            const double t = i / 53.0;
            // Swells and shrinks in one half sine, widest near frame 24. The factor 1.1 brings it
            // back to zero early, so from frame 49 on nothing visible is left. The spin makes
            // three full turns.
            const double grow = std::sin(kPi * std::min(1.0, t * 1.1)), spin = t * 6 * kPi;
            for (int arm = 0; arm < 4; ++arm) {
                cairo_new_path(cr);
                for (int k = 0; k <= 30; ++k) {
                    const double u = k / 30.0;
                    const double a = spin + arm * kPi / 2 + u * 2.6;
                    const double r = (10 + 70 * u) * grow;
                    // The 0.55 flattens the spiral as if seen at a slant. The last term tilts it
                    // into a funnel: at full size the inner end sits 20 lower and the outer end 20
                    // higher.
                    const double px = 90 + std::cos(a) * r, py = 90 + std::sin(a) * r * 0.55 - (u - 0.5) * 40 * grow;
                    (k == 0 ? cairo_move_to : cairo_line_to)(cr, px, py);
                }
                strokeWith(cr, hex(0x7ac8f0), 7 * grow + 1, 0.55 * grow);
                strokeWith(cr, hex(0xffffff), 3 * grow + 0.5, 0.8 * grow);
                cairo_new_path(cr);
            }
            for (int k = 0; k < 4; ++k) {
                const double a = spin * 0.8 + k * kPi / 2, r = 56 * grow;
                cairo_save(cr);
                cairo_translate(cr, 90 + std::cos(a) * r, 90 + std::sin(a) * r * 0.55);
                cairo_rotate(cr, a * 2);
                ellipse(cr, 0, 0, 8 * grow + 1, 4 * grow + 0.5);
                // Restoring keeps the path, which cairo has already transformed, so the turned
                // ellipse can be filled afterwards.
                cairo_restore(cr);
                setColor(cr, k % 2 ? hex(0x6ac040) : hex(0xf0a030), grow);
                cairo_fill(cr);
            }
        });
    }
    // The gust that clears the row: streaks racing out both ways along it.
    for (int i = 1; i <= 15; ++i) {
        book.add(nm("fengtexiao_000%d.png", i), 1100, 110, [i](cairo_t* cr) {
            // These frames are numbered from 1, hence i - 1 to start t at 0. The fade begins at
            // frame 11.
            const double t = (i - 1) / 14.0, a = t < 0.7 ? 1 : 1 - (t - 0.7) / 0.3;
            // At most 60 + 480 = 540 from the middle at 550, so the longest streak ends just
            // inside the 1100-wide frame.
            const double reach = 60 + 480 * ease(t);
            glowDot(cr, 550, 55, 50 * (1 - t) + 10, hex(0x9ad8ff), a);
            for (int k = 0; k < 5; ++k) {
                const double y = 55 + (k - 2) * 16;
                // The sine depends only on k, so the streaks have uneven lengths but each keeps
                // its share of the reach in every frame.
                const double len = reach * (0.7 + 0.3 * std::sin(k * 1.7 + 1));
                for (int s = -1; s <= 1; s += 2) {
                    cairo_move_to(cr, 550, y);
                    cairo_curve_to(cr, 550 + s * len * 0.4, y - 8, 550 + s * len * 0.7, y + 8, 550 + s * len, y);
                    strokeWith(cr, hex(0x7ac8f0), 8, 0.4 * a);
                    strokeWith(cr, {1, 1, 1}, 3, 0.9 * a);
                    cairo_new_path(cr);
                }
            }
        });
    }
    // Reshuffle: a rainbow swirl of stars that spins up and fades.
    for (int i = 0; i < 21; ++i) {
        book.add(nm("random2_000%d.png", i), 170, 170, [i](cairo_t* cr) {
            // Fades in over frames 0 to 5, holds, then fades out from frame 15 to nothing at frame
            // 20.
            const double t = i / 20.0, a = t < 0.75 ? std::min(1.0, t * 4) : 1 - (t - 0.75) / 0.25;
            for (int k = 0; k < 12; ++k) {
                const double ang = k * 2 * kPi / 12 + t * 5;
                // The ring of stars opens from 20 to 75 and is closed again by frame 16, during
                // the fade.
                const double d = 20 + 55 * std::sin(kPi * std::min(1.0, t * 1.3));
                sparkle(cr, 85 + std::cos(ang) * d, 85 + std::sin(ang) * d, 9, ang, a, kPieceColors[k % 5]);
            }
            for (int k = 0; k < 3; ++k) {
                // Without a fresh path cairo_arc would join this arc to the end of the one before
                // with a straight line.
                cairo_new_path(cr);
                cairo_arc(cr, 85, 85, 30 + k * 14, t * 8 + k, t * 8 + k + 2.2);
                strokeWith(cr, kPieceColors[(k * 2) % 5], 5, a * 0.8);
            }
            cairo_new_path(cr);
            glowDot(cr, 85, 85, 30, hex(0xffffff), a * 0.7);
        });
    }
    // Store glow behind the heart: 12 rays turning by one ray spacing over the
    // 55 frames, so the loop has no seam.
    for (int i = 0; i < 55; ++i) {
        book.add(nm("halo_%d.png", i), 200, 200, [i](cairo_t* cr) {
            // The drawing below is laid out on a 240-unit square centred on (120, 120); this
            // shrinks it to the 200-pixel frame.
            cairo_scale(cr, 200.0 / 240.0, 200.0 / 240.0);
            const double t = i / 55.0, rot = t * 2 * kPi / 12;
            const double pulse = 0.85 + 0.15 * std::sin(t * 2 * kPi);
            cairo_save(cr);
            cairo_translate(cr, 120, 120);
            for (int k = 0; k < 12; ++k) {
                const double a = rot + k * 2 * kPi / 12;
                // Each ray is a closed wedge from the centre, 0.22 radians wide. All twelve gather
                // in one path, so the single fill below paints them with one shared gradient.
                cairo_move_to(cr, 0, 0);
                cairo_arc(cr, 0, 0, 116 * pulse, a - 0.11, a + 0.11);
                cairo_close_path(cr);
            }
            cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 10, 0, 0, 116);
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.9);
            cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.3, 0);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_restore(cr);
            // Drawn after the restore, so the centre is (120, 120) again; the scale was set before
            // the save and still holds.
            glowDot(cr, 120, 120, 70 * pulse, hex(0xffe080), 0.8);
        });
    }
    // Particle texture: a soft white spark that the emitters tint.
    book.add("Desktop.png", 64, 64, [](cairo_t* cr) {
        // Uses white alone and puts the shape in the alpha, so that a tint gives the spark its
        // whole colour.
        circle(cr, 32, 32, 31);
        cairo_pattern_t* p = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.25, 1, 1, 1, 0.7);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        star(cr, 32, 32, 30, 4, 4, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    });
}

}  // namespace assetgen
