/*
 * Turns flat-coloured shapes into a list of triangles, which serves for drawing, for hit tests and
 * as a clipping outline. Shapes are stored in the node's own space and moved to world space when
 * drawn. The clipping node borrows the triangles of its stencil, wraps the drawing of its subtree
 * in a clip, and answers whether a world point would show through.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
Color4B toBytes(const Color4F& c) {
    // Clamping comes first so that the cast cannot wrap: 1.2 becomes 255, and 0.5 gives 127.5,
    // which rounds to 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}

float cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    // Twice the signed area of the triangle o, a, b. Its sign tells on which side of the line from
    // o to a the point b lies.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Mixed signs mean the point is outside. Testing for both signs makes either winding work, and
    // a zero, meaning a point on an edge, counts as inside.
    return !(neg && pos);
}
}  // namespace

DrawNode* DrawNode::create() { return initAndAutorelease(new DrawNode()); }

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill) {
    if (points.size() < 3) return;
    const Color4B c = toBytes(fill);
    // A fan around the first point: four points give triangles 0-1-2 and 0-2-3. This fills convex
    // outlines exactly. One colour is stored per triangle, so draw() finds it at index i / 3.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        m_triangles.push_back(points[0]);
        m_triangles.push_back(points[i]);
        m_triangles.push_back(points[i + 1]);
        m_colors.push_back(c);
    }
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& fill) {
    drawPolygon({o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)}, fill);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& fill) {
    std::vector<Vec2> pts;
    const int segments = 24;
    for (int i = 0; i < segments; ++i) {
        // Steps of 15 degrees put the corners on the circle, so the dot and its hit area are a
        // 24-sided polygon just inside the radius.
        const float a = 2.f * 3.14159265f * static_cast<float>(i) / segments;
        pts.push_back(centre + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    drawPolygon(pts, fill);
}

bool DrawNode::containsPoint(const Vec2& p) const {
    for (size_t i = 0; i + 2 < m_triangles.size(); i += 3)
        if (inTriangle(p, m_triangles[i], m_triangles[i + 1], m_triangles[i + 2])) return true;
    return false;
}

void DrawNode::draw(RenderQueue& queue, const DrawContext& ctx) {
    std::vector<Vertex> v;
    v.reserve(m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        Color4B c = m_colors[i / 3];
        c.a = static_cast<uint8_t>(c.a * (m_opacity / 255.f) * ctx.opacity + 0.5f);
        v.push_back(Vertex{ctx.world.apply(m_triangles[i]), {}, c});
    }
    queue.addTriangles(nullptr, BlendMode::Alpha, v.data(), v.size());
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->m_stencil = stencil;
    c->autorelease();
    return c;
}

std::vector<Vec2> ClippingNode::stencilWorldTriangles(const AffineTransform& world) const {
    std::vector<Vec2> out;
    auto* shape = dynamic_cast<DrawNode*>(m_stencil.get());
    if (!shape) return out;
    // The stencil sits in the clipping node's space like a child would.
    const AffineTransform t = world * shape->getNodeToParentTransform();
    for (const Vec2& p : shape->triangles()) out.push_back(t.apply(p));
    return out;
}

bool ClippingNode::isPointVisible(const Vec2& worldPoint) const {
    auto* shape = dynamic_cast<DrawNode*>(m_stencil.get());
    // Without a drawable stencil no point is inside, so points are visible only when the clip is
    // inverted.
    if (!shape) return m_inverted;
    const AffineTransform t = getNodeToWorldTransform() * shape->getNodeToParentTransform();
    const bool inside = shape->containsPoint(t.inverse().apply(worldPoint));
    return inside != m_inverted;
}

void ClippingNode::visit(RenderQueue& queue, const DrawContext& parent) {
    // Leaving before beginClip() keeps the begin and end calls paired.
    if (!m_visible) return;
    const AffineTransform world = parent.world * getNodeToParentTransform();
    queue.beginClip(stencilWorldTriangles(world), m_inverted);
    Node::visit(queue, parent);
    queue.endClip();
}

}  // namespace engine
