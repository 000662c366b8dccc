#pragma once
// Particle emitter definitions ("heng.plist" and friends) as plain data. The
// particle system node reads one of these; the asset generator writes them.
//
// The file is one flat dict. Keys are matched ignoring case, numbers may be
// <integer> or <real> (or a numeric <string>), an absent or empty number is 0.
// Every spawned value is value + variance × U(-1, 1).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Plist.h"
#include "engine/Types.h"

namespace engine {

struct ParticleDef {
    enum class EmitterType { Gravity = 0, Radial = 1 };

    // Values past these are clamped with a log line when read.
    static constexpr int kMaxParticles = 10000;
    static constexpr float kMaxMagnitude = 1.0e6f;  // any other number

    // GL blend factors as the files store them.
    static constexpr uint32_t kBlendZero = 0;
    static constexpr uint32_t kBlendOne = 1;
    static constexpr uint32_t kBlendSrcAlpha = 770;
    static constexpr uint32_t kBlendOneMinusSrcAlpha = 771;

    int maxParticles = 0;
    float duration = -1.f;  // seconds; -1 = emits for ever
    EmitterType emitterType = EmitterType::Gravity;

    float angle = 0.f, angleVariance = 0.f;                        // degrees
    float particleLifespan = 0.f, particleLifespanVariance = 0.f;  // seconds, never negative
    Vec2 sourcePosition;                                           // emitter-local points
    Vec2 sourcePositionVariance;

    // Gravity mode (px/s, px/s²).
    float speed = 0.f, speedVariance = 0.f;
    Vec2 gravity;
    float radialAcceleration = 0.f, radialAccelVariance = 0.f;
    float tangentialAcceleration = 0.f, tangentialAccelVariance = 0.f;

    // Radial mode (px, degrees per second).
    float maxRadius = 0.f, maxRadiusVariance = 0.f;
    float minRadius = 0.f, minRadiusVariance = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;

    // Size in px, rotation in degrees.
    float startParticleSize = 0.f, startParticleSizeVariance = 0.f;
    float finishParticleSize = 0.f, finishParticleSizeVariance = 0.f;
    float rotationStart = 0.f, rotationStartVariance = 0.f;
    float rotationEnd = 0.f, rotationEndVariance = 0.f;

    // Channels 0..1.
    Color4F startColor{0.f, 0.f, 0.f, 0.f}, startColorVariance{0.f, 0.f, 0.f, 0.f};
    Color4F finishColor{0.f, 0.f, 0.f, 0.f}, finishColorVariance{0.f, 0.f, 0.f, 0.f};

    uint32_t blendFuncSource = kBlendSrcAlpha;
    uint32_t blendFuncDestination = kBlendOneMinusSrcAlpha;
    std::string textureFileName;

    // Particles started per second: maxParticles ÷ lifespan (0 for a zero lifespan).
    float emissionRate() const {
        return particleLifespan > 0.f ? float(maxParticles) / particleLifespan : 0.f;
    }
    bool emitsForever() const { return duration < 0.f; }
};

namespace particledef {

// A root that is not a dict fails with one log line. Missing keys keep the
// defaults above; absurd values (maxParticles past kMaxParticles or negative,
// negative lifespans, non-finite or huge numbers, colour channels outside 0..1,
// an unknown emitter type or blend factor) are clamped or reset with one log
// line each, and the load still succeeds. Any negative duration means for ever.
bool fromPlist(const PlistValue& root, ParticleDef& out, const char* what = "particle file");
bool parse(const char* xml, size_t length, ParticleDef& out, const char* what = "particle file");
// Through the FileUtils search paths.
bool load(const std::string& name, ParticleDef& out);

// Every field under its usual key (integers for counts, types and blend
// factors, reals for the rest).
PlistValue toPlist(const ParticleDef& def);
bool write(const ParticleDef& def, std::string& out);
bool save(const ParticleDef& def, const std::string& path);

}  // namespace particledef
}  // namespace engine
