#pragma once
// Shows part of a sprite: a bar that grows from its midpoint, or a radial sweep
// clockwise from twelve o'clock around the midpoint. Percentage 0..100.
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    // The sprite is retained, not added as a child; null gives an empty timer.
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type t) { m_type = t; }
    Type getType() const { return m_type; }
    // Clamped to 0..100.
    void setPercentage(float p);
    float getPercentage() const { return m_percentage; }
    // Bar: where the bar grows from, 0..1 in the sprite; radial: the centre of the sweep.
    void setMidpoint(const Vec2& m) { m_midpoint = m; }
    const Vec2& getMidpoint() const { return m_midpoint; }
    // Bar only: (1, 0) grows in x only, (0, 1) in y only, (1, 1) in both.
    void setBarChangeRate(const Vec2& r) { m_barChangeRate = r; }
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }
    // Radial only: sweep counter-clockwise.
    void setReverseDirection(bool r) { m_reverse = r; }
    bool isReverseDirection() const { return m_reverse; }

    Sprite* getSprite() const { return m_sprite.get(); }
    void setSprite(Sprite* s);

    const char* kind() const override { return "progress"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

    // The shown area as triangles in the sprite's unit square (0..1, y up).
    std::vector<Vec2> visibleTriangles() const;

private:
    ProgressTimer();
    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Radial;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.f, 1.f};
    bool m_reverse = false;
};

}  // namespace engine
