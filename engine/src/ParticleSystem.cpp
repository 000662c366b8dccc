/*
 * Runs a particle effect from its definition, from emission to drawing. Each update first emits
 * new particles at the defined rate, then ages and moves them all; drawing turns the living ones
 * into a single batch of triangles. The random choices are made at emission, where start and end
 * values become rates per second, so later steps need only the elapsed time. Once emission has
 * stopped and the last particle has died, the effect can remove itself from its parent.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;
float toRad(float deg) { return deg * kPi / 180.f; }
// Particles have their own random stream so that effects never shift the game's draws.
uint64_t g_systemCounter = 0;
}  // namespace

// Only a definition that fails to load gives null. Without a texture the system is still created
// and simulated, but draw queues nothing.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleDef def;
    if (!particledef::load(plistFile, def)) return nullptr;  // the reader logged why
    if (!def.textureFileName.empty()) {
        // The spark may live in the sheet the scene draws from: then it shares its texture.
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->pictureFrame(def.textureFileName)) {
            ParticleSystem* p = createWithDef(def, f->getTexture());
            p->setTextureRect(f->getRect());
            return p;
        }
    }
    Texture2D* tex = nullptr;
    if (!def.textureFileName.empty()) tex = TextureCache::getInstance()->addImage(def.textureFileName);
    return createWithDef(def, tex);
}

ParticleSystem* ParticleSystem::createWithDef(const ParticleDef& def, Texture2D* texture) {
    auto* p = new ParticleSystem();
    p->m_def = def;
    p->m_texture = texture;
    p->m_anchorPoint = Vec2(0.5f, 0.5f);
    // The counter is raised before use, so the first seed is not zero, a state xorshift could
    // never leave. Systems get different seeds, and the same order of creation repeats the same
    // sequences.
    p->m_rng = 0x9E3779B97F4A7C15ull * ++g_systemCounter;
    // A negative maximum would turn into a huge size_t, hence the lower bound of zero.
    p->m_particles.reserve(static_cast<size_t>(std::max(0, def.maxParticles)));
    p->autorelease();
    return p;
}

// A mode set explicitly wins. The destination factor is tested before the source, so a definition
// with one for both is additive.
BlendMode ParticleSystem::getBlendMode() const {
    if (m_blendSet) return m_blend;
    if (m_def.blendFuncDestination == ParticleDef::kBlendOne) return BlendMode::Additive;
    if (m_def.blendFuncSource == ParticleDef::kBlendOne) return BlendMode::Premultiplied;
    return BlendMode::Alpha;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

float ParticleSystem::random11() {
    // xorshift64*: small, fast and good enough for sparks.
    m_rng ^= m_rng >> 12;
    m_rng ^= m_rng << 25;
    m_rng ^= m_rng >> 27;
    const uint64_t r = m_rng * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly. Dividing by 2^24 gives 0 up to but not including 1,
    // which is then stretched to -1 up to but not including 1; a middle value of 2^23 gives 0.
    return static_cast<float>((r >> 40) / static_cast<double>(1ull << 24)) * 2.f - 1.f;
}

// Ends emission only; living particles carry on until their time runs out.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_emitCounter = 0;
}

// The random stream is not reseeded, so a restarted effect continues it rather than replaying the
// same particles.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Each random11 call advances the system's stream, so adding, dropping or moving one changes the
// particles that follow.
void ParticleSystem::emitOne() {
    const ParticleDef& d = m_def;
    Particle p;
    p.timeToLive = std::max(0.f, d.particleLifespan + d.particleLifespanVariance * random11());
    p.pos = Vec2(d.sourcePosition.x + d.sourcePositionVariance.x * random11(),
                 d.sourcePosition.y + d.sourcePositionVariance.y * random11());
    p.start = d.sourcePosition;
    auto channel = [&](float v, float var) { return std::clamp(v + var * random11(), 0.f, 1.f); };
    const Color4F start(channel(d.startColor.r, d.startColorVariance.r), channel(d.startColor.g, d.startColorVariance.g),
                        channel(d.startColor.b, d.startColorVariance.b), channel(d.startColor.a, d.startColorVariance.a));
    const Color4F end(channel(d.finishColor.r, d.finishColorVariance.r), channel(d.finishColor.g, d.finishColorVariance.g),
                      channel(d.finishColor.b, d.finishColorVariance.b), channel(d.finishColor.a, d.finishColorVariance.a));
    p.color = start;
    // A lifetime of zero would divide by zero in the rates below. The stand-by value of 1 serves
    // only those divisions; timeToLive stays zero and the next ageing step removes the particle.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.f;
    // Alpha going from 1 to 0 over 2 seconds gives -0.5 per second.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);
    const float startSize = std::max(0.f, d.startParticleSize + d.startParticleSizeVariance * random11());
    const float endSize = std::max(0.f, d.finishParticleSize + d.finishParticleSizeVariance * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;
    const float startRot = d.rotationStart + d.rotationStartVariance * random11();
    const float endRot = d.rotationEnd + d.rotationEndVariance * random11();
    p.rotation = startRot;
    p.deltaRotation = (endRot - startRot) / life;

    const float angle = toRad(d.angle + d.angleVariance * random11());
    if (d.emitterType == ParticleDef::EmitterType::Gravity) {
        const float speed = d.speed + d.speedVariance * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * random11();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * random11();
    } else {
        // The particle starts at the maximum radius and reaches the minimum one as its life ends.
        const float startRadius = d.maxRadius + d.maxRadiusVariance * random11();
        const float endRadius = d.minRadius + d.minRadiusVariance * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Despite the field's name the value is stored in radians, as update adds it straight to
        // the angle.
        p.degreesPerSecond = toRad(d.rotatePerSecond + d.rotatePerSecondVariance * random11());
    }
    m_particles.push_back(p);
}

// Emission comes before the movement loop, so new particles also move by the full dt in the frame
// they appear.
void ParticleSystem::update(float dt) {
    const ParticleDef& d = m_def;
    if (m_active) {
        const float rate = d.emissionRate();
        if (rate > 0) {
            // The counter carries fractions between frames: at 50 per second and 60 frames a
            // second it gains about 0.83, so the first frame emits nothing and the second emits
            // one, keeping about 0.67.
            m_emitCounter += rate * dt;
            while (m_emitCounter >= 1.0 && static_cast<int>(m_particles.size()) < d.maxParticles) {
                emitOne();
                m_emitCounter -= 1.0;
            }
            // While the system is full the backlog is held to one particle, otherwise freed slots
            // would be filled in a burst.
            if (static_cast<int>(m_particles.size()) >= d.maxParticles) m_emitCounter = std::min(m_emitCounter, 1.0);
        }
        m_elapsed += dt;
        // A negative duration emits without end. The small tolerance absorbs rounding in the
        // summed frame times.
        if (d.duration >= 0 && m_elapsed + 1e-6 >= d.duration) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest. The index stays put
            // because the moved particle has not been stepped yet.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (d.emitterType == ParticleDef::EmitterType::Gravity) {
            Vec2 offset = p.pos - p.start;
            const float len = offset.length();
            // A particle exactly at its start has no outward direction, so both directional
            // accelerations are zero there and only gravity acts.
            const Vec2 radial = len > 1e-6f ? offset / len : Vec2();
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + d.gravity;
            // Velocity changes before position, so the new speed already counts in this step.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs put angle 0 to the left of the centre: radius 100 gives an offset of
            // (-100, 0).
            p.pos = p.start + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Must stay the last step: the parent may hold the final reference, so no member should be
    // touched after the removal.
    if (!m_active && m_particles.empty() && m_autoRemove && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (!m_texture || m_particles.empty()) return;
    const BlendMode blend = getBlendMode();
    std::vector<Vertex> verts;
    verts.reserve(m_particles.size() * 6);
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    // The whole texture is used unless a rectangle was set, as for a picture inside a sheet.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (m_hasTextureRect) {
        const float tw = static_cast<float>(m_texture->getPixelsWide()),
                    th = static_cast<float>(m_texture->getPixelsHigh());
        u0 = m_textureRect.minX() / tw, u1 = m_textureRect.maxX() / tw;
        v0 = m_textureRect.minY() / th, v1 = m_textureRect.maxY() / th;
    }
    for (const Particle& p : m_particles) {
        const float h = p.size * 0.5f;
        // The negation makes positive rotation clockwise with y upwards: at 90 degrees the right
        // edge points down.
        const float rad = -toRad(p.rotation);
        const float c = std::cos(rad), s = std::sin(rad);
        auto corner = [&](float x, float y) {
            return ctx.world.apply(p.pos + Vec2(x * c - y * s, x * s + y * c));
        };
        Color4B col(byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a * ctx.opacity));
        const Vertex q[4] = {{corner(-h, -h), {u0, v1}, col},
                             {corner(h, -h), {u1, v1}, col},
                             {corner(-h, h), {u0, v0}, col},
                             {corner(h, h), {u1, v0}, col}};
        // Both triangles share the diagonal from q[1] to q[2] and list their corners in the same
        // turning direction.
        const Vertex tri[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
        verts.insert(verts.end(), tri, tri + 6);
    }
    queue.addTriangles(m_texture.get(), blend, verts.data(), verts.size());
}

}  // namespace engine
