#pragma once
// A particle emitter read from a plist definition. It emits for its duration
// (or for ever), simulates its particles in its own space and, when asked,
// removes itself once it has stopped and its last particle has died.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/ParticleDef.h"
#include "engine/RenderQueue.h"
#include "engine/Texture2D.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // Null (and a log line) when the definition cannot be read. A missing
    // texture still gives a working (invisible) emitter.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDef(const ParticleDef& def, Texture2D* texture);

    const ParticleDef& getDef() const { return m_def; }
    // Seconds; -1 emits for ever.
    void setDuration(float d) { m_def.duration = d; }
    float getDuration() const { return m_def.duration; }
    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    // The whole texture, unless a rectangle of it is set (pixels, origin top left:
    // the spark's picture in a sheet).
    void setTexture(Texture2D* t) {
        m_texture = t;
        m_hasTextureRect = false;
    }
    Texture2D* getTexture() const { return m_texture.get(); }
    void setTextureRect(const Rect& r) {
        m_textureRect = r;
        m_hasTextureRect = true;
    }
    // The definition's blend factors decide unless a mode is set here.
    BlendMode getBlendMode() const;
    void setBlendMode(BlendMode mode) {
        m_blend = mode;
        m_blendSet = true;
    }

    void stopSystem();
    void resetSystem();
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    double getElapsed() const { return m_elapsed; }

    const char* kind() const override { return "particles"; }
    void onEnter() override;
    void update(float dt) override;
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

    struct Particle {
        Vec2 pos, start, dir;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        Color4F color, deltaColor;
        float timeToLive = 0;
    };
    const std::vector<Particle>& particles() const { return m_particles; }

private:
    ParticleSystem() = default;
    float random11();
    void emitOne();

    ParticleDef m_def;
    RefPtr<Texture2D> m_texture;
    Rect m_textureRect;
    bool m_hasTextureRect = false;
    std::vector<Particle> m_particles;
    double m_elapsed = 0;
    double m_emitCounter = 0;
    bool m_active = true;
    bool m_autoRemove = false;
    uint64_t m_rng = 0;
    BlendMode m_blend = BlendMode::Alpha;
    bool m_blendSet = false;
};

}  // namespace engine
