#include "engine/sdl/ClipRegion.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {

// Pieces smaller than this (square points) are slivers left by cuts: dropped.
constexpr float kMinArea = 1e-5f;

float cross(const Vec2& a, const Vec2& b, const Vec2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

const Vec2& posOf(const Vec2& v) { return v; }
const Vec2& posOf(const Vertex& v) { return v.pos; }
Vec2& posOf(Vec2& v) { return v; }
Vec2& posOf(Vertex& v) { return v.pos; }

Vec2 lerpOf(const Vec2& p, const Vec2& q, float t) { return p + (q - p) * t; }

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(std::clamp(a + (b - a) * t, 0.f, 255.f)));
}

Vertex lerpOf(const Vertex& p, const Vertex& q, float t) {
    Vertex v;
    v.pos = lerpOf(p.pos, q.pos, t);
    v.uv = lerpOf(p.uv, q.uv, t);
    v.color = Color4B(lerpByte(p.color.r, q.color.r, t), lerpByte(p.color.g, q.color.g, t),
                      lerpByte(p.color.b, q.color.b, t), lerpByte(p.color.a, q.color.a, t));
    return v;
}

bool lexLess(const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Where segment p-q crosses the line a-b. The segment is taken in one fixed
// order so that the polygons on both sides of a cut get the very same point.
template <class V>
V crossing(const V& p, const V& q, float cp, float cq, const Vec2& a, const Vec2& b) {
    const bool flip = lexLess(posOf(q), posOf(p));
    const V& s = flip ? q : p;
    const V& e = flip ? p : q;
    const float cs = flip ? cq : cp, ce = flip ? cp : cq;
    const float t = std::clamp(cs / (cs - ce), 0.f, 1.f);
    V r = lerpOf(s, e, t);
    if (a.x == b.x) posOf(r).x = a.x;
    if (a.y == b.y) posOf(r).y = a.y;
    return r;
}

// The part of `in` left of a→b (keepLeft) or right of it, into `out`.
template <class V>
void clipHalf(const std::vector<V>& in, Vec2 a, Vec2 b, bool keepLeft, std::vector<V>& out,
              std::vector<float>& sides) {
    // One line, one computation: neighbouring pieces walk their shared edge in
    // opposite directions, and must still cut at bit-identical points.
    if (lexLess(b, a)) {
        std::swap(a, b);
        keepLeft = !keepLeft;
    }
    out.clear();
    const size_t n = in.size();
    sides.resize(n);
    for (size_t i = 0; i < n; ++i) sides[i] = cross(a, b, posOf(in[i]));
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const float ci = sides[i], cj = sides[j];
        const float si = keepLeft ? ci : -ci, sj = keepLeft ? cj : -cj;
        if (si >= 0) out.push_back(in[i]);
        if ((si > 0 && sj < 0) || (si < 0 && sj > 0)) out.push_back(crossing(in[i], in[j], ci, cj, a, b));
    }
}

float signedArea(const ClipRegion::Polygon& p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

Rect boundsOf(const ClipRegion::Polygon& p) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& v : p) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool insideConvex(const ClipRegion::Polygon& poly, const Vec2& p) {
    for (size_t i = 0; i < poly.size(); ++i)
        if (cross(poly[i], poly[(i + 1) % poly.size()], p) < 0) return false;
    return true;
}

// Stencil triangles as counter-clockwise polygons, degenerate ones dropped.
std::vector<ClipRegion::Polygon> stencilTriangles(const std::vector<Vec2>& tris) {
    std::vector<ClipRegion::Polygon> out;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        ClipRegion::Polygon t{tris[i], tris[i + 1], tris[i + 2]};
        const float area = signedArea(t);
        if (!std::isfinite(area) || std::fabs(area) < kMinArea) continue;
        if (area < 0) std::swap(t[1], t[2]);
        out.push_back(std::move(t));
    }
    return out;
}

// `a` minus convex `b`, as convex pieces: the part outside each edge in turn.
void subtract(const ClipRegion::Polygon& a, const ClipRegion::Polygon& b, std::vector<ClipRegion::Polygon>& out) {
    if (!overlaps(boundsOf(a), boundsOf(b))) {
        out.push_back(a);
        return;
    }
    ClipRegion::Polygon rest = a, inside, outside;
    std::vector<float> sides;
    for (size_t i = 0; i < b.size(); ++i) {
        const Vec2& p = b[i];
        const Vec2& q = b[(i + 1) % b.size()];
        clipHalf(rest, p, q, false, outside, sides);
        if (outside.size() >= 3 && signedArea(outside) > kMinArea) out.push_back(outside);
        clipHalf(rest, p, q, true, inside, sides);
        rest.swap(inside);
        if (rest.size() < 3 || signedArea(rest) <= kMinArea) return;
    }
    // What is left lies inside b and is cut away.
}

// One convex polygon from two that share an edge, when the union is convex.
bool mergeConvex(const ClipRegion::Polygon& a, const ClipRegion::Polygon& b, ClipRegion::Polygon& out) {
    const size_t na = a.size(), nb = b.size();
    for (size_t i = 0; i < na; ++i) {
        for (size_t j = 0; j < nb; ++j) {
            if (!(a[i] == b[(j + 1) % nb] && a[(i + 1) % na] == b[j])) continue;
            out.clear();
            for (size_t k = 0; k < na; ++k) out.push_back(a[(i + 1 + k) % na]);  // ends with a[i]
            for (size_t k = 2; k < nb; ++k) out.push_back(b[(j + k) % nb]);
            for (size_t k = 0; k < out.size(); ++k)
                if (cross(out[k], out[(k + 1) % out.size()], out[(k + 2) % out.size()]) < 0) return false;
            return true;
        }
    }
    return false;
}

// Pieces that were split only by the stencil's triangulation become one
// again, so that cuts follow the shape's outline alone.
void mergePieces(std::vector<ClipRegion::Polygon>& pieces) {
    if (pieces.size() > 256) return;  // not worth the quadratic search
    ClipRegion::Polygon merged;
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < pieces.size() && !again; ++i) {
            for (size_t j = i + 1; j < pieces.size() && !again; ++j) {
                if (mergeConvex(pieces[i], pieces[j], merged)) {
                    pieces[i] = merged;
                    pieces.erase(pieces.begin() + static_cast<long>(j));
                    again = true;
                }
            }
        }
    }
}

}  // namespace

void ClipRegion::add(Polygon poly) {
    Rect b = boundsOf(poly);
    m_pieces.push_back(Piece{std::move(poly), b});
}

ClipRegion ClipRegion::fromTriangles(const std::vector<Vec2>& triangles) {
    ClipRegion r;
    std::vector<Polygon> frags, next, shapes = stencilTriangles(triangles);
    mergePieces(shapes);
    for (Polygon& t : shapes) {
        // Only what earlier triangles do not cover yet, so that pieces never overlap.
        frags.assign(1, std::move(t));
        for (const Piece& p : r.m_pieces) {
            next.clear();
            for (const Polygon& f : frags) subtract(f, p.poly, next);
            frags.swap(next);
            if (frags.empty()) break;
        }
        for (Polygon& f : frags) {
            if (r.m_pieces.size() >= kMaxPieces) {
                log("clip: stencil of %zu points splits into more than %zu pieces; clipping it short",
                    triangles.size(), kMaxPieces);
                return r;
            }
            r.add(std::move(f));
        }
    }
    return r;
}

ClipRegion ClipRegion::complementOf(const std::vector<Vec2>& triangles, const Rect& bounds) {
    std::vector<Polygon> pieces, next;
    if (bounds.size.width > 0 && bounds.size.height > 0) {
        pieces.push_back({Vec2(bounds.minX(), bounds.minY()), Vec2(bounds.maxX(), bounds.minY()),
                          Vec2(bounds.maxX(), bounds.maxY()), Vec2(bounds.minX(), bounds.maxY())});
    }
    std::vector<Polygon> shapes = stencilTriangles(triangles);
    mergePieces(shapes);
    for (const Polygon& t : shapes) {
        next.clear();
        for (const Polygon& p : pieces) subtract(p, t, next);
        pieces.swap(next);
        if (pieces.size() > kMaxPieces) {
            log("clip: inverted stencil of %zu points splits into more than %zu pieces; clipping it short",
                triangles.size(), kMaxPieces);
            pieces.resize(kMaxPieces);
            break;
        }
    }
    ClipRegion r;
    for (Polygon& p : pieces) r.add(std::move(p));
    return r;
}

ClipRegion ClipRegion::intersect(const ClipRegion& other) const {
    ClipRegion r;
    Polygon cur, tmp;
    std::vector<float> sides;
    for (const Piece& a : m_pieces) {
        for (const Piece& b : other.m_pieces) {
            if (!overlaps(a.bounds, b.bounds)) continue;
            cur = a.poly;
            for (size_t i = 0; i < b.poly.size() && cur.size() >= 3; ++i) {
                clipHalf(cur, b.poly[i], b.poly[(i + 1) % b.poly.size()], true, tmp, sides);
                cur.swap(tmp);
            }
            if (cur.size() >= 3 && signedArea(cur) > kMinArea) {
                if (r.m_pieces.size() >= kMaxPieces) return r;
                r.add(cur);
            }
        }
    }
    return r;
}

float ClipRegion::area() const {
    float sum = 0;
    for (const Piece& p : m_pieces) sum += signedArea(p.poly);
    return sum;
}

bool ClipRegion::contains(const Vec2& p) const {
    for (const Piece& piece : m_pieces)
        if (piece.bounds.containsPoint(p) && insideConvex(piece.poly, p)) return true;
    return false;
}

namespace {

bool sameVertex(const Vertex& a, const Vertex& b) { return a.pos == b.pos && a.uv == b.uv && a.color == b.color; }

// Whether the four corners, in order, make a convex quadrilateral (either winding).
bool convexQuad(const Vertex* q[4]) {
    int pos = 0, neg = 0;
    for (int k = 0; k < 4; ++k) {
        const float c = cross(q[k]->pos, q[(k + 1) % 4]->pos, q[(k + 2) % 4]->pos);
        pos += c > 0;
        neg += c < 0;
    }
    return pos == 0 || neg == 0;
}

}  // namespace

void ClipRegion::clipTriangles(const Vertex* v, size_t count, std::vector<Vertex>& out) const {
    std::vector<Vertex> poly, tmp;
    std::vector<float> sides;
    for (size_t i = 0; i + 2 < count;) {
        // A quad as the queue writes it (a, b, c, c, b, d) is cut as one
        // polygon: a cut rectangle stays a rectangle, which SDL fills fast.
        const Vertex* corners[4] = {v + i, v + i + 1, nullptr, v + i + 2};
        size_t n = 3;
        if (i + 5 < count && sameVertex(v[i + 3], v[i + 2]) && sameVertex(v[i + 4], v[i + 1])) {
            corners[2] = v + i + 5;
            if (convexQuad(corners)) n = 6;
        }
        poly.clear();
        if (n == 6) {
            for (const Vertex* c : corners) poly.push_back(*c);
        } else {
            poly.assign(v + i, v + i + 3);
        }
        float x0 = poly[0].pos.x, x1 = x0, y0 = poly[0].pos.y, y1 = y0;
        for (const Vertex& p : poly) {
            x0 = std::min(x0, p.pos.x);
            x1 = std::max(x1, p.pos.x);
            y0 = std::min(y0, p.pos.y);
            y1 = std::max(y1, p.pos.y);
        }
        const Rect tb(x0, y0, x1 - x0, y1 - y0);
        const std::vector<Vertex> subject = poly;
        for (const Piece& piece : m_pieces) {
            if (!overlaps(tb, piece.bounds)) continue;
            bool inside = true;
            for (const Vertex& p : subject) inside = inside && insideConvex(piece.poly, p.pos);
            if (inside) {
                // Wholly inside one piece, so outside all the others.
                out.insert(out.end(), v + i, v + i + n);
                break;
            }
            poly = subject;
            for (size_t e = 0; e < piece.poly.size() && poly.size() >= 3; ++e) {
                clipHalf(poly, piece.poly[e], piece.poly[(e + 1) % piece.poly.size()], true, tmp, sides);
                poly.swap(tmp);
            }
            if (poly.size() == 4) {
                // In the queue's own quad order, which SDL recognises as a rectangle when it is one.
                const Vertex quad[6] = {poly[0], poly[1], poly[3], poly[3], poly[1], poly[2]};
                out.insert(out.end(), quad, quad + 6);
                continue;
            }
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                out.push_back(poly[0]);
                out.push_back(poly[k]);
                out.push_back(poly[k + 1]);
            }
        }
        i += n;
    }
}

}  // namespace engine
