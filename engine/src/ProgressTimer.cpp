/*
 * Draws part of a sprite, cut out either as a rectangle or as a clock-like sweep around a
 * midpoint. visibleTriangles works out the shown shape in a unit square, independent of the
 * sprite's size. draw then maps each point onto the sprite's quad, positions and texture
 * coordinates alike, so the picture is cut off rather than squeezed.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;

// Where the ray from m in direction d leaves the unit square.
Vec2 exitPoint(const Vec2& m, const Vec2& d) {
    float t = 1e9f;
    // Only the sides that d heads towards count, and the nearest one wins. The thresholds skip
    // sides nearly parallel to d, which would divide by almost zero. From (0.5, 0.5) going (0, 1),
    // t is 0.5 and the exit is (0.5, 1).
    if (d.x > 1e-7f) t = std::min(t, (1.f - m.x) / d.x);
    if (d.x < -1e-7f) t = std::min(t, -m.x / d.x);
    if (d.y > 1e-7f) t = std::min(t, (1.f - m.y) / d.y);
    if (d.y < -1e-7f) t = std::min(t, -m.y / d.y);
    return m + d * t;
}

// Clockwise angle from straight up, 0..360.
float clockAngle(const Vec2& m, const Vec2& p) {
    // Passing x before y to atan2 puts zero at straight up. From the centre, corner (1, 1) gives
    // 45, while (0, 1) gives -45 and wraps to 315.
    float a = std::atan2(p.x - m.x, p.y - m.y) * 180.f / kPi;
    if (a < 0) a += 360.f;
    return a;
}
}  // namespace

ProgressTimer::ProgressTimer() { m_anchorPoint = Vec2(0.5f, 0.5f); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

void ProgressTimer::setSprite(Sprite* s) {
    m_sprite = s;
    setContentSize(s ? s->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { m_percentage = std::clamp(p, 0.f, 100.f); }

std::vector<Vec2> ProgressTimer::visibleTriangles() const {
    std::vector<Vec2> tri;
    const float alpha = m_percentage / 100.f;
    if (alpha <= 0) return tri;
    if (m_type == Type::Bar) {
        // A change rate of 1 makes that axis follow alpha, and 0 keeps it at full length. With
        // rate 1, alpha 0.25 and midpoint 0.5, fx is 0.25 and x0 is 0.375, so the bar spans 0.375
        // to 0.625.
        const float fx = 1.f - m_barChangeRate.x * (1.f - alpha);
        const float fy = 1.f - m_barChangeRate.y * (1.f - alpha);
        const float x0 = m_midpoint.x * (1.f - fx), y0 = m_midpoint.y * (1.f - fy);
        const Vec2 a(x0, y0), b(x0 + fx, y0), c(x0, y0 + fy), d(x0 + fx, y0 + fy);
        tri = {a, b, c, c, b, d};
        return tri;
    }
    // exitPoint needs a start inside the square; from outside, a side could lie behind the ray and
    // make t negative.
    const Vec2 m(std::clamp(m_midpoint.x, 0.f, 1.f), std::clamp(m_midpoint.y, 0.f, 1.f));
    const float sweep = 360.f * alpha;
    auto pointAt = [&](float clockwiseDeg) {
        const float deg = m_reverse ? -clockwiseDeg : clockwiseDeg;
        const float rad = deg * kPi / 180.f;
        return exitPoint(m, Vec2(std::sin(rad), std::cos(rad)));
    };
    // Boundary points in sweep order: the start, the corners passed, the end.
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& c : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        float a = clockAngle(m, c);
        // Mirrored angles let a reversed sweep use the same filter and sort. A corner at 0 is
        // dropped below because pointAt(0) already supplies that point.
        if (m_reverse) a = a == 0 ? 0 : 360.f - a;
        if (a > 0 && a < sweep) corners.emplace_back(a, c);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Vec2> rim;
    rim.push_back(pointAt(0));
    for (const auto& c : corners) rim.push_back(c.second);
    rim.push_back(pointAt(sweep));
    // A fan around m. At 50% from the centre, the rim is (0.5, 1), (1, 1), (1, 0), (0.5, 0),
    // giving three triangles; without the corners the shape would be cut straight across.
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        tri.push_back(m);
        tri.push_back(rim[i]);
        tri.push_back(rim[i + 1]);
    }
    return tri;
}

void ProgressTimer::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (!m_sprite || !m_sprite->getSpriteFrame() || !m_sprite->getTexture()) return;
    Vertex q[4];
    m_sprite->getQuad(q);
    // The quad's corners span the unit square; interpolate position and texture bilinearly.
    auto at = [&](const Vec2& u) {
        auto lerp = [](const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; };
        Vertex v;
        v.pos = lerp(lerp(q[0].pos, q[1].pos, u.x), lerp(q[2].pos, q[3].pos, u.x), u.y);
        v.uv = lerp(lerp(q[0].uv, q[1].uv, u.x), lerp(q[2].uv, q[3].uv, u.x), u.y);
        return v;
    };
    const Color3B& col = m_sprite->getColor();
    const Color4B c(col.r, col.g, col.b,
                    static_cast<uint8_t>(m_sprite->getOpacity() * (m_opacity / 255.f) * ctx.opacity + 0.5f));
    std::vector<Vertex> verts;
    for (const Vec2& u : visibleTriangles()) {
        Vertex v = at(u);
        v.pos = ctx.world.apply(v.pos);
        v.color = c;
        verts.push_back(v);
    }
    queue.addTriangles(m_sprite->getTexture(), m_sprite->getBlendMode(), verts.data(), verts.size());
}

}  // namespace engine
