#pragma once
// Filled shapes in the node's own space: polygons, rectangles, dots.
#include <vector>

#include "engine/Node.h"
#include "engine/RenderQueue.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // A convex or simple polygon (fan-triangulated from its first point; give
    // concave shapes as several convex ones).
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& fill);
    void drawDot(const Vec2& centre, float radius, const Color4F& fill);
    void clear() { m_triangles.clear(); m_colors.clear(); }

    // Every shape as triangles in node space (three points each).
    const std::vector<Vec2>& triangles() const { return m_triangles; }
    // Whether a node-space point lies in any shape.
    bool containsPoint(const Vec2& p) const;

    const char* kind() const override { return "drawnode"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

private:
    DrawNode() = default;
    std::vector<Vec2> m_triangles;
    std::vector<Color4B> m_colors;  // one per triangle
};

// Draws its children clipped to a stencil node's shapes (a DrawNode), or, when
// inverted, everywhere except inside them.
class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);
    void setStencil(Node* stencil) { m_stencil = stencil; }
    Node* getStencil() const { return m_stencil.get(); }
    void setInverted(bool on) { m_inverted = on; }
    bool isInverted() const { return m_inverted; }
    void setAlphaThreshold(float t) { m_alphaThreshold = t; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    // Whether a world point is drawn (inside the stencil, or outside when inverted).
    bool isPointVisible(const Vec2& worldPoint) const;

    const char* kind() const override { return "clipping"; }
    void visit(RenderQueue& queue, const DrawContext& parent) override;

private:
    ClippingNode() = default;
    std::vector<Vec2> stencilWorldTriangles(const AffineTransform& parentWorld) const;
    RefPtr<Node> m_stencil;
    bool m_inverted = false;
    float m_alphaThreshold = 1.f;
};

}  // namespace engine
