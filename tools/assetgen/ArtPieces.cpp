// Pieces and everything that lives on a board cell: rotten pieces, ice, lawn,
// bog, quicksand, the robber mouse and the eat-man flower.
#include <cmath>
#include <cstdio>
#include <vector>

#include "Art.h"
#include "Inventory.h"

namespace assetgen {

// Red apple, yellow star flower, blue drop, green clover, purple plum cube: each
// kind has its own outline, so colour is never the only clue.
const RGB kPieceColors[5] = {hex(0xe8423a), hex(0xffc21f), hex(0x3a8ee8), hex(0x46b93a), hex(0x9b54d6)};

namespace {

// Appends the outline of one kind to the current path and neither strokes nor fills it, so
// paintPiece can use the same shape for the outline, body, clip and glow line. Points are
// transformed as they are added, and cairo_restore drops the transform but keeps the path. bodyRot
// therefore turns only the shape around (cx, cy), and the caller's pen and gradients stay
// unrotated.
void piecePath(cairo_t* cr, int kind, double cx, double cy, double r, double bodyRot) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, bodyRot);
    switch (kind) {
    case 0:  // apple: a round body with a dent on top
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0, -r * 0.78);
        cairo_curve_to(cr, r * 0.35, -r * 1.08, r * 1.05, -r * 0.98, r * 1.02, -r * 0.12);
        cairo_curve_to(cr, r * 1.0, r * 0.62, r * 0.5, r * 1.02, 0, r * 0.92);
        cairo_curve_to(cr, -r * 0.5, r * 1.02, -r * 1.0, r * 0.62, -r * 1.02, -r * 0.12);
        cairo_curve_to(cr, -r * 1.05, -r * 0.98, -r * 0.35, -r * 1.08, 0, -r * 0.78);
        cairo_close_path(cr);
        break;
    case 1:
        star(cr, 0, r * 0.05, r * 1.16, r * 0.64, 5, 0, 0.55);
        break;
    case 2:  // drop, pointed at the top
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0, -r * 1.2);
        cairo_curve_to(cr, r * 0.3, -r * 0.75, r * 0.98, -r * 0.22, r * 0.98, r * 0.28);
        cairo_curve_to(cr, r * 0.98, r * 0.86, r * 0.5, r * 1.0, 0, r * 1.0);
        cairo_curve_to(cr, -r * 0.5, r * 1.0, -r * 0.98, r * 0.86, -r * 0.98, r * 0.28);
        cairo_curve_to(cr, -r * 0.98, -r * 0.22, -r * 0.3, -r * 0.75, 0, -r * 1.2);
        cairo_close_path(cr);
        break;
    // Leaves sit at -90, 30 and 150 degrees, and the extra centre disc fills the gap between them.
    // The four circles overlap, so the shape needs the winding fill rule to come out solid.
    case 3:  // clover: three round leaves
        for (int i = 0; i < 3; ++i) {
            const double a = -kPi / 2 + i * 2 * kPi / 3;
            circle(cr, std::cos(a) * r * 0.5, std::sin(a) * r * 0.5 + r * 0.06, r * 0.56);
        }
        circle(cr, 0, r * 0.06, r * 0.5);
        break;
    // Catches kind 4 and any other value. The box runs from -0.88r to 0.92r vertically, a touch
    // below centre.
    default:  // plum cube
        roundRect(cr, -r * 0.9, -r * 0.88, r * 1.8, r * 1.8, r * 0.42);
        break;
    }
    cairo_restore(cr);
}

// Draws both eyes around the face centre, s = -1 for the left and 1 for the right. A rotten piece
// takes its own branch and ignores blink. Otherwise blink squeezes the eye height until it is
// replaced by a closed-lid curve.
void eyes(cairo_t* cr, double cx, double cy, double r, const PieceLook& k) {
    const double ex = r * 0.34, ey = cy - r * 0.02;
    for (int s = -1; s <= 1; s += 2) {
        const double x = cx + s * ex;
        const double open = 1.0 - k.blink;
        if (k.rotten) {
            // Droopy half-shut eyes.
            ellipse(cr, x, ey, r * 0.17, r * 0.2);
            setColor(cr, hex(0xf2eccf));
            cairo_fill(cr);
            circle(cr, x + k.lookX * r * 0.05, ey + r * 0.07, r * 0.08);
            setColor(cr, hex(0x2a2218));
            cairo_fill(cr);
            // The lid is a flat patch over the upper half of the eye, drawn after the pupil so
            // that it hides the top of both.
            cairo_rectangle(cr, x - r * 0.2, ey - r * 0.24, r * 0.4, r * 0.22);
            setColor(cr, hex(0x5b5230));
            cairo_fill(cr);
            cairo_move_to(cr, x - r * 0.2, ey - r * 0.02);
            // The s term tilts the lid line so that the outer end of each eye is the lower one,
            // which gives the droop on both sides.
            cairo_line_to(cr, x + r * 0.2, ey - r * 0.02 + s * r * 0.05);
            strokeWith(cr, hex(0x2a2218), 1.6);
            cairo_new_path(cr);
            continue;
        }
        // Below a fifth open, which means blink above 0.8, the ellipses would be thin slivers, so
        // a single curved lid line stands in for them.
        if (open < 0.2) {
            cairo_move_to(cr, x - r * 0.15, ey);
            cairo_curve_to(cr, x - r * 0.05, ey + r * 0.08, x + r * 0.05, ey + r * 0.08, x + r * 0.15, ey);
            strokeWith(cr, hex(0x2a1a10), 2.0);
            cairo_new_path(cr);
            continue;
        }
        ellipse(cr, x, ey, r * 0.17, r * 0.22 * open);
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0x2a1a10), 1.2, 0.6);
        // strokeWith leaves the path in place (paintIce strokes one path twice), so it has to be
        // cleared here or the eye white would be filled again with the pupil colour.
        cairo_new_path(cr);
        ellipse(cr, x + k.lookX * r * 0.06, ey + r * 0.03, r * 0.1, r * 0.12 * open);
        setColor(cr, hex(0x20140c));
        cairo_fill(cr);
        // The glint follows the pupil's sideways shift, so it stays on the pupil when lookX
        // changes.
        circle(cr, x + k.lookX * r * 0.06 - r * 0.04, ey - r * 0.03 * open, r * 0.04);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

// Picks one of three mouths: a wavy line for rotten, an open oval when k.mouth exceeds 0.05,
// otherwise a smile. The rosy cheeks belong to the smile alone, because the other two branches
// return first.
void mouth(cairo_t* cr, double cx, double cy, double r, const PieceLook& k) {
    const double my = cy + r * 0.3;
    if (k.rotten) {
        cairo_move_to(cr, cx - r * 0.22, my + r * 0.06);
        cairo_curve_to(cr, cx - r * 0.1, my - r * 0.06, cx, my + r * 0.1, cx + r * 0.1, my - r * 0.02);
        cairo_line_to(cr, cx + r * 0.22, my + r * 0.06);
        strokeWith(cr, hex(0x2a2218), 2.0);
        cairo_new_path(cr);
        return;
    }
    if (k.mouth > 0.05) {
        // The 0.4 keeps the oval visible as soon as it replaces the smile: the half-height is
        // 0.045r at the threshold and 0.14r at mouth = 1.
        ellipse(cr, cx, my + r * 0.02, r * 0.1, r * 0.1 * (0.4 + k.mouth));
        setColor(cr, hex(0x6a1a14));
        cairo_fill(cr);
        return;
    }
    cairo_move_to(cr, cx - r * 0.18, my - r * 0.02);
    cairo_curve_to(cr, cx - r * 0.08, my + r * 0.14, cx + r * 0.08, my + r * 0.14, cx + r * 0.18, my - r * 0.02);
    strokeWith(cr, hex(0x3a160c), 2.2);
    cairo_new_path(cr);
    // Rosy cheeks.
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, cx + s * r * 0.52, my - r * 0.04, r * 0.12, r * 0.07);
        cairo_set_source_rgba(cr, 1, 0.45, 0.45, 0.35);
        cairo_fill(cr);
    }
}

// Fades the kind's colour and then blends in an olive tone. paintPiece uses the result as its
// base, so the outline and body shading shift with it.
RGB rottenColor(const RGB& c) { return mix(desaturate(c, 0.6), hex(0x6f6a32), 0.55); }

}  // namespace

// Paints one piece in layers: ground shadow, halo, posed body with details and face, then rot
// effects. (cx, cy) is the body centre at rest and r its nominal radius. kind indexes kPieceColors
// unchecked and must be 0 to 4. The shadow, halo and rot effects are drawn outside the pose
// transform, so squash and tilt do not distort them.
void paintPiece(cairo_t* cr, int kind, double cx, double cy, double r, const PieceLook& k) {
    const RGB base = k.rotten ? rottenColor(kPieceColors[kind]) : kPieceColors[kind];
    const double bottom = cy + r;
    if (k.shadow) {
        // The shadow stays on the ground and shrinks as the piece rises: a lift of 12 gives 1 /
        // 1.48, about 0.68 of the resting size.
        const double shrink = 1.0 / (1.0 + k.lift * 0.04);
        ellipse(cr, cx, bottom + r * 0.02, r * 0.78 * k.sx * shrink, r * 0.16 * shrink);
        cairo_set_source_rgba(cr, 0.08, 0.12, 0.02, 0.28);
        cairo_fill(cr);
    }
    if (k.glow > 0) {
        // The halo follows the lift but not the squash. Its radius peaks at 1.5r, which is 38.25
        // for r = 25.5 and fits inside the 84 pixel frame width. The gradient ends at the same
        // radius with zero alpha, so the disc has no hard edge.
        circle(cr, cx, cy - k.lift, r * (1.25 + 0.25 * k.glow));
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - k.lift, r * 0.6, cx, cy - k.lift, r * (1.25 + 0.25 * k.glow));
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.45, 0.95 * k.glow);
        cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.85, 0.25, 0.6 * k.glow);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.2, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_save(cr);
    // Rotation and scaling pivot on the bottom centre, so the piece squashes against the ground
    // instead of around its middle. With r = 25.5, cy = 49, sy = 0.88 and no lift, the bottom
    // stays at 74.5 while the point at 23.5 moves down to about 29.6. Until the matching restore,
    // everything below is drawn in rest coordinates.
    cairo_translate(cr, cx, bottom - k.lift);
    cairo_rotate(cr, k.rot);
    cairo_scale(cr, k.sx, k.sy);
    cairo_translate(cr, -cx, -bottom);

    // Outline first, then the body over it, so only the outer edge shows.
    piecePath(cr, kind, cx, cy, r, k.bodyRot);
    setColor(cr, darker(base, 0.6));
    // The stroke is centred on the path and the body later covers its inner half, so about 2.25
    // units remain visible outside.
    cairo_set_line_width(cr, 4.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // cairo_stroke consumed the path, so the outline has to be built again for the fill.
    piecePath(cr, kind, cx, cy, r, k.bodyRot);
    // Needed for the clover, whose overlapping circles would show holes under the even-odd rule.
    // The clip below uses the same rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    {
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.45, r * 0.1, cx, cy, r * 1.25);
        const RGB hi = lighter(base, 0.45), lo = darker(base, 0.28);
        cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
        cairo_pattern_add_color_stop_rgb(p, 0.5, base.r, base.g, base.b);
        cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
        cairo_set_source(cr, p);
        // The path is kept because cairo_clip needs it next.
        cairo_fill_preserve(cr);
        // The context holds its own reference to the source pattern, so dropping ours here does
        // not affect later drawing.
        cairo_pattern_destroy(p);
    }
    cairo_save(cr);
    // From here to the restore, drawing is confined to the body. Spots, bruise and highlight may
    // cross the edge and are simply cut off.
    cairo_clip(cr);
    if (k.rotten) {
        // Mould spots and a bruise.
        Rng rng(uint64_t(kind) * 77 + 5);
        for (int i = 0; i < 5; ++i) {
            const double a = rng.range(0, 2 * kPi), d = rng.range(0.25, 0.8) * r;
            ellipse(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.9, rng.range(0.1, 0.2) * r, rng.range(0.08, 0.16) * r);
            cairo_set_source_rgba(cr, 0.25, 0.22, 0.08, 0.55);
            cairo_fill(cr);
        }
        ellipse(cr, cx + r * 0.45, cy + r * 0.45, r * 0.35, r * 0.25);
        cairo_set_source_rgba(cr, 0.3, 0.18, 0.1, 0.4);
        cairo_fill(cr);
    } else {
        ellipse(cr, cx - r * 0.28, cy - r * 0.55, r * 0.42, r * 0.2);
        // The gradient spans exactly the height of the ellipse, from 0.75r to 0.35r above the
        // centre, so the highlight fades out at its lower rim.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r * 0.75, 0, cy - r * 0.35);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    if (k.glow > 0) {
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.3 * k.glow);
        // cairo_paint covers the whole clip region, which brightens just the body. Without the
        // clip it would flood the frame.
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    if (k.glow > 0) {
        // Drawn after the clip is gone, because inside it the outer half of this line would be cut
        // away.
        piecePath(cr, kind, cx, cy, r, k.bodyRot);
        strokeWith(cr, hex(0xfff27a), 3.0, k.glow);
        cairo_new_path(cr);
    }

    // Kind details.
    if (kind == 0) {
        cairo_move_to(cr, cx, cy - r * 0.72);
        cairo_curve_to(cr, cx + r * 0.02, cy - r * 0.95, cx + r * 0.1, cy - r * 1.05, cx + r * 0.16, cy - r * 1.12);
        strokeWith(cr, hex(0x5a3414), 3.0);
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx + r * 0.3, cy - r * 0.98);
        cairo_rotate(cr, -0.5);
        ellipse(cr, 0, 0, r * 0.28, r * 0.12);
        // Restoring before the fill is fine, because the leaf's points were already transformed
        // when they were added to the path.
        cairo_restore(cr);
        setColor(cr, k.rotten ? hex(0x6a6a30) : hex(0x58c23a));
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0x2a5a14), 1.5);
        cairo_new_path(cr);
    } else if (kind == 3) {
        cairo_move_to(cr, cx, cy + r * 0.7);
        cairo_curve_to(cr, cx + r * 0.05, cy + r * 0.95, cx + r * 0.2, cy + r * 1.05, cx + r * 0.32, cy + r * 1.08);
        strokeWith(cr, darker(base, 0.45), 3.2);
        cairo_new_path(cr);
    }

    // Face (upright even when the body turns).
    const double faceY = kind == 2 ? cy + r * 0.22 : (kind == 3 ? cy + r * 0.1 : cy + r * 0.05);
    eyes(cr, cx, faceY, r, k);
    mouth(cr, cx, faceY, r, k);
    cairo_restore(cr);

    if (k.rotten) {
        // Stink lines and a fly.
        for (int i = -1; i <= 1; ++i) {
            // These lines are placed from the rest position, after the pose has been restored.
            // They reach 1.45r above the centre, about y = 12 in a piece frame, so they need the
            // extra height of that frame.
            const double x = cx + i * r * 0.45;
            cairo_move_to(cr, x, cy - r * 1.05);
            cairo_curve_to(cr, x - r * 0.15, cy - r * 1.2, x + r * 0.15, cy - r * 1.3, x, cy - r * 1.45);
            strokeWith(cr, hex(0x7a9a2a), 2.2, 0.85);
            cairo_new_path(cr);
        }
        circle(cr, cx + r * 0.95, cy - r * 0.95, r * 0.09);
        setColor(cr, hex(0x1a1a1a));
        cairo_fill(cr);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + r * 0.95 + s * r * 0.09, cy - r * 1.07, r * 0.08, r * 0.05);
            cairo_set_source_rgba(cr, 0.9, 0.95, 1, 0.8);
            cairo_fill(cr);
        }
    }
}

namespace {

// Keyframed pose: smooth steps between (t, lift, sx, sy).
struct Key {
    double t, lift, sx, sy;
};
// Finds the first pair of keys around t and blends lift, sx and sy between them with an eased
// fraction. At t = 0.41 in the hop table the raw fraction between 0.32 and 0.5 is one half, so the
// lift is 7 + 4 * ease(0.5). A t outside the table gives the default pose, and the other PieceLook
// fields keep their defaults for the caller to set.
PieceLook poseAt(const std::vector<Key>& keys, double t) {
    PieceLook k;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        if (t >= keys[i].t && t <= keys[i + 1].t) {
            const double u = ease((t - keys[i].t) / (keys[i + 1].t - keys[i].t));
            k.lift = keys[i].lift + (keys[i + 1].lift - keys[i].lift) * u;
            k.sx = keys[i].sx + (keys[i + 1].sx - keys[i].sx) * u;
            k.sy = keys[i].sy + (keys[i + 1].sy - keys[i].sy) * u;
            return k;
        }
    }
    return k;
}

// Half a sine wave over [start, start + len], zero elsewhere, with full closure at the midpoint.
// For start 0.74 and len 0.18 that is t = 0.83. The eyes switch to the closed curve above 0.8,
// which lasts about 41 percent of len. len must be positive.
double blinkAt(double t, double start, double len) {
    if (t < start || t > start + len) return 0;
    return std::sin((t - start) / len * kPi);
}

// Idle motion of each kind; t runs over 0..1 and both ends are the rest pose.
PieceLook idlePose(int kind, double t) {
    PieceLook k;
    switch (kind) {
    case 0:  // hop
        k = poseAt({{0, 0, 1, 1}, {0.18, 0, 1.1, 0.88}, {0.32, 7, 0.93, 1.08}, {0.5, 11, 1, 1}, {0.68, 3, 0.95, 1.06},
                    {0.8, 0, 1.12, 0.86}, {0.92, 0, 0.98, 1.02}, {1, 0, 1, 1}},
                   t);
        k.blink = blinkAt(t, 0.74, 0.18);
        break;
    case 1:  // twirl: the star turns by one point, the face stays upright
        // A fifth of a turn, 72 degrees, carries each point to the place of the next, so the loop
        // can restart at zero rotation. A full turn is not needed.
        k.bodyRot = 2 * kPi / 5 * ease(t);
        k.sx = k.sy = 1 + 0.06 * std::sin(kPi * t);
        k.blink = blinkAt(t, 0.55, 0.16);
        // The clamp confines the open mouth to t from 0.1 to 0.5, peaking at 0.6 when t is 0.3.
        // Outside that span the value is about zero and the smile returns.
        k.mouth = 0.6 * std::sin(kPi * clamp01((t - 0.1) / 0.4));
        break;
    case 2: {  // jelly wobble
        // Two full swings that die away with (1 - t). sx and sy move by opposite amounts, so the
        // drop widens as it flattens; at t = 0.125 the swing is 0.0875.
        const double w = 0.1 * std::sin(2 * kPi * 2 * t) * (1 - t);
        k.sx = 1 + w;
        k.sy = 1 - w;
        k.blink = blinkAt(t, 0.2, 0.3);
        break;
    }
    case 3:  // sway and look around
        // The second sine is an envelope that makes the sway start and stop gently, with no jerk
        // at the loop point. The tilt stays under the 0.2 radian factor.
        k.rot = 0.2 * std::sin(2 * kPi * t) * std::sin(kPi * t);
        // Shares the sign of the tilt, so the eyes look toward the side the clover leans to.
        k.lookX = std::sin(2 * kPi * t);
        k.blink = blinkAt(t, 0.42, 0.14);
        break;
    default:  // squash jump
        k = poseAt({{0, 0, 1, 1}, {0.2, 0, 1.16, 0.82}, {0.4, 9, 0.9, 1.12}, {0.55, 12, 1, 1}, {0.72, 2, 0.96, 1.05},
                    {0.84, 0, 1.14, 0.85}, {1, 0, 1, 1}},
                   t);
        // The mouth is open from t = 0.3 to 0.7, around the top of the jump.
        k.mouth = 0.8 * std::sin(kPi * clamp01((t - 0.3) / 0.4));
        break;
    }
    return k;
}

// Landing bounce shared by all kinds: stretched tall at t = 0, flattest at 0.15, then ever smaller
// swings until the rest pose at 1. Lift stays zero throughout, so the frames contain no downward
// travel, just the change of shape.
PieceLook fallPose(double t) {
    PieceLook k = poseAt({{0, 0, 0.88, 1.14}, {0.15, 0, 1.2, 0.78}, {0.35, 0, 0.94, 1.08}, {0.55, 0, 1.04, 0.96},
                          {0.75, 0, 0.99, 1.02}, {1, 0, 1, 1}},
                         t);
    k.blink = blinkAt(t, 0.05, 0.3);
    return k;
}

// The cell side and the piece radius, in pixels. The 72 by 72 sprites below are drawn at this
// scale.
constexpr double kCell = 72, kPieceR = 25.5;
// Piece frames are taller and wider than a cell so hops and the hint glow fit;
// the piece at rest sits on the frame's centre, which the sprite puts on the cell's centre.
constexpr int kPieceFrameW = 84, kPieceFrameH = 96;
// The centre is (42, 49), one pixel below the middle of the frame. The still MySprite frame uses
// (36, 37) in 72 by 72, the same offset, so still and animated pieces line up when both are
// centred on a cell.
constexpr double kPieceCx = kPieceFrameW / 2.0, kPieceCy = kPieceFrameH / 2.0 + 1;

// Registers one frame of the common piece size. The lambda captures kind and look by value, so the
// painter does not depend on the caller's loop variables still being alive.
void addPiece(ArtBook& book, const std::string& name, int kind, PieceLook look) {
    book.add(name, kPieceFrameW, kPieceFrameH, [=](cairo_t* cr) { paintPiece(cr, kind, kPieceCx, kPieceCy, kPieceR, look); });
}

}  // namespace

// Draws a translucent ice tile with its top left corner at (x, y) and side s. Every opacity is
// multiplied by alpha, so the whole tile fades evenly, and all lengths scale with s.
void paintIce(cairo_t* cr, double x, double y, double s, double alpha) {
    // The inset leaves room for the wide rim stroke: half of its width is 0.025s, so 0.015s stays
    // free at the cell edge.
    const double m = s * 0.04;
    roundRect(cr, x + m, y + m, s - 2 * m, s - 2 * m, s * 0.16);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + s, y + s);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1.0, 0.62 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.55, 0.82, 0.98, 0.42 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.35, 0.62, 0.92, 0.6 * alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeWith(cr, hex(0xeaffff), s * 0.05, 0.95 * alpha);
    // Second stroke on the same path: a thin blue line along the middle of the wide pale one.
    strokeWith(cr, hex(0x3c7fc0), s * 0.018, 0.8 * alpha);
    cairo_new_path(cr);
    // Shine streaks and frosty corners.
    cairo_move_to(cr, x + s * 0.18, y + s * 0.42);
    cairo_line_to(cr, x + s * 0.42, y + s * 0.18);
    cairo_move_to(cr, x + s * 0.2, y + s * 0.6);
    cairo_line_to(cr, x + s * 0.6, y + s * 0.2);
    strokeWith(cr, {1, 1, 1}, s * 0.05, 0.7 * alpha);
    cairo_new_path(cr);
    // The frost arms form one path with a single stroke, so the translucent white does not build
    // up where they meet.
    cairo_move_to(cr, x + s * 0.62, y + s * 0.86);
    cairo_line_to(cr, x + s * 0.72, y + s * 0.7);
    cairo_line_to(cr, x + s * 0.86, y + s * 0.64);
    cairo_move_to(cr, x + s * 0.72, y + s * 0.7);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.56);
    strokeWith(cr, {1, 1, 1}, s * 0.02, 0.85 * alpha);
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        const double cx = x + s * (0.2 + 0.3 * i), cy = y + s * (0.86 - 0.05 * i);
        star(cr, cx, cy, s * 0.045, s * 0.015, 4, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * alpha);
        cairo_fill(cr);
    }
}

// Draws a grass tile at (x, y) with side s, from back to front: rounded ground, blades, then three
// small flowers. All positions are fractions of s.
void paintLawn(cairo_t* cr, double x, double y, double s) {
    roundRect(cr, x + s * 0.03, y + s * 0.03, s * 0.94, s * 0.94, s * 0.2);
    fillVertical(cr, hex(0x8fe05a), hex(0x4fae2e), y, y + s);
    strokeWith(cr, hex(0x3a8a22), s * 0.035);
    cairo_new_path(cr);
    // The fixed seed gives the same scatter of blades on every call, so redrawing the tile does
    // not make the grass jump.
    Rng rng(17);
    for (int i = 0; i < 26; ++i) {
        // The ranges keep blades on the tile: the highest tip is at 0.2 - 0.16 = 0.04s, and the
        // furthest sideways lean of 0.075s leaves the tip at 0.045s, both inside the 0.03s margin.
        const double bx = x + s * rng.range(0.12, 0.88), by = y + s * rng.range(0.2, 0.92);
        const double h = s * rng.range(0.08, 0.16), lean = rng.range(-0.05, 0.05) * s;
        cairo_move_to(cr, bx - s * 0.02, by);
        cairo_curve_to(cr, bx, by - h * 0.5, bx + lean, by - h * 0.8, bx + lean * 1.5, by - h);
        cairo_curve_to(cr, bx + lean, by - h * 0.6, bx + s * 0.02, by - h * 0.3, bx + s * 0.02, by);
        cairo_close_path(cr);
        setColor(cr, i % 2 ? hex(0x3f9e24) : hex(0xb6f07a), 0.9);
        cairo_fill(cr);
    }
    const double fl[3][2] = {{0.25, 0.3}, {0.72, 0.45}, {0.4, 0.75}};
    for (int i = 0; i < 3; ++i) {
        const double fx = x + s * fl[i][0], fy = y + s * fl[i][1];
        for (int p = 0; p < 5; ++p) {
            const double a = p * 2 * kPi / 5;
            // The five petals go into one path and are filled together; the yellow centre is drawn
            // afterwards to cover the point where they meet.
            circle(cr, fx + std::cos(a) * s * 0.035, fy + std::sin(a) * s * 0.035, s * 0.03);
        }
        setColor(cr, i == 1 ? hex(0xfff4f8) : hex(0xfff7a0));
        cairo_fill(cr);
        circle(cr, fx, fy, s * 0.022);
        setColor(cr, hex(0xf0a020));
        cairo_fill(cr);
    }
}

// Draws a mud pool with an uneven rim at (x, y), side s. The rim is a polygon around the centre
// whose radius is varied by a random amount with a fixed seed, so the outline is the same on each
// call.
void paintBog(cairo_t* cr, double x, double y, double s) {
    cairo_new_sub_path(cr);
    const int n = 14;
    Rng rng(29);
    for (int i = 0; i <= n; ++i) {
        const double a = i * 2 * kPi / n;
        // The radius runs from 0.41s to 0.47s. With the 0.92 vertical squeeze the lowest point is
        // at about 0.952s, and half the rim stroke brings it to 0.972s, still inside the cell.
        const double rr = s * (0.44 + (i == n ? 0 : rng.range(-0.03, 0.03)));
        const double px = x + s * 0.5 + std::cos(a) * rr, py = y + s * 0.52 + std::sin(a) * rr * 0.92;
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, px, py);
    }
    cairo_close_path(cr);
    fillRadial(cr, hex(0x6b4a3a), hex(0x3a2418), x + s * 0.45, y + s * 0.45, s * 0.5);
    strokeWith(cr, hex(0x2a180e), s * 0.04);
    cairo_new_path(cr);
    // Murky sheen, bubbles and a reed.
    ellipse(cr, x + s * 0.42, y + s * 0.4, s * 0.22, s * 0.1);
    cairo_set_source_rgba(cr, 0.55, 0.65, 0.35, 0.35);
    cairo_fill(cr);
    // Each row is x, y and radius as fractions of s.
    const double bub[4][3] = {{0.3, 0.6, 0.06}, {0.62, 0.34, 0.045}, {0.68, 0.66, 0.07}, {0.45, 0.78, 0.035}};
    for (const auto& b : bub) {
        circle(cr, x + s * b[0], y + s * b[1], s * b[2]);
        setColor(cr, hex(0x8a6a50), 0.9);
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0xc8b090), s * 0.012);
        cairo_new_path(cr);
        // The glint is offset up and left by 35 percent of the bubble's own radius, so it sits in
        // the same spot on bubbles of any size.
        circle(cr, x + s * (b[0] - b[2] * 0.35), y + s * (b[1] - b[2] * 0.35), s * b[2] * 0.3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
    }
    cairo_move_to(cr, x + s * 0.82, y + s * 0.82);
    cairo_curve_to(cr, x + s * 0.84, y + s * 0.6, x + s * 0.8, y + s * 0.4, x + s * 0.86, y + s * 0.18);
    strokeWith(cr, hex(0x5a7a2a), s * 0.03);
    cairo_new_path(cr);
    ellipse(cr, x + s * 0.86, y + s * 0.2, s * 0.03, s * 0.08);
    setColor(cr, hex(0x6a3a1a));
    cairo_fill(cr);
}

// Draws a sand pit with three spiral arms. phase is an angle in radians added to all arms, so
// raising it spins the swirl, and every third of a turn brings back the same picture.
void paintQuicksand(cairo_t* cr, double x, double y, double s, double phase) {
    const double cx = x + s * 0.5, cy = y + s * 0.5;
    circle(cr, cx, cy, s * 0.46);
    fillRadial(cr, hex(0x6a4a22), hex(0xe8c98a), cx, cy, s * 0.46);
    strokeWith(cr, hex(0x9a7a40), s * 0.03);
    cairo_new_path(cr);
    for (int arm = 0; arm < 3; ++arm) {
        for (int i = 0; i <= 40; ++i) {
            const double u = i / 40.0;
            // Each arm is 41 points joined by straight lines, turning 3.2 radians, a little over
            // half a circle, while the radius grows from 0.06s to 0.42s. It ends short of the
            // 0.46s rim.
            const double a = phase + arm * 2 * kPi / 3 + u * 3.2;
            const double r = s * (0.06 + 0.36 * u);
            (i == 0 ? cairo_move_to : cairo_line_to)(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        }
        strokeWith(cr, hex(0x8a6230), s * 0.035, 0.8);
        cairo_new_path(cr);
    }
    // Drawn last and slightly wider than the arms' starting radius of 0.06s, so it hides their
    // inner ends.
    circle(cr, cx, cy, s * 0.08);
    setColor(cr, hex(0x3a2410), 0.9);
    cairo_fill(cr);
}

// Draws the mouse facing left. The body is laid out in units of a 72 pixel cell around (0, 0) and
// scaled to size. walk counts step cycles, and 0 is standing still; twitch is an angle that drives
// the tail, ear, nose and whiskers. Parts are painted from back to front, so their order decides
// what covers what.
void paintMouse(cairo_t* cr, double cx, double cy, double size, double walk, double twitch) {
    const double u = size / 72.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, u, u);
    // Negative y is up. The absolute value gives two rises of up to 3 units in each walk cycle,
    // one per foot.
    const double bob = std::abs(std::sin(walk * 2 * kPi)) * -3;
    // Tail.
    cairo_move_to(cr, 18, 10);
    cairo_curve_to(cr, 30, 14 + std::sin(walk * 4 * kPi + twitch) * 4, 34, -4, 28, -12 + std::sin(twitch * 2) * 3);
    strokeWith(cr, hex(0xd98a9a), 3.2);
    cairo_new_path(cr);
    // Feet.
    for (int i = 0; i < 2; ++i) {
        // The feet are half a cycle apart, so one moves forward by up to 5 units while the other
        // moves back.
        const double off = std::sin(walk * 2 * kPi + i * kPi) * 5;
        ellipse(cr, -6 + i * 14 + off, 20, 6, 3.5);
        setColor(cr, hex(0xd98a9a));
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0x6a3a40), 1.4);
        cairo_new_path(cr);
    }
    // The bob is applied after the tail and feet, so the body rises and falls while the feet stay
    // on the ground.
    cairo_translate(cr, 0, bob);
    // Loot sack on the back.
    circle(cr, 12, -10, 11);
    glossy(cr, hex(0xb08450), 1, -21, 22, 22, 2.5);
    cairo_move_to(cr, 6, -20);
    cairo_line_to(cr, 16, -21);
    strokeWith(cr, hex(0x5a3a18), 2);
    cairo_new_path(cr);
    // Body and head.
    ellipse(cr, 2, 6, 20, 15);
    glossy(cr, hex(0x9aa0ac), -18, -9, 40, 30, 3);
    ellipse(cr, -16, -4, 14, 12);
    glossy(cr, hex(0xa6acb8), -30, -16, 28, 24, 3);
    // Ear.
    circle(cr, -10 + std::sin(twitch) * 1.0, -17, 8);
    glossy(cr, hex(0xa6acb8), -18, -25, 16, 16, 2.5);
    circle(cr, -10 + std::sin(twitch) * 1.0, -17, 4.5);
    setColor(cr, hex(0xf0a8b8));
    cairo_fill(cr);
    // Bandit mask, eye, nose, whiskers.
    roundRect(cr, -28, -9, 20, 7, 3);
    setColor(cr, hex(0x22242a));
    cairo_fill(cr);
    circle(cr, -19, -5.5, 2.6);
    setColor(cr, {1, 1, 1});
    cairo_fill(cr);
    circle(cr, -19.8, -5.5, 1.4);
    setColor(cr, hex(0x101010));
    cairo_fill(cr);
    // Shared by the nose and the roots of the whiskers, so they move as one; the whisker tips get
    // an extra swing on top.
    const double ny = -1 + std::sin(twitch * 3) * 1.2;
    circle(cr, -30, ny, 3.2);
    setColor(cr, hex(0xe86a8a));
    cairo_fill_preserve(cr);
    strokeWith(cr, hex(0x6a2a3a), 1.2);
    cairo_new_path(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, -27, ny + 2);
        cairo_line_to(cr, -37, ny + 2 + i * 4 + std::sin(twitch * 3) * 1.5);
    }
    strokeWith(cr, hex(0x303030), 0.9, 0.8);
    cairo_new_path(cr);
    cairo_restore(cr);
}

namespace {

// The eat-man flower. `grow` 0 (small closed bud) .. 1 (big bud), `open` 0..1
// jaws, `reach` 0..1 toward the left neighbour, `chew` 0..1 cheek bulge.
struct FlowerPose {
    double grow = 1, open = 0, reach = 0, chew = 0, sway = 0, happy = 0;
};

// Draws stem and head, not the leaves at the root, which paintFlowerBase paints. (cx, cy) is the
// cell centre and the root is 6 pixels below it. Sizes are in pixels for a 72 pixel cell, so
// another size needs a scaled context, as in paintFlowerIcon.
void paintFlower(cairo_t* cr, double cx, double cy, const FlowerPose& f) {
    // The head radius goes from 11 at grow = 0 to 24 at grow = 1, and nearly every part of the
    // head is sized from it.
    const double headR = 11 + 13 * f.grow;
    // At full reach the head is 70 pixels left of the root cell's centre, almost exactly one 72
    // pixel cell away.
    const double hx = cx - 4 - f.reach * 66 + f.sway * 4, hy = cy - 8 - f.grow * 4 + f.reach * 6;
    // Stem from the root to the head.
    cairo_move_to(cr, cx, cy + 6);
    cairo_curve_to(cr, cx + 6, cy - 4, hx + headR * 0.9, hy + 10, hx + headR * 0.55, hy + headR * 0.5);
    strokeWith(cr, hex(0x2f7a1e), 7);
    // The lighter, narrower stroke on the same path leaves 1.5 pixels of dark green on either side
    // as an outline.
    strokeWith(cr, hex(0x5cc23a), 4);
    cairo_new_path(cr);
    if (f.reach > 0.05) {
        // A leaf on the stretched stem.
        cairo_save(cr);
        cairo_translate(cr, (cx + hx) / 2 + 6, (cy + hy) / 2 + 4);
        cairo_rotate(cr, 0.6);
        ellipse(cr, 0, 0, 9, 4);
        cairo_restore(cr);
        setColor(cr, hex(0x4cb02e));
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    // Converts the 0 to 1 setting to radians. Each jaw turns by up to 0.75, about 43 degrees, so
    // the full gape is about 86.
    const double open = f.open * 0.75;
    // Back petals.
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3 + 0.3;
        ellipse(cr, std::cos(a) * headR * 0.95, std::sin(a) * headR * 0.95, headR * 0.42, headR * 0.42);
    }
    // The petals switch from green to orange at grow = 0.5, which happens partway through the jd1
    // frames.
    setColor(cr, f.grow < 0.5 ? hex(0x3a9a2a) : hex(0xf09a2a));
    cairo_fill_preserve(cr);
    strokeWith(cr, hex(0x7a3a10), 2);
    cairo_new_path(cr);
    // Jaws hinge on the right and open toward the left.
    for (int jaw = -1; jaw <= 1; jaw += 2) {
        cairo_save(cr);
        // The three calls rotate about the hinge at (0.6 headR, 0) instead of the head's centre.
        // With jaw = -1 for the upper half and 1 for the lower, -jaw * open swings the left ends
        // apart.
        cairo_translate(cr, headR * 0.6, 0);
        cairo_rotate(cr, -jaw * open);
        cairo_translate(cr, -headR * 0.6, 0);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, headR * 0.7, 0);
        cairo_curve_to(cr, headR * 0.7, jaw * headR * 1.15, -headR * 1.1, jaw * headR * 1.05 * (1 + f.chew * 0.15),
                       -headR * 1.05, 0);
        cairo_close_path(cr);
        glossy(cr, hex(0xd8304a), -headR, jaw < 0 ? -headR : 0, headR * 1.8, headR, 2.5);
        // Teeth along the lip.
        if (f.open > 0.1) {
            for (int t = 0; t < 4; ++t) {
                const double tx = -headR * 0.9 + t * headR * 0.42;
                cairo_move_to(cr, tx, 0);
                cairo_line_to(cr, tx + headR * 0.12, jaw * headR * 0.28);
                cairo_line_to(cr, tx + headR * 0.24, 0);
                cairo_close_path(cr);
            }
            setColor(cr, {1, 1, 0.95});
            cairo_fill(cr);
        }
        // Spots.
        circle(cr, -headR * 0.2, jaw * headR * 0.55, headR * 0.12);
        circle(cr, headR * 0.25, jaw * headR * 0.5, headR * 0.09);
        cairo_set_source_rgba(cr, 1, 0.9, 0.9, 0.8);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (f.open > 0.1) {
        // The height follows the sine of the jaw angle, so the dark throat widens with the gape,
        // to about 0.34 headR at full opening.
        ellipse(cr, -headR * 0.25, 0, headR * 0.6, headR * 0.5 * std::sin(open));
        setColor(cr, hex(0x5a0a1a));
        cairo_fill(cr);
    }
    // Eyes on top of the head.
    for (int s = 0; s < 2; ++s) {
        // The eyes ride up as the jaws open, from 0.55 headR above the centre to 0.925 headR at
        // full gape, so the upper jaw does not leave them behind.
        const double ex = headR * (0.05 + 0.45 * s), ey = -headR * 0.55 - open * headR * 0.5;
        circle(cr, ex, ey, headR * 0.2);
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0x5a0a1a), 1.2);
        cairo_new_path(cr);
        if (f.happy > 0.5) {
            // With y pointing down, this arc passes over the top and makes an arched, laughing
            // eye. The path must be empty beforehand, or cairo_arc would add a line from the
            // previous point.
            cairo_arc(cr, ex, ey + headR * 0.04, headR * 0.1, kPi * 1.1, kPi * 1.9);
            strokeWith(cr, hex(0x101010), 1.6);
            cairo_new_path(cr);
        } else {
            circle(cr, ex - headR * 0.07, ey + headR * 0.02, headR * 0.1);
            setColor(cr, hex(0x101010));
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Draws the five root leaves and the soil mound for a cell of side s whose corner is the origin.
// At 72 pixels the mound is centred 8 below the middle, under the point where paintFlower starts
// its stem.
void paintFlowerBase(cairo_t* cr, double s) {
    const double c = s / 2;
    for (int i = 0; i < 5; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / 5 + 0.3;
        cairo_save(cr);
        cairo_translate(cr, c + std::cos(a) * s * 0.22, c + 6 + std::sin(a) * s * 0.16);
        cairo_rotate(cr, a);
        ellipse(cr, 0, 0, s * 0.24, s * 0.11);
        cairo_restore(cr);
        // Every leaf is shaded against the same box around the whole rosette, so the light falls
        // consistently. Later leaves overlap earlier ones.
        glossy(cr, hex(0x4cb02e), c - s * 0.4, c - s * 0.3, s * 0.8, s * 0.7, 2.5);
    }
    ellipse(cr, c, c + 8, s * 0.14, s * 0.08);
    setColor(cr, hex(0x5a3a18));
    cairo_fill(cr);
}

}  // namespace

void paintFlowerIcon(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    // The base takes its size as an argument, so it has to be drawn before the scale below;
    // afterwards it would be scaled twice.
    paintFlowerBase(cr, size);
    FlowerPose f;
    f.grow = 0.7;
    f.open = 0.5;
    cairo_scale(cr, size / 72.0, size / 72.0);
    paintFlower(cr, 36, 40, f);
    cairo_restore(cr);
}

// The dark disc shifted down by 0.1r shows as the coin's edge, so the drawing reaches 1.1r below
// the centre.
void paintCoin(cairo_t* cr, double cx, double cy, double r) {
    circle(cr, cx, cy + r * 0.1, r);
    setColor(cr, hex(0xb8741a));
    cairo_fill(cr);
    circle(cr, cx, cy, r);
    // The lower limit keeps the outline readable on small coins; it applies below r = 15. The
    // other painters here use the same kind of minimum.
    glossy(cr, hex(0xf7c12a), cx - r, cy - r, 2 * r, 2 * r, std::max(1.5, r * 0.1));
    circle(cr, cx, cy, r * 0.7);
    strokeWith(cr, hex(0xc8861a), std::max(1.0, r * 0.08));
    cairo_new_path(cr);
    star(cr, cx, cy, r * 0.42, r * 0.18, 5, 0, 0.2);
    setColor(cr, hex(0xfff2a0));
    cairo_fill(cr);
}

// Layers one gem outline: a wide dark stroke, the gradient body over its inner half, a darker tint
// on the lower triangle, and a white facet at the upper left.
void paintDiamond(cairo_t* cr, double cx, double cy, double r) {
    // Corners in order: left, upper left, upper right, right, bottom tip.
    const double pts[] = {cx - r, cy - r * 0.3, cx - r * 0.55, cy - r * 0.8, cx + r * 0.55, cy - r * 0.8,
                          cx + r, cy - r * 0.3, cx, cy + r};
    polygon(cr, pts, 5);
    setColor(cr, hex(0x1a5aa8));
    cairo_set_line_width(cr, std::max(2.0, r * 0.16));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    fillVertical(cr, hex(0x9af0ff), hex(0x2a8ae8), cy - r, cy + r);
    cairo_new_path(cr);
    const double facet[] = {cx - r, cy - r * 0.3, cx + r, cy - r * 0.3, cx, cy + r};
    polygon(cr, facet, 3);
    cairo_set_source_rgba(cr, 0.1, 0.45, 0.9, 0.45);
    cairo_fill(cr);
    const double top[] = {cx - r * 0.55, cy - r * 0.8, cx - r * 0.1, cy - r * 0.3, cx - r, cy - r * 0.3};
    polygon(cr, top, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

// A half-transparent copy 0.05s lower acts as a shadow beneath the glossy heart.
void paintHeart(cairo_t* cr, double cx, double cy, double s) {
    heart(cr, cx, cy + s * 0.05, s);
    setColor(cr, hex(0x8a1020), 0.5);
    cairo_fill(cr);
    heart(cr, cx, cy, s);
    glossy(cr, hex(0xf03a52), cx - s * 0.5, cy - s * 0.5, s, s * 0.92, std::max(1.5, s * 0.06));
}

// Both states use one outline, so an earned star fits exactly over an empty one; the empty one is
// a translucent brown with a darker rim.
void paintStar(cairo_t* cr, double cx, double cy, double r, bool filled) {
    star(cr, cx, cy, r, r * 0.5, 5, 0, 0.3);
    if (filled) {
        glossy(cr, hex(0xffc81e), cx - r, cy - r, 2 * r, 2 * r, std::max(1.5, r * 0.1));
    } else {
        setColor(cr, hex(0x8a7a62), 0.55);
        cairo_fill_preserve(cr);
        strokeWith(cr, hex(0x5a4a32), std::max(1.5, r * 0.1));
        cairo_new_path(cr);
    }
}

// Draws the flame as two tongues of one shape, a red and orange outer one and a yellow core. s is
// the height of the outer tongue, centred on (cx, cy).
void paintFlame(cairo_t* cr, double cx, double cy, double s) {
    // Outer tongue: a teardrop leaning a little, with a lick on the left.
    auto tongue = [&](double scale, double dy) {
        const double h = s * scale, w = h * 0.62, top = cy + dy - h * 0.5, bottom = cy + dy + h * 0.5;
        // Clearing first is required: stroke and fill keep the outer path, and the core would
        // otherwise be added to it.
        cairo_new_path(cr);
        cairo_move_to(cr, cx + w * 0.05, top);
        cairo_curve_to(cr, cx + w * 0.55, top + h * 0.3, cx + w * 0.6, bottom - h * 0.25, cx, bottom);
        cairo_curve_to(cr, cx - w * 0.6, bottom - h * 0.2, cx - w * 0.55, top + h * 0.45, cx - w * 0.28,
                       top + h * 0.28);
        cairo_curve_to(cr, cx - w * 0.22, top + h * 0.45, cx - w * 0.1, top + h * 0.5, cx - w * 0.02,
                       top + h * 0.42);
        cairo_curve_to(cr, cx - w * 0.12, top + h * 0.25, cx - w * 0.05, top + h * 0.1, cx + w * 0.05, top);
        cairo_close_path(cr);
    };
    tongue(1.0, 0);
    setColor(cr, hex(0x9a2a10));
    cairo_set_line_width(cr, std::max(1.5, s * 0.07));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    fillVertical(cr, hex(0xffb020), hex(0xe83a1a), cy - s * 0.5, cy + s * 0.5);
    // The core is 0.55s tall and shifted down by 0.2s, so it runs from 0.075s above the centre to
    // 0.475s below and stays just above the outer tip at 0.5s.
    tongue(0.55, s * 0.2);
    fillVertical(cr, hex(0xfff6a0), hex(0xffc030), cy - s * 0.1, cy + s * 0.5);
    cairo_new_path(cr);
}

// Registers every piece, obstacle, mouse and flower frame in the book. Each entry is a name, a
// size and a painter, and frame numbers are part of the names, so changing a count or format
// changes which names exist. Painters capture their indices by value because the loop variables
// change and go away.
void addPieceArt(ArtBook& book) {
    char name[64];
    for (int k = 0; k < kPieceKinds; ++k) {
        const int n = idleFrameCount(k);
        for (int i = 0; i < n; ++i) {
            std::snprintf(name, sizeof name, "MySprite%d_%d.png", k, i);
            // Dividing by n leaves out t = 1, which equals the pose at 0, so the loop does not
            // show the rest pose twice. With 10 frames, t would run from 0 to 0.9.
            addPiece(book, name, k, idlePose(k, double(i) / n));
        }
        for (int i = 0; i < kFallFrames; ++i) {
            std::snprintf(name, sizeof name, "MySpriteFall%d_%d.png", k, i);
            // This sequence plays to its end, so the divisor makes the last frame exactly t = 1,
            // the rest pose. It needs at least two frames.
            addPiece(book, name, k, fallPose(double(i) / (kFallFrames - 1)));
        }
        for (int i = 0; i < kHintFrames; ++i) {
            PieceLook look;
            const double t = double(i) / (kHintFrames - 1);
            // Glow, lift, size and mouth share one half sine, so they swell and fade together and
            // both ends are the rest pose without glow.
            look.glow = std::sin(kPi * t);
            look.lift = 3 * std::sin(kPi * t);
            look.sx = look.sy = 1 + 0.1 * std::sin(kPi * t);
            look.mouth = 0.5 * std::sin(kPi * t);
            std::snprintf(name, sizeof name, "prompt%d_%d.png", k, i);
            addPiece(book, name, k, look);
        }
        PieceLook rotten;
        rotten.rotten = true;
        std::snprintf(name, sizeof name, "MySp%dRot.png", k);
        addPiece(book, name, k, rotten);
        std::snprintf(name, sizeof name, "MySprite%d.png", k);
        book.add(name, 72, 72, [k](cairo_t* cr) { paintPiece(cr, k, 36, 37, kPieceR, PieceLook()); });
        std::snprintf(name, sizeof name, "smallMySp%d.png", k);
        book.add(name, 40, 40, [k](cairo_t* cr) {
            PieceLook look;
            // The small picture drops the ground shadow and keeps the default look otherwise. Its
            // centre is also one pixel below the middle.
            look.shadow = false;
            paintPiece(cr, k, 20, 21, 14.5, look);
        });
    }

    book.add("ice.png", 72, 72, [](cairo_t* cr) { paintIce(cr, 0, 0, kCell); });
    // The ice cracks, then bursts into shards that fly apart and fade.
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "rupture0%d.png", i);
        book.add(name, 120, 120, [i](cairo_t* cr) {
            const double t = i / 6.0;
            // The 72 pixel tile is centred in a 120 pixel frame, leaving 24 pixels on each side
            // for the flying shards.
            const double ox = 24, oy = 24, s = kCell;
            if (i == 0) {
                paintIce(cr, ox, oy, s);
            }
            // Each frame restarts from the same seed and draws numbers in the same order, so shard
            // k keeps its angle and spin speed throughout. An extra draw for some frames only
            // would make the shards jump.
            Rng rng(101);
            const int shards = 9;
            for (int k = 0; k < shards && i > 0; ++k) {
                const double a0 = k * 2 * kPi / shards + rng.range(-0.2, 0.2);
                const double a1 = (k + 1) * 2 * kPi / shards;
                // Shards start 6 pixels out and end at 40. With the radius shrinking from 36 to
                // 19.8, the furthest sideways reach is 59.8 of the 60 pixels available.
                const double fly = 6 + t * 34, spin = rng.range(-1.5, 1.5) * t;
                const double am = (a0 + a1) / 2;
                cairo_save(cr);
                // The t * t term adds a growing drop of up to 10 pixels, like gravity.
                cairo_translate(cr, ox + s / 2 + std::cos(am) * fly, oy + s / 2 + std::sin(am) * fly + t * t * 10);
                cairo_rotate(cr, spin);
                const double r = s * 0.5 * (1 - 0.45 * t);
                // The wedge is built around angle zero, with its tip at the origin; the rotation
                // by am below turns it back to its place in the tile.
                const double pts[] = {0, 0, std::cos(a0 - am) * r, std::sin(a0 - am) * r, std::cos(a1 - am) * r,
                                      std::sin(a1 - am) * r};
                cairo_rotate(cr, am);
                polygon(cr, pts, 3);
                cairo_set_source_rgba(cr, 0.7, 0.9, 1.0, 0.75 * (1 - t * 0.85));
                cairo_fill_preserve(cr);
                strokeWith(cr, {1, 1, 1}, 1.8, 0.9 * (1 - t * 0.8));
                cairo_new_path(cr);
                cairo_restore(cr);
            }
            // The cracks appear over the whole tile in frame 0 and over the first loose shards in
            // frame 1, which links the two.
            if (i == 0 || i == 1) {
                cairo_move_to(cr, ox + s * 0.5, oy + s * 0.5);
                for (int k = 0; k < 5; ++k) {
                    const double a = k * 1.3;
                    cairo_move_to(cr, ox + s * 0.5, oy + s * 0.5);
                    cairo_line_to(cr, ox + s * (0.5 + 0.4 * std::cos(a)), oy + s * (0.5 + 0.4 * std::sin(a)));
                }
                strokeWith(cr, {1, 1, 1}, 2.2, 0.95);
                cairo_new_path(cr);
            }
            for (int k = 0; k < 6 && i > 0; ++k) {
                // Six sparkles 1.05 radians apart nearly complete a circle. They run ahead of the
                // shards, from 10 toward 54 pixels, while shrinking and fading.
                const double a = k * 1.05 + 0.4, d = 10 + t * 44;
                star(cr, ox + s / 2 + std::cos(a) * d, oy + s / 2 + std::sin(a) * d, 5 * (1 - t) + 1, 1.5, 4, t);
                cairo_set_source_rgba(cr, 1, 1, 1, 1 - t * 0.9);
                cairo_fill(cr);
            }
        });
    }
    book.add("lawn.png", 72, 72, [](cairo_t* cr) { paintLawn(cr, 0, 0, kCell); });
    book.add("bog.png", 72, 72, [](cairo_t* cr) { paintBog(cr, 0, 0, kCell); });
    book.add("quicksand.png", 72, 72, [](cairo_t* cr) { paintQuicksand(cr, 0, 0, kCell); });

    // Robber mouse: sniffing while it waits, walking while it steals.
    for (int i = 0; i < 14; ++i) {
        // The zeros are literal text, not padding, so frame 10 is stjz_00010.png. The longer
        // sequences below are named the same way.
        std::snprintf(name, sizeof name, "stjz_000%d.png", i);
        book.add(name, 80, 72, [i](cairo_t* cr) { paintMouse(cr, 42, 38, 72, 0, std::sin(i / 14.0 * 2 * kPi) * 1.6); });
    }
    for (int i = 0; i < 19; ++i) {
        std::snprintf(name, sizeof name, "st_000%d.png", i);
        // Two full walk cycles over 19 frames: frame 19 would be walk = 2, the same step as frame
        // 0, so the stride loops.
        book.add(name, 80, 72, [i](cairo_t* cr) { paintMouse(cr, 42, 38, 72, i / 19.0 * 2, i * 0.7); });
    }

    // Eat-man flower: base, growth to stage one, opening to stage two, bite.
    book.add("Comp1_0.png", 72, 72, [](cairo_t* cr) { paintFlowerBase(cr, kCell); });
    // Three cells wide, with the flower's cell in the middle, so the head has room to lunge into
    // the left neighbour.
    const int F = 216;
    const double fc = F / 2.0;
    for (int i = 0; i < 50; ++i) {
        std::snprintf(name, sizeof name, "jd1_000%d.png", i);
        book.add(name, F, F, [i, fc](cairo_t* cr) {
            FlowerPose f;
            const double t = i / 49.0;
            // Grows from 0.25 to 0.7 with a small ripple that fades to nothing. The end value is
            // where the jd2 frames begin, and the sway is also zero there, so the two sequences
            // join without a jump.
            f.grow = 0.25 + 0.45 * ease(t) + 0.05 * std::sin(t * kPi * 3) * (1 - t);
            f.sway = std::sin(t * 2 * kPi * 2) * (1 - t);
            paintFlower(cr, fc, fc, f);
        });
    }
    for (int i = 0; i < 38; ++i) {
        std::snprintf(name, sizeof name, "jd2_000%d.png", i);
        book.add(name, F, F, [i, fc](cairo_t* cr) {
            FlowerPose f;
            const double t = i / 37.0;
            f.grow = 0.7 + 0.3 * ease(t);
            // The jaws stay shut for the first 30 percent, through frame 11, and are fully open in
            // the last frame, which matches the start of the bite.
            f.open = ease(clamp01((t - 0.3) / 0.7));
            f.sway = std::sin(t * 2 * kPi) * 0.6;
            paintFlower(cr, fc, fc, f);
        });
    }
    for (int i = 0; i < 28; ++i) {
        std::snprintf(name, sizeof name, "sgj_000%d.png", i);
        book.add(name, F, F, [i, fc](cairo_t* cr) {
            FlowerPose f;
            if (i < 14) {  // lunge with the jaws wide, snap shut at the end
                const double t = i / 13.0;
                f.reach = ease(t);
                // Wide open through frame 9, then closing over frames 10 to 13, so the jaws are
                // shut just as the reach is complete.
                f.open = t < 0.75 ? 1.0 : 1.0 - ease((t - 0.75) / 0.25);
            } else {  // back home, chewing
                // Frame 14 starts again at t = 0 with full reach, continuing from the closed,
                // stretched pose of frame 13.
                const double t = (i - 14) / 13.0;
                f.reach = 1 - ease(t);
                f.open = 0;
                // Three bulges of the cheeks on the way home, always between 0 and 1.
                f.chew = 0.5 + 0.5 * std::sin(t * 6 * kPi);
            }
            paintFlower(cr, fc, fc, f);
        });
    }
    // A single still of the full-size head: mouth shut, cheeks full, eyes arched.
    book.add("srhz_0.png", F, F, [fc](cairo_t* cr) {
        FlowerPose f;
        f.chew = 1;
        f.happy = 1;
        paintFlower(cr, fc, fc, f);
    });
}

}  // namespace assetgen
