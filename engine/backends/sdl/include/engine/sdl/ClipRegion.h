#pragma once
// Clipping done on the geometry itself. SDL's renderers have no stencil buffer,
// and the software one cannot compose through a mask either, so a clipping
// node's stencil becomes a region (disjoint convex polygons, world
// coordinates) and every triangle drawn inside the clip is cut to it before it
// reaches SDL. This is exact for the polygon stencils the game uses, works the
// same on every SDL renderer, and costs nothing for content outside clips.
//
// Texture coordinates and colours are interpolated linearly along cut edges,
// so a cut sprite looks exactly like the uncut one with part of it hidden.
// Cuts along horizontal or vertical lines land exactly on the line, so the
// pieces on either side of such a cut meet without a gap or an overlap.
#include <cstddef>
#include <vector>

#include "engine/RenderQueue.h"
#include "engine/Types.h"

namespace engine {

class ClipRegion {
public:
    using Polygon = std::vector<Vec2>;  // convex, counter-clockwise
    // A stencil that would split into more pieces than this is cut short (one
    // log line): the region then misses some pieces but drawing stays bounded.
    static constexpr size_t kMaxPieces = 4096;

    ClipRegion() = default;

    // The union of `triangles` (three points each; a trailing partial triangle
    // and degenerate ones are ignored), in either winding.
    static ClipRegion fromTriangles(const std::vector<Vec2>& triangles);
    // `bounds` minus the union of `triangles`: what an inverted stencil lets through.
    static ClipRegion complementOf(const std::vector<Vec2>& triangles, const Rect& bounds);
    // Points in both regions (nested clips).
    ClipRegion intersect(const ClipRegion& other) const;

    bool empty() const { return m_pieces.empty(); }
    size_t pieceCount() const { return m_pieces.size(); }
    Polygon piece(size_t i) const { return m_pieces[i].poly; }
    float area() const;
    bool contains(const Vec2& p) const;

    // Appends to `out` the parts of `triangles` (count vertices, three each)
    // that lie inside the region, as triangles.
    void clipTriangles(const Vertex* triangles, size_t count, std::vector<Vertex>& out) const;

private:
    struct Piece {
        Polygon poly;
        Rect bounds;
    };
    void add(Polygon poly);
    std::vector<Piece> m_pieces;
};

}  // namespace engine
