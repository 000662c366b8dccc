#pragma once
// The art book: every picture the generator can draw, by file or frame name.
// Sheets and image files are lists of names; each name is drawn once from here.
#include <cairo.h>

#include <functional>
#include <map>
#include <string>

#include "Canvas.h"

namespace assetgen {

struct FrameArt {
    int width = 0;
    int height = 0;
    std::function<void(cairo_t*)> paint;  // draws into a width × height surface
};

class ArtBook {
public:
    void add(const std::string& name, int w, int h, std::function<void(cairo_t*)> paint);
    const FrameArt* find(const std::string& name) const;
    const std::map<std::string, FrameArt>& all() const { return m_art; }

private:
    std::map<std::string, FrameArt> m_art;
};

// One painter per family of art; main() calls them all.
void addPieceArt(ArtBook& book);     // pieces, rotten pieces, ice, landforms, creatures
void addInterfaceArt(ArtBook& book); // buttons, panels, dialogs, HUD, store, icons
void addEffectArt(ArtBook& book);    // effect animations and the particle texture
void addSceneArt(ArtBook& book);     // backgrounds, map slices, tiles, number atlases, map widgets

// Shared piece drawing (also used by icons, tiles and banners).
struct PieceLook {
    double sx = 1, sy = 1;   // scale about the piece's bottom
    double lift = 0;         // points up
    double rot = 0;          // radians, whole piece
    double bodyRot = 0;      // radians, body only (the face stays upright)
    double blink = 0;        // 0 open .. 1 shut
    double glow = 0;         // hint glow 0..1
    double lookX = 0;        // pupils, -1 .. 1
    double mouth = 0;        // 0 smile .. 1 open "o"
    bool rotten = false;
    bool shadow = true;
};
extern const RGB kPieceColors[5];
// Draws piece `kind` centred on (cx, cy) with body radius r.
void paintPiece(cairo_t* cr, int kind, double cx, double cy, double r, const PieceLook& look = PieceLook());
// The ice block over a cell of size s at (x, y).
void paintIce(cairo_t* cr, double x, double y, double s, double alpha = 1.0);
void paintLawn(cairo_t* cr, double x, double y, double s);
void paintBog(cairo_t* cr, double x, double y, double s);
void paintQuicksand(cairo_t* cr, double x, double y, double s, double phase = 0);
// The robber mouse facing left, centred on (cx, cy), `size` across.
void paintMouse(cairo_t* cr, double cx, double cy, double size, double walk, double twitch);
// The eat-man flower's leaves and a closed bud, for editor tiles.
void paintFlowerIcon(cairo_t* cr, double cx, double cy, double size);
// Small UI icons.
void paintCoin(cairo_t* cr, double cx, double cy, double r);
void paintDiamond(cairo_t* cr, double cx, double cy, double r);
void paintHeart(cairo_t* cr, double cx, double cy, double size);
void paintStar(cairo_t* cr, double cx, double cy, double r, bool filled);
// A flame, the mark of a hard level, centred on (cx, cy), `size` tall.
void paintFlame(cairo_t* cr, double cx, double cy, double size);

}  // namespace assetgen
