// The three particle effects of the board, all drawing the soft spark of
// "Desktop.png" with additive blending.
#include "Generate.h"
#include "Inventory.h"
#include "engine/Log.h"
#include "engine/ParticleDef.h"

namespace assetgen {

namespace {

// Settings shared by the effects below. The source factor is alpha and the destination factor is
// one, so a spark adds its colour scaled by its alpha and never darkens the board.
engine::ParticleDef base() {
    engine::ParticleDef d;
    d.textureFileName = kParticleTexture;
    d.blendFuncSource = engine::ParticleDef::kBlendSrcAlpha;
    d.blendFuncDestination = engine::ParticleDef::kBlendOne;  // additive
    d.emitterType = engine::ParticleDef::EmitterType::Gravity;
    return d;
}

// A streak of sparks along the row ("heng") or the column ("shu") of a cross clear.
engine::ParticleDef lineSparks(bool horizontal) {
    engine::ParticleDef d = base();
    d.maxParticles = 140;
    // Sparks born at the end live up to 0.55 + 0.2 s longer, so the row effect can stay visible
    // for about 1.75 s and the column effect for 1.55 s.
    d.duration = horizontal ? 1.0f : 0.8f;
    d.particleLifespan = 0.55f;
    d.particleLifespanVariance = 0.2f;
    d.angle = horizontal ? 0.f : 90.f;
    // A spread of 180 degrees either way covers the full circle, so the streak shape comes from
    // the source position spread, not from the angle.
    d.angleVariance = 180.f;
    d.speed = 60.f;
    d.speedVariance = 40.f;
    // The spread counts to both sides of the emitter: 330 by 10 is a strip 660 long and 20 thick.
    if (horizontal) d.sourcePositionVariance = engine::Vec2(330.f, 10.f);
    else d.sourcePositionVariance = engine::Vec2(10.f, 330.f);
    d.startParticleSize = 34.f;
    d.startParticleSizeVariance = 12.f;
    d.finishParticleSize = 6.f;
    d.rotationStart = 0.f;
    d.rotationEnd = 180.f;
    d.rotationEndVariance = 90.f;
    d.startColor = horizontal ? engine::Color4F(1.f, 0.85f, 0.35f, 1.f) : engine::Color4F(0.45f, 0.85f, 1.f, 1.f);
    d.startColorVariance = engine::Color4F(0.1f, 0.1f, 0.1f, 0.f);
    // Ending at zero alpha lets each spark fade out under the additive blend instead of vanishing
    // at full brightness.
    d.finishColor = engine::Color4F(1.f, 1.f, 1.f, 0.f);
    return d;
}

// A ring burst of rainbow stars for the same-kind clear. Drawn at twice its
// size, its middle is white already with this many; more only cost light
// nobody sees (several bursts at once are the busiest frames of a level).
engine::ParticleDef sameKindBurst() {
    engine::ParticleDef d = base();
    d.maxParticles = 140;
    d.duration = 1.0f;
    d.particleLifespan = 0.9f;
    d.particleLifespanVariance = 0.3f;
    d.angle = 90.f;
    d.angleVariance = 180.f;
    d.speed = 170.f;
    d.speedVariance = 60.f;
    d.gravity = engine::Vec2(0.f, -60.f);
    d.radialAcceleration = -40.f;
    d.tangentialAcceleration = 60.f;
    d.tangentialAccelVariance = 30.f;
    d.sourcePositionVariance = engine::Vec2(12.f, 12.f);
    d.startParticleSize = 30.f;
    d.startParticleSizeVariance = 10.f;
    d.finishParticleSize = 4.f;
    d.rotationEnd = 360.f;
    d.rotationEndVariance = 180.f;
    d.startColor = engine::Color4F(0.9f, 0.6f, 0.9f, 1.f);
    d.startColorVariance = engine::Color4F(0.1f, 0.4f, 0.1f, 0.f);
    d.finishColor = engine::Color4F(1.f, 0.95f, 0.5f, 0.f);
    d.finishColorVariance = engine::Color4F(0.f, 0.05f, 0.3f, 0.f);
    return d;
}

// The win's burst of golden sparks round the stars, falling away.
engine::ParticleDef winBurst() {
    engine::ParticleDef d = base();
    d.maxParticles = 160;
    // Emission is short against the lifespan of up to 1.3 s, so it reads as one burst and is over
    // after about 1.7 s.
    d.duration = 0.4f;
    d.particleLifespan = 1.0f;
    d.particleLifespanVariance = 0.3f;
    d.angle = 90.f;
    d.angleVariance = 180.f;
    d.speed = 260.f;
    d.speedVariance = 90.f;
    // A spark shot straight up at 260 loses 220 per second and turns after about 1.2 s, near the
    // end of its life.
    d.gravity = engine::Vec2(0.f, -220.f);
    d.sourcePositionVariance = engine::Vec2(120.f, 10.f);
    d.startParticleSize = 28.f;
    d.startParticleSizeVariance = 10.f;
    d.finishParticleSize = 4.f;
    d.rotationEnd = 360.f;
    d.rotationEndVariance = 180.f;
    d.startColor = engine::Color4F(1.f, 0.85f, 0.3f, 1.f);
    d.startColorVariance = engine::Color4F(0.f, 0.15f, 0.2f, 0.f);
    d.finishColor = engine::Color4F(1.f, 0.6f, 0.9f, 0.f);
    return d;
}

}  // namespace

bool writeParticles(const std::string& dir) {
    const std::pair<const char*, engine::ParticleDef> defs[] = {
        {"heng.plist", lineSparks(true)}, {"shu.plist", lineSparks(false)}, {"eliSameColorSp.plist", sameKindBurst()},
        {"winBurst.plist", winBurst()}};
    // Stops at the first file that cannot be saved; files saved before it stay in the directory.
    for (const auto& d : defs) {
        if (!engine::particledef::save(d.second, dir + "/" + d.first)) {
            engine::log("assetgen: cannot write %s", d.first);
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
