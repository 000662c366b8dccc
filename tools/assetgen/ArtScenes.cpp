// Full-screen pictures (title, seasons), the level map's twelve slices and its
// widgets, the board tileset and the number atlases.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Art.h"
#include "Inventory.h"
#include "MapPlan.h"

namespace assetgen {

namespace {

const RGB kInk = hex(0x5a3418);

// x, y is the foot of the trunk and s scales everything; cairo's y grows downwards, so the crown
// lies at smaller y. The leaf balls can reach about 1.34 * s above the foot (0.78 + 0.2 + 0.36),
// which callers must allow for when they cull or clear space. The look depends on the seed alone,
// so a tree cut by a slice edge is drawn the same in both slices.
void tree(cairo_t* cr, double x, double y, double s, const RGB& leaf, uint64_t seed) {
    ellipse(cr, x + s * 0.1, y + s * 0.05, s * 0.55, s * 0.16);
    cairo_set_source_rgba(cr, 0.05, 0.15, 0.02, 0.28);
    cairo_fill(cr);
    roundRect(cr, x - s * 0.08, y - s * 0.5, s * 0.16, s * 0.52, s * 0.05);
    glossy(cr, hex(0x8a5a2a), x - s * 0.08, y - s * 0.5, s * 0.16, s * 0.52, 2);
    Rng rng(seed);
    for (int i = 0; i < 5; ++i) {
        // Five balls sit 72 degrees apart. The jitter of 0.3 radians either way is small against
        // the step of 1.26, so neighbours can't swap places or leave a big hole in the crown.
        const double a = i * 2 * kPi / 5 + rng.range(-0.3, 0.3);
        const double cx = x + std::cos(a) * s * 0.26, cy = y - s * 0.78 + std::sin(a) * s * 0.2;
        circle(cr, cx, cy, s * rng.range(0.28, 0.36));
        glossy(cr, mix(leaf, hex(0x2a6a1a), rng.range(0, 0.25)), cx - s * 0.35, cy - s * 0.35, s * 0.7, s * 0.7, 2.5);
    }
    circle(cr, x, y - s * 0.8, s * 0.3);
    glossy(cr, lighter(leaf, 0.1), x - s * 0.3, y - s * 1.1, s * 0.6, s * 0.6, 2.5);
}

void bush(cairo_t* cr, double x, double y, double s, const RGB& leaf, bool berries) {
    for (int i = -1; i <= 1; ++i) {
        circle(cr, x + i * s * 0.32, y - s * 0.25 - (i == 0 ? s * 0.12 : 0), s * 0.32);
        glossy(cr, leaf, x + i * s * 0.32 - s * 0.32, y - s * 0.6, s * 0.64, s * 0.64, 2);
    }
    if (berries)
        for (int i = 0; i < 4; ++i) {
            circle(cr, x - s * 0.3 + i * s * 0.2, y - s * 0.3 - (i % 2) * s * 0.18, s * 0.06);
            setColor(cr, hex(0xe8304a));
            cairo_fill(cr);
        }
}

// s sets only how far the five blooms scatter: s to each side, half that up and down. Stem and
// petals have fixed sizes. The generator is the caller's and moves on here, so whatever the caller
// draws from it afterwards depends on this call.
void flowers(cairo_t* cr, double x, double y, double s, Rng& rng, const RGB& c) {
    for (int i = 0; i < 5; ++i) {
        const double fx = x + rng.range(-s, s), fy = y + rng.range(-s * 0.5, s * 0.5);
        cairo_move_to(cr, fx, fy);
        cairo_line_to(cr, fx, fy + 8);
        strokeWith(cr, hex(0x3a8a22), 1.5);
        cairo_new_path(cr);
        // The five petals gather in one path and are filled together; the yellow centre goes over
        // them.
        for (int p = 0; p < 5; ++p) {
            const double a = p * 2 * kPi / 5;
            circle(cr, fx + std::cos(a) * 3.2, fy + std::sin(a) * 3.2, 2.8);
        }
        setColor(cr, c);
        cairo_fill(cr);
        circle(cr, fx, fy, 2);
        setColor(cr, hex(0xffd030));
        cairo_fill(cr);
    }
}

void rock(cairo_t* cr, double x, double y, double s) {
    ellipse(cr, x, y, s * 0.5, s * 0.32);
    glossy(cr, hex(0xa8a8a0), x - s * 0.5, y - s * 0.32, s, s * 0.64, 2);
}

void cloud(cairo_t* cr, double x, double y, double s, double a) {
    // All four puffs go into one path and one fill. With a see-through white, separate fills would
    // show darker or brighter lenses where the puffs overlap. The centres run from -0.525 * s to
    // 0.525 * s, with the odd ones raised.
    for (int i = 0; i < 4; ++i) circle(cr, x + (i - 1.5) * s * 0.35, y - (i % 2) * s * 0.18, s * 0.32);
    cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_fill(cr);
}

// Landscape with sky, hills and meadow for the full-screen backgrounds.
struct Palette {
    RGB skyTop, skyBottom, hillFar, hillNear, ground, leaf, flower;
    // Leaves out the sun and adds falling flakes. The white of the ground comes from the colours,
    // not from this flag.
    bool snow;
};

// Paints from back to front: sky, sun, clouds, three hills, trees, flowers, then snow. The far
// ridge never dips below H * 0.4 + 40, which is 552 on a page 1280 high, so the end of the sky
// gradient at 576 is already hidden behind it.
void landscape(cairo_t* cr, double W, double H, const Palette& p, uint64_t seed) {
    cairo_rectangle(cr, 0, 0, W, H);
    fillVertical(cr, p.skyTop, p.skyBottom, 0, H * 0.45);
    cairo_new_path(cr);
    if (!p.snow) {
        circle(cr, W * 0.8, H * 0.1, 60);
        fillRadial(cr, hex(0xfffbe0), hex(0xffd84a), W * 0.8, H * 0.1, 60, 0.9);
        cairo_new_path(cr);
    }
    // One generator feeds clouds, tree places, flowers and flakes in turn. Changing the count of
    // one moves everything drawn after it, while the same seed and palette repeat the same
    // picture.
    Rng rng(seed);
    for (int i = 0; i < 5; ++i) cloud(cr, rng.range(0, W), rng.range(H * 0.05, H * 0.3), rng.range(60, 110), 0.8);
    // Fills from a sine ridge down to the bottom edge. A positive sine lifts the ridge, since y
    // grows downwards. The ridge is sampled every 8 points, so W should be a multiple of 8 for it
    // to reach the right edge: 720 ends exactly on a sample.
    auto hill = [&](double base, double amp, double freq, double phase, const RGB& c) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, H);
        for (int x = 0; x <= int(W); x += 8) cairo_line_to(cr, x, base - amp * std::sin(x * freq + phase));
        cairo_line_to(cr, W, H);
        cairo_close_path(cr);
        fillVertical(cr, lighter(c, 0.15), c, base - amp, H);
        cairo_new_path(cr);
    };
    // Far to near: each hill is filled down to the bottom, so it covers the lower part of the one
    // before. Swapping the calls would bury the near hills.
    hill(H * 0.4, 40, 0.009, 1.0, p.hillFar);
    hill(H * 0.48, 50, 0.006, 2.5, p.hillNear);
    hill(H * 0.58, 30, 0.011, 0.3, p.ground);
    for (int i = 0; i < 7; ++i) {
        const double x = rng.range(0, W), y = H * 0.42 + rng.range(0, 30);
        tree(cr, x, y, rng.range(40, 70), p.leaf, seed + i);
    }
    for (int i = 0; i < 40; ++i) flowers(cr, rng.range(0, W), rng.range(H * 0.6, H), 14, rng, p.flower);
    if (p.snow) {
        for (int i = 0; i < 160; ++i) {
            circle(cr, rng.range(0, W), rng.range(0, H), rng.range(1.5, 4));
            cairo_set_source_rgba(cr, 1, 1, 1, rng.range(0.5, 0.95));
            cairo_fill(cr);
        }
    }
}

// The order must match the file names in addSceneArt: spring, summer, autumn, winter. Entry 0 also
// colours the loading picture.
const Palette kSeasons[4] = {
    {hex(0x7ac8f8), hex(0xd8f4ff), hex(0x9ad870), hex(0x7cc850), hex(0x6ab83e), hex(0xf0a0c8), hex(0xffb0d0), false},
    {hex(0x3aa8f0), hex(0xc8ecff), hex(0x6ac040), hex(0x4aa82a), hex(0x3f9a24), hex(0x3a9a2a), hex(0xffe040), false},
    {hex(0xf0b070), hex(0xfff0d0), hex(0xc8a040), hex(0xb88a30), hex(0xa07a2a), hex(0xe87a2a), hex(0xe8502a), false},
    {hex(0x9ab8d8), hex(0xeef4fa), hex(0xe8f0f8), hex(0xdce8f4), hex(0xf4f8fc), hex(0x4a7a5a), hex(0xa0c8e8), true},
};

// ---- the level map ------------------------------------------------------------

constexpr double kMapH = double(kMapSlices * kMapSliceHeight);

// x, y is the foot in map coordinates, where y grows upwards from the bottom of the whole map, not
// of a slice. The seed fixes the finer details, so each slice that shows part of the object draws
// it alike.
struct Deco {
    int kind;  // 0 tree, 1 bush, 2 flowers, 3 rock, 4 pond, 5 mushroom
    double x, y, s;
    uint64_t seed;
};

// Ground colours up the map, one per stretch between level bars.
RGB groundAt(double mapY) {
    static const RGB bands[6] = {hex(0x7ccc4a), hex(0x6cc040), hex(0xa8c848), hex(0xc8a850), hex(0x9cc8a0), hex(0x88d060)};
    // The half step puts each colour at the middle of its sixth of the map. At 0.3 of the height u
    // is 1.8 - 0.5 = 1.3, so bands 1 and 2 are mixed by ease(0.3). The clamp lets callers ask for
    // points just beyond either end of the map.
    const double u = std::clamp(mapY / kMapH * 6 - 0.5, 0.0, 5.0);
    // At the very top u is 5; holding i at 4 keeps bands[i + 1] inside the array and passes 1 to
    // ease.
    const int i = std::min(4, int(u));
    return mix(bands[i], bands[i + 1], ease(u - i));
}
// Unlike the ground, leaves change in hard steps. Half way up the map the index is 3, and the
// clamp keeps the top edge, which gives 6, on the last colour.
RGB leafAt(double mapY) {
    static const RGB bands[6] = {hex(0x5ab83a), hex(0x3a9a2a), hex(0x8ab83a), hex(0xe8842a), hex(0x4a8a6a), hex(0xf0a0c0)};
    const int i = std::clamp(int(mapY / kMapH * 6), 0, 5);
    return bands[i];
}

// Compares squared distances and takes one root at the end. It looks at every second path point,
// not at the lines between them, so the result can be a little larger than the true distance. An
// empty path gives the root of 1e9, about 31623, which passes every clearance test here.
double distToPath(const MapPlan& plan, double x, double y) {
    double best = 1e9;
    for (size_t i = 0; i < plan.path.size(); i += 2) {
        const double dx = plan.path[i].x - x, dy = plan.path[i].y - y;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

// Built once, on the first call, and then shared by all slices. Since every slice reads the same
// list in whole-map coordinates, an object on a slice edge gets its two halves in the right
// places.
const std::vector<Deco>& decorations() {
    static const std::vector<Deco> all = [] {
        const MapPlan& plan = mapPlan();
        std::vector<Deco> v;
        Rng rng(2024);
        // 2600 is the number of tries, not of objects: a rejected place is dropped and not tried
        // again.
        for (int i = 0; i < 2600; ++i) {
            Deco d;
            const double r = rng.uniform();
            // The limits add up, so each kind's share is the gap to the one before: trees 22%,
            // bushes 23%, flowers 35%, rocks 10%, ponds 2%, mushrooms 8%. A draw of 0.5 gives
            // flowers.
            d.kind = r < 0.22 ? 0 : r < 0.45 ? 1 : r < 0.8 ? 2 : r < 0.9 ? 3 : r < 0.92 ? 4 : 5;
            d.x = rng.range(10, 710);
            d.y = rng.range(0, kMapH);
            d.s = d.kind == 0 ? rng.range(50, 80) : d.kind == 4 ? rng.range(50, 80) : rng.range(18, 34);
            // Drawn before the tests below, so each try makes the same five calls on the generator
            // whether it is kept or not. Changing a clearance therefore adds or removes objects
            // without moving the others.
            d.seed = rng.next();
            // The path's rim reaches 37 from its middle. A pond of size 80 that just passes at 110
            // can come within 30 of the middle, which is fine because paintMapSlice lays the path
            // over the ponds.
            const double clear = d.kind == 0 ? 80 : d.kind == 4 ? 110 : 52;
            if (distToPath(plan, d.x, d.y) < clear) continue;
            // A tree's crown stands above its trunk (higher on the map): keep it off the path too.
            if (d.kind == 0 && distToPath(plan, d.x, d.y + d.s * 0.8) < 44 + d.s * 0.4) continue;
            bool nearStation = false;
            // Trees are measured from the middle of the crown, the others from the foot. A tree of
            // size 60 is tested 48 points higher up the map than its trunk.
            for (const auto& g : plan.gates) nearStation |= g.distance(engine::Vec2(float(d.x), float(d.y + (d.kind == 0 ? d.s * 0.8 : 0)))) < 130;
            if (nearStation) continue;
            v.push_back(d);
        }
        // Ponds first, then back to front (higher on the map is further away).
        std::stable_sort(v.begin(), v.end(), [](const Deco& a, const Deco& b) {
            if ((a.kind == 4) != (b.kind == 4)) return a.kind == 4;
            // Things with a smaller y are painted later and so cover those behind them. The stable
            // sort keeps equal ones in the order they were made.
            return a.y > b.y;
        });
        return v;
    }();
    return all;
}

// Slice 0 is the bottom of the map. Positions come from whole-map coordinates turned into this
// picture by Y, which is what lets neighbouring slices join. The order of the layers matters:
// ground, tufts, ponds, path, pads, fences, and last the plants and rocks that may stand in front
// of them.
void paintMapSlice(cairo_t* cr, int slice) {
    const MapPlan& plan = mapPlan();
    // Distance from the top of the map down to the top of this slice. It is 0 for the last slice;
    // for slice 0, Y(0) comes out as the slice height, its bottom edge.
    const double W = kMapSliceWidth, top = kMapH - (slice + 1) * double(kMapSliceHeight);
    // Map y (up) to this slice's cairo y (down).
    auto Y = [&](double mapY) { return kMapH - mapY - top; };
    // Ground in bands of 64 points, blended up the map.
    for (int y = 0; y < kMapSliceHeight; y += 32) {
        // The colour is taken at the middle of the 32 point band, hence the 16.
        const double mapY = kMapH - top - y - 16;
        // One point taller than the step, so the next band overlaps this one and no gap can show
        // between them.
        cairo_rectangle(cr, 0, y, W, 33);
        setColor(cr, groundAt(mapY));
        cairo_fill(cr);
    }
    // Each slice gets its own set of patches. At an alpha of 0.06 they only tint the ground.
    Rng patch(uint64_t(slice) * 131 + 7);
    for (int i = 0; i < 70; ++i) {
        ellipse(cr, patch.range(-40, W + 40), patch.range(-40, kMapSliceHeight + 40), patch.range(40, 120), patch.range(20, 50));
        cairo_set_source_rgba(cr, patch.uniform() < 0.5 ? 1 : 0, patch.uniform() < 0.5 ? 0.9 : 0.3, 0.2, 0.06);
        cairo_fill(cr);
    }
    // Grass tufts (seeded by map position so slices join).
    for (int gy = int(top) / 40 - 1; gy <= int(top + kMapSliceHeight) / 40 + 1; ++gy) {
        // gy counts rows of 40 over the whole map, and the loop takes in a row beyond each edge.
        // Two slices that share a row thus draw the same tufts. In the top slice gy starts at -1;
        // the cast wraps to a large unsigned number, which is still a fixed seed.
        Rng g(uint64_t(gy) * 977 + 3);
        for (int k = 0; k < 9; ++k) {
            const double x = g.range(0, W), y = gy * 40.0 + g.range(0, 40) - top;
            for (int b = -1; b <= 1; ++b) {
                cairo_move_to(cr, x + b * 3, y);
                cairo_line_to(cr, x + b * 5, y - 8);
            }
            // kMapH - top - y undoes Y, so each tuft takes a darker shade of the ground right
            // where it stands.
            strokeWith(cr, darker(groundAt(kMapH - top - y), 0.25), 1.6, 0.6);
            cairo_new_path(cr);
        }
    }
    const auto& decos = decorations();
    // Tests the foot against the slice widened by 160 on both sides. The tallest tree, size 80,
    // rises about 107 above its foot, so one rooted below the slice still shows its crown. Raise
    // the margin if objects get bigger.
    auto visible = [&](const Deco& d) { return std::abs(Y(d.y) - kMapSliceHeight / 2.0) < kMapSliceHeight / 2.0 + 160; };
    for (const auto& d : decos) {
        // Ponds get a pass of their own before the path; the other kinds wait until after the pads
        // and fences.
        if (d.kind != 4 || !visible(d)) continue;
        ellipse(cr, d.x, Y(d.y), d.s, d.s * 0.55);
        setColor(cr, hex(0x4a8a3a));
        cairo_fill(cr);
        ellipse(cr, d.x, Y(d.y), d.s * 0.9, d.s * 0.48);
        fillRadial(cr, hex(0x9ae0ff), hex(0x3a8ad0), d.x - d.s * 0.3, Y(d.y) - d.s * 0.2, d.s);
        cairo_new_path(cr);
        ellipse(cr, d.x - d.s * 0.3, Y(d.y) - d.s * 0.15, d.s * 0.25, d.s * 0.06);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
        circle(cr, d.x + d.s * 0.3, Y(d.y) + d.s * 0.1, d.s * 0.12);
        setColor(cr, hex(0x5ac04a));
        cairo_fill(cr);
    }
    // The path: a dark rim, sand, a lighter middle, pebbles.
    auto pathStroke = [&](double width, const RGB& c, double a) {
        cairo_new_path(cr);
        bool started = false;
        for (const auto& p : plan.path) {
            const double y = Y(p.y);
            if (!started) cairo_move_to(cr, p.x, y);
            else cairo_line_to(cr, p.x, y);
            started = true;
        }
        strokeWith(cr, c, width, a);
        cairo_new_path(cr);
    };
    // Widest first: each narrower stroke leaves a border of the one below. 64 over 74 shows 5
    // points of rim on each side, and 54 over 64 shows another 5.
    pathStroke(74, hex(0x3a6a20), 0.35);
    pathStroke(64, hex(0x9a7440), 1);
    pathStroke(54, hex(0xe8c890), 1);
    pathStroke(30, hex(0xf6e0b0), 0.8);
    for (size_t i = 0; i < plan.path.size(); i += 3) {
        const double y = Y(plan.path[i].y);
        if (y < -40 || y > kMapSliceHeight + 40) continue;
        // Seeded by the index on the path, not by the slice, so a pebble on an edge gets the same
        // shape and shift in both slices. The margin of 40 above covers the shift of 12 and the
        // radius of 3.
        Rng r(uint64_t(i) * 31 + 11);
        ellipse(cr, plan.path[i].x + r.range(-20, 20), y + r.range(-12, 12), r.range(2, 4.5), r.range(1.5, 3));
        setColor(cr, hex(0xb89a68), 0.8);
        cairo_fill(cr);
    }
    // A stone pad under every level button and a clearing at every bar.
    for (const auto& c : plan.levels) {
        const double y = Y(c.y);
        if (y < -80 || y > kMapSliceHeight + 80) continue;
        ellipse(cr, c.x, y + 8, 54, 30);
        cairo_set_source_rgba(cr, 0.2, 0.15, 0.05, 0.25);
        cairo_fill(cr);
        circle(cr, c.x, y, 50);
        fillRadial(cr, hex(0xf4ecd8), hex(0xc8b898), c.x - 12, y - 14, 56);
        strokeWith(cr, hex(0x8a7a5a), 3);
        cairo_new_path(cr);
    }
    for (const auto& g : plan.gates) {
        const double y = Y(g.y);
        if (y < -120 || y > kMapSliceHeight + 120) continue;
        ellipse(cr, g.x, y + 40, 96, 28);
        cairo_set_source_rgba(cr, 0.2, 0.15, 0.05, 0.25);
        cairo_fill(cr);
        // Mirrors the fence to both sides of the gate. Posts stand 96, 122 and 148 from the middle
        // and the rail runs from 80 to 160, which leaves a gap 160 wide. On the left the rail's x
        // moves back by its width, since a rectangle starts at its left edge.
        for (int s = -1; s <= 1; s += 2) {
            for (int k = 1; k <= 3; ++k) {
                roundRect(cr, g.x + s * (70 + k * 26) - 4, y - 10, 8, 46, 3);
                glossy(cr, hex(0xc89a5a), g.x + s * (70 + k * 26) - 4, y - 10, 8, 46, 1.5);
            }
            cairo_rectangle(cr, g.x + s * 80 - (s < 0 ? 80 : 0), y + 2, 80, 6);
            setColor(cr, hex(0xa87a3a));
            cairo_fill(cr);
        }
    }
    for (const auto& d : decos) {
        if (d.kind == 4 || !visible(d)) continue;
        const double y = Y(d.y);
        // Only the flowers draw from this; a tree starts its own generator from the same seed.
        Rng r(d.seed);
        switch (d.kind) {
        case 0: tree(cr, d.x, y, d.s, leafAt(d.y), d.seed); break;
        // About one bush in three has berries, chosen by the seed so that it doesn't change from
        // slice to slice.
        case 1: bush(cr, d.x, y, d.s * 1.4, darker(leafAt(d.y), 0.05), d.seed % 3 == 0); break;
        case 2: {
            static const RGB cols[4] = {hex(0xffffff), hex(0xffe040), hex(0xff8ab0), hex(0xb08af0)};
            flowers(cr, d.x, y, d.s * 0.8, r, cols[d.seed % 4]);
            break;
        }
        case 3: rock(cr, d.x, y, d.s); break;
        default:
            cairo_rectangle(cr, d.x - 3, y - 10, 6, 10);
            setColor(cr, hex(0xf0e8d8));
            cairo_fill(cr);
            ellipse(cr, d.x, y - 11, 10, 7);
            glossy(cr, hex(0xe8402a), d.x - 10, y - 18, 20, 14, 1.5);
            circle(cr, d.x - 3, y - 13, 1.8);
            circle(cr, d.x + 4, y - 11, 1.5);
            setColor(cr, {1, 1, 1});
            cairo_fill(cr);
            break;
        }
    }
    // Where the journey starts is told by "mapStart.png", a picture of its own
    // that the map's layout sets under level 1: its words are the player's.
}

// ---- map widgets --------------------------------------------------------------

void levelButton(cairo_t* cr, bool open, bool pressed) {
    const double cx = 46, cy = 40 + (pressed ? 3 : 0);
    if (open) {
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            circle(cr, cx + std::cos(a) * 28, cy + std::sin(a) * 28, 14);
        }
        setColor(cr, hex(0x8a3a5a));
        cairo_set_line_width(cr, 5);
        // Keeps the petals' path for the fill that follows. The fill hides the inner half of the
        // stroke and the lines where petals cross, leaving one outline round the whole flower.
        cairo_stroke_preserve(cr);
        fillRadial(cr, hex(0xffd0e0), pressed ? hex(0xc85a8a) : hex(0xf07aa8), cx - 10, cy - 12, 44);
        cairo_new_path(cr);
        circle(cr, cx, cy, 27);
        glossy(cr, pressed ? hex(0xe8a820) : hex(0xffd040), cx - 27, cy - 27, 54, 54, 3);
    } else {
        circle(cr, cx, cy + 2, 34);
        glossy(cr, hex(0x9a9a98), cx - 34, cy - 32, 68, 68, 3);
        // Padlock.
        cairo_new_path(cr);
        // With y growing downwards, the arc from pi to 2 pi runs over the top, which gives the
        // shackle. Its lower ends are hidden by the body drawn next.
        cairo_arc(cr, cx, cy - 6, 9, kPi, 2 * kPi);
        strokeWith(cr, hex(0x5a5a60), 4.5);
        cairo_new_path(cr);
        roundRect(cr, cx - 13, cy - 6, 26, 20, 4);
        glossy(cr, hex(0xe8b830), cx - 13, cy - 6, 26, 20, 2);
        circle(cr, cx, cy + 3, 3);
        setColor(cr, hex(0x5a3a10));
        cairo_fill(cr);
    }
    // Trough of the star bar (the bar itself is a widget over it).
    roundRect(cr, 6, 92 - 14 - 10, 80, 20, 10);
    // The trough spans y 68 to 88 and ignores pressed, so a bar laid over it need not move. At 80
    // by 20 it leaves 2 points all round a centred bar of 76 by 16, the size of mapLevelBar.png.
    setColor(cr, hex(0x4a3018), open ? 0.85 : 0.5);
    cairo_fill(cr);
}

// Posts and arch are common to both states. An open gate gets blossoms and returns early; a locked
// one goes on to the closed leaves, the padlock and the price sign. The swung-open leaves are
// pictures of their own, drawn by door.
void gate(cairo_t* cr, bool locked) {
    for (int s = 0; s < 2; ++s) {
        const double x = s ? 128 : 10;
        roundRect(cr, x, 14, 14, 92, 4);
        glossy(cr, hex(0xa87040), x, 14, 14, 92, 2.5);
        circle(cr, x + 7, 14, 10);
        glossy(cr, hex(0x8a5a2a), x - 3, 4, 20, 20, 2);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 75, 70, 64, kPi * 1.12, kPi * 1.88);
    // Both strokes use the same arc, so the path must survive the first. 5 over 9 leaves a dark
    // edge of 2 on each side.
    strokeWith(cr, hex(0x5a3a18), 9);
    strokeWith(cr, locked ? hex(0xa87040) : hex(0x6ac040), 5);
    cairo_new_path(cr);
    if (!locked) {
        for (int i = 0; i < 7; ++i) {
            const double a = kPi * (1.15 + i * 0.1);
            circle(cr, 75 + std::cos(a) * 64, 70 + std::sin(a) * 64, 5);
            setColor(cr, i % 2 ? hex(0xff8ab0) : hex(0xffe040));
            cairo_fill(cr);
        }
        return;
    }
    for (int s = 0; s < 2; ++s) {
        // The leaves cover 24 to 74 and 76 to 126, a gap of 2 in the middle and between the posts,
        // which end at 24 and start at 128.
        const double x = s ? 76 : 24;
        roundRect(cr, x, 34, 50, 66, 4);
        glossy(cr, hex(0xc8904a), x, 34, 50, 66, 2.5);
        for (int k = 1; k < 4; ++k) {
            cairo_move_to(cr, x + k * 12.5, 36);
            cairo_line_to(cr, x + k * 12.5, 98);
        }
        strokeWith(cr, hex(0x8a5a2a), 1.5);
        cairo_new_path(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 75, 62, 8, kPi, 2 * kPi);
    strokeWith(cr, hex(0x5a5a60), 4);
    cairo_new_path(cr);
    roundRect(cr, 64, 62, 22, 18, 4);
    glossy(cr, hex(0xe8b830), 64, 62, 22, 18, 2);
    roundRect(cr, 42, 84, 66, 24, 8);
    glossy(cr, hex(0xfff0c8), 42, 84, 66, 24, 2);
    // The price is part of the picture, so another number means making the picture again.
    text(cr, "20", 66, 96, 16, hex(0x2a6ab8), {1, 1, 1}, 0);
    paintDiamond(cr, 90, 96, 8);
}

void door(cairo_t* cr, bool left) {
    // A door leaf swung open, seen edge-on.
    const double x0 = left ? 8 : 36, x1 = left ? 36 : 8;
    // The edge at x0 is 78 tall and the one at x1 only 64, which makes the leaf look turned away.
    // Swapping x0 and x1 mirrors it for the other side.
    const double pts[] = {x0, 6, x1, 14, x1, 78, x0, 84};
    polygon(cr, pts, 4);
    glossy(cr, hex(0xc8904a), 8, 6, 28, 78, 2.5);
}

// ---- number atlases -----------------------------------------------------------

struct AtlasStyle {
    RGB fill, outline;
    // Also taken off the cell's width, once for each side, when atlas works out how wide a glyph
    // may be.
    double outlineWidth;
};

void atlas(cairo_t* cr, const AtlasSpec& a, const AtlasStyle& st) {
    for (char ch = a.first; ch <= a.last; ++ch) {
        // Characters outside the inked set leave their cell empty, but the cell stays. A glyph's
        // place thus depends only on its code: with '0' first, '7' is always in cell 7.
        if (a.inked.find(ch) == std::string::npos) continue;
        const int cell = ch - a.first;
        const double cx = cell * a.itemWidth + a.itemWidth / 2.0, cy = a.itemHeight / 2.0;
        const std::string s(1, ch);
        const double size = a.itemHeight * 0.92;
        const double tw = textWidth(cr, s, size);
        // Room inside the rim divided by the glyph's width. For a cell 20 wide, a rim of 2.5 and a
        // glyph 18 wide it is 14.5 / 18, about 0.81. The floor of 1 avoids dividing by zero for a
        // glyph without width.
        const double fit = (a.itemWidth - 2 * st.outlineWidth - 0.5) / std::max(1.0, tw);
        cairo_save(cr);
        // The clip keeps a rim from spilling into the next number's cell. Save and restore undo
        // clip, shift and scale, so each cell starts afresh.
        cairo_rectangle(cr, cell * a.itemWidth, 0, a.itemWidth, a.itemHeight);
        cairo_clip(cr);
        cairo_translate(cr, cx, cy);
        // Only squeezes wide glyphs sideways; narrow ones aren't stretched, and the height stays
        // the same for all.
        cairo_scale(cr, std::min(1.0, fit), 1.0);
        text(cr, s, 0, 0, size, st.fill, st.outline, st.outlineWidth);
        cairo_restore(cr);
    }
}

}  // namespace

// Gives the book a name, a size and a drawing function for each picture. The functions capture
// loop values by copy, so they stay valid however late the book calls them.
void addSceneArt(ArtBook& book) {
    const char* seasons[4] = {"spring.png", "summer.png", "autumn.png", "winter.png"};
    for (int i = 0; i < 4; ++i) {
        book.add(seasons[i], 720, 1280, [i](cairo_t* cr) {
            landscape(cr, 720, 1280, kSeasons[i], 100 + i);
            cairo_rectangle(cr, 0, 0, 720, 1280);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.12);  // keep it soft behind the board
            cairo_fill(cr);
        });
    }
    book.add("mapStart.png", kMapStartWidth, kMapStartHeight, [](cairo_t* cr) {
        say(cr, "map.start", kMapStartWidth / 2.0, kMapStartHeight / 2.0, 26, kMapStartWidth - 12, {1, 1, 1},
            hex(0x3a6a20), 3);
    });
    book.add("LoadingBg.png", 720, 1280, [](cairo_t* cr) {
        landscape(cr, 720, 1280, kSeasons[0], 7);
        // Title on a wooden sign with the five pieces hopping round it.
        roundRect(cr, 90, 300, 540, 200, 40);
        // The sign's single path serves the shadow, the fill and the rim in turn, so nothing may
        // clear it before the stroke.
        shadow(cr, 0, 8, 0.35);
        fillVertical(cr, hex(0xd89a58), hex(0x9a6030), 300, 500);
        strokeWith(cr, hex(0x5a3418), 5);
        cairo_new_path(cr);
        text(cr, "Meadow", 360, 390, 110, hex(0xffe060), hex(0x6a3a10), 7);
        say(cr, "title.tagline", 360, 468, 26, 500, {1, 1, 1}, hex(0x6a3a10), 3);
        for (int k = 0; k < 5; ++k) {
            // The centres run from 150 to 570, which is even about the middle at 360; every second
            // piece is lifted by 10.
            PieceLook l;
            l.lift = (k % 2) * 10;
            paintPiece(cr, k, 150 + k * 105, 600, 40, l);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 200 + i * 160, 300);
            cairo_line_to(cr, 200 + i * 160, 250);
        }
        cairo_new_path(cr);
    });
    book.add("loading.png", 112, 112, [](cairo_t* cr) {
        for (int i = 0; i < 12; ++i) {
            // Twelve dots 30 degrees apart, running clockwise from a faint 0.25 to full strength
            // at the last one.
            const double a = i * kPi / 6;
            circle(cr, 56 + std::cos(a) * 40, 56 + std::sin(a) * 40, 9);
            setColor(cr, mix(hex(0x5aba3a), hex(0xffe040), i / 11.0), 0.25 + 0.75 * i / 11.0);
            cairo_fill(cr);
        }
        paintStar(cr, 56, 56, 20, true);
    });
    for (int k = 0; k < kMapSlices; ++k) {
        char n[32];
        std::snprintf(n, sizeof n, "1024_%d.png", k);
        book.add(n, kMapSliceWidth, kMapSliceHeight, [k](cairo_t* cr) { paintMapSlice(cr, k); });
    }
    book.add("mapLevelLocked.png", 92, 92, [](cairo_t* cr) { levelButton(cr, false, false); });
    book.add("mapLevelOpen.png", 92, 92, [](cairo_t* cr) { levelButton(cr, true, false); });
    book.add("mapLevelOpenDown.png", 92, 92, [](cairo_t* cr) { levelButton(cr, true, true); });
    book.add("mapLevelBar.png", 76, 16, [](cairo_t* cr) {
        roundRect(cr, 1, 2, 74, 12, 6);
        fillVertical(cr, hex(0xfff07a), hex(0xf0a020), 2, 14);
        strokeWith(cr, hex(0xa86a10), 1.5);
        cairo_new_path(cr);
    });
    book.add("mapLevelNext.png", 64, 64, [](cairo_t* cr) {
        // Seven x, y pairs trace an arrow pointing down to its tip at 32, 60. The count passed to
        // polygon must match them.
        const double a[] = {20, 4, 44, 4, 44, 30, 56, 30, 32, 60, 8, 30, 20, 30};
        polygon(cr, a, 7);
        shadow(cr, 0, 3, 0.3);
        glossy(cr, hex(0xf05a3a), 8, 4, 48, 56, 3);
    });
    // The badge of a hard level, in the top right corner of its button.
    book.add("mapLevelHard.png", 40, 40, [](cairo_t* cr) {
        circle(cr, 20, 21, 17);
        shadow(cr, 0, 2, 0.35);
        glossy(cr, hex(0x7a2a8a), 3, 4, 34, 34, 2.5);
        paintFlame(cr, 20, 21, 24);
    });
    book.add("mapGate.png", 150, 110, [](cairo_t* cr) { gate(cr, false); });
    book.add("mapGateLocked.png", 150, 110, [](cairo_t* cr) { gate(cr, true); });
    book.add("mapGateDoorLeft.png", 44, 84, [](cairo_t* cr) { door(cr, true); });
    book.add("mapGateDoorRight.png", 44, 84, [](cairo_t* cr) { door(cr, false); });
    book.add("mapGateBloom.png", 150, 60, [](cairo_t* cr) {
        Rng rng(5);
        for (int i = 0; i < 6; ++i) bush(cr, 12 + i * 25, 56, 22, hex(0x5ab83a), false);
        flowers(cr, 40, 26, 18, rng, hex(0xff8ab0));
        flowers(cr, 110, 26, 18, rng, hex(0xffe040));
    });

    // Board tiles: light and dark cells, editor pictures of the map objects, more cells.
    book.add("boardTiles.png", 576, 144, [](cairo_t* cr) {
        // Eight tiles to a row, so id 10 is column 2 of the second row, at 144, 72. The id is the
        // tile's place in the picture: append or replace tiles, but don't insert, or the later
        // ones move.
        auto cellAt = [&](int id, const RGB& c) {
            const double x = (id % 8) * 72.0, y = (id / 8) * 72.0;
            cairo_rectangle(cr, x, y, 72, 72);
            fillVertical(cr, lighter(c, 0.12), c, y, y + 72);
            cairo_new_path(cr);
            cairo_rectangle(cr, x + 1, y + 1, 70, 70);
            strokeWith(cr, darker(c, 0.12), 2, 0.6);
            cairo_new_path(cr);
        };
        const RGB light = hex(0xeef8dc), dark = hex(0xd6ecbc);
        cellAt(0, light);
        cellAt(1, dark);
        for (int k = 0; k < 5; ++k) {
            cellAt(2 + k, light);
            PieceLook l;
            l.shadow = false;
            paintPiece(cr, k, (2 + k) * 72.0 + 36, 37, 24, l);
            circle(cr, (2 + k) * 72.0 + 60, 12, 6);  // pin: a fixed piece
            glossy(cr, hex(0xe84040), (2 + k) * 72.0 + 54, 6, 12, 12, 1.5);
        }
        cellAt(7, light);
        paintIce(cr, 7 * 72.0, 0, 72);
        cellAt(8, light);
        paintLawn(cr, 0, 72, 72);
        cellAt(9, light);
        paintBog(cr, 72, 72, 72);
        cellAt(10, light);
        // The paint calls take places in the whole picture, not ids. They must be worked out to
        // match the cellAt before them: here column 2, row 1.
        paintMouse(cr, 2 * 72.0 + 38, 72 + 38, 64, 0, 0);
        cellAt(11, light);
        paintFlowerIcon(cr, 3 * 72.0 + 36, 72 + 36, 72);
        cellAt(12, light);
        paintQuicksand(cr, 4 * 72.0, 72, 72);
        // 13: edge cell with a grass border, 14: cell with little flowers, 15: stone cell.
        cellAt(13, hex(0xe4f4cc));
        // The border stays inside its own tile: the editor draws the neighbours from the same picture.
        cairo_rectangle(cr, 5 * 72.0 + 1.5, 72 + 1.5, 69, 69);
        strokeWith(cr, hex(0x6ab83e), 3);
        cairo_new_path(cr);
        cellAt(14, light);
        {
            Rng r(9);
            flowers(cr, 6 * 72.0 + 36, 72 + 36, 22, r, hex(0xffb0d0));
        }
        cellAt(15, hex(0xd8d4c8));
        for (int i = 0; i < 4; ++i) {
            // Two by two stones of 30 with joints of 4: 4 + 30 + 4 + 30 + 4 fills the 72 exactly.
            roundRect(cr, 7 * 72.0 + 4 + (i % 2) * 34, 72 + 4 + (i / 2) * 34, 30, 30, 6);
            setColor(cr, hex(0xc4beb0));
            cairo_fill_preserve(cr);
            strokeWith(cr, hex(0xa09888), 1.5);
            cairo_new_path(cr);
        }
    });

    // Number atlases.
    // Light digits read on any picture by a dark, wide rim.
    const AtlasStyle white{{1, 1, 1}, hex(0x1e140a), 2.5};
    for (const AtlasSpec& a : atlasInventory()) {
        // Styles are picked by exact file name; a name not listed below keeps the white one, so
        // renaming an atlas in the inventory also needs a change here.
        AtlasStyle st = white;
        if (a.name == "moves.png") st = {{1, 1, 1}, hex(0x1a4a8a), 3.0};
        else if (a.name == "levelNum.png") st = {hex(0xffe060), hex(0x6a3a10), 3.0};
        else if (a.name == "MyScore.png") st = {hex(0xffb040), hex(0x6a3a10), 2.5};
        else if (a.name == "percent.png" || a.name == "percent1.png") st = {hex(0xffd040), hex(0x8a4a10), 4.0};
        else if (a.name == "countDown.png") st = {{1, 1, 1}, hex(0x8a1a2a), 2.0};
        else if (a.name == "MySpNumLable.png") st = {{1, 1, 1}, hex(0x3a1004), 2.0};
        else if (a.name == "MySpNum.png") st = {{1, 1, 1}, hex(0x0c2404), 2.5};
        // Both ends count, hence the 1: '0' to '9' makes ten cells. atlas places glyphs by the
        // same rule, so width and cells agree.
        const int cells = a.last - a.first + 1;
        // Copies the spec and the style, because st lasts for only one turn of the loop.
        book.add(a.name, cells * a.itemWidth, a.itemHeight, [a, st](cairo_t* cr) { atlas(cr, a, st); });
    }
}

}  // namespace assetgen
