/*
 * Turns a particle property list into a ParticleDef and back again. Most numeric fields go through
 * one table, kFloatFields, whose rows drive both Reader and toPlist, so a row added there is read
 * and written. Reading is lenient: a missing key keeps the ParticleDef default, and a bad or
 * out-of-range value is logged and replaced or clamped. Failure is reported for XML or a file that
 * plist refuses, or for a root that is not a dict, and the caller's object is then left at its
 * defaults.
 */
#include "engine/ParticleDef.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine {
namespace {

// Limits for a table row. Any is still held to plus or minus kMaxMagnitude; Unit is used for
// colour channels, kept in 0..1.
enum class Range { Any, NonNegative, Unit };

struct FloatField {
    const char* key;
    const char* alternative;  // another spelling some editors write, or nullptr
    // A plain function pointer returning a mutable reference, so the same accessor serves
    // assignment in Reader and fetching in toPlist.
    float& (*field)(ParticleDef&);
    Range range;
};

// The lambda captures nothing, which lets it convert to the function pointer in FloatField. expr
// may reach into a member, as in sourcePosition.x.
#define MEADOW_FIELD(expr) [](ParticleDef& d) -> float& { return d.expr; }

// Row order is also the order in which toPlist adds the keys. The alternative spelling is accepted
// on input, while output uses the first one.
const FloatField kFloatFields[] = {
    {"angle", nullptr, MEADOW_FIELD(angle), Range::Any},
    {"angleVariance", nullptr, MEADOW_FIELD(angleVariance), Range::Any},
    {"speed", nullptr, MEADOW_FIELD(speed), Range::Any},
    {"speedVariance", nullptr, MEADOW_FIELD(speedVariance), Range::Any},
    {"particleLifespan", nullptr, MEADOW_FIELD(particleLifespan), Range::NonNegative},
    {"particleLifespanVariance", nullptr, MEADOW_FIELD(particleLifespanVariance), Range::NonNegative},
    {"sourcePositionx", nullptr, MEADOW_FIELD(sourcePosition.x), Range::Any},
    {"sourcePositiony", nullptr, MEADOW_FIELD(sourcePosition.y), Range::Any},
    {"sourcePositionVariancex", nullptr, MEADOW_FIELD(sourcePositionVariance.x), Range::Any},
    {"sourcePositionVariancey", nullptr, MEADOW_FIELD(sourcePositionVariance.y), Range::Any},
    {"gravityx", nullptr, MEADOW_FIELD(gravity.x), Range::Any},
    {"gravityy", nullptr, MEADOW_FIELD(gravity.y), Range::Any},
    {"radialAcceleration", nullptr, MEADOW_FIELD(radialAcceleration), Range::Any},
    {"radialAccelVariance", "radialAccelerationVariance", MEADOW_FIELD(radialAccelVariance), Range::Any},
    {"tangentialAcceleration", nullptr, MEADOW_FIELD(tangentialAcceleration), Range::Any},
    {"tangentialAccelVariance", "tangentialAccelerationVariance", MEADOW_FIELD(tangentialAccelVariance), Range::Any},
    {"maxRadius", nullptr, MEADOW_FIELD(maxRadius), Range::Any},
    {"maxRadiusVariance", nullptr, MEADOW_FIELD(maxRadiusVariance), Range::Any},
    {"minRadius", nullptr, MEADOW_FIELD(minRadius), Range::Any},
    {"minRadiusVariance", nullptr, MEADOW_FIELD(minRadiusVariance), Range::Any},
    {"rotatePerSecond", nullptr, MEADOW_FIELD(rotatePerSecond), Range::Any},
    {"rotatePerSecondVariance", nullptr, MEADOW_FIELD(rotatePerSecondVariance), Range::Any},
    {"startParticleSize", nullptr, MEADOW_FIELD(startParticleSize), Range::Any},
    {"startParticleSizeVariance", nullptr, MEADOW_FIELD(startParticleSizeVariance), Range::Any},
    {"finishParticleSize", nullptr, MEADOW_FIELD(finishParticleSize), Range::Any},
    {"finishParticleSizeVariance", nullptr, MEADOW_FIELD(finishParticleSizeVariance), Range::Any},
    {"rotationStart", nullptr, MEADOW_FIELD(rotationStart), Range::Any},
    {"rotationStartVariance", nullptr, MEADOW_FIELD(rotationStartVariance), Range::Any},
    {"rotationEnd", nullptr, MEADOW_FIELD(rotationEnd), Range::Any},
    {"rotationEndVariance", nullptr, MEADOW_FIELD(rotationEndVariance), Range::Any},
    {"startColorRed", nullptr, MEADOW_FIELD(startColor.r), Range::Unit},
    {"startColorGreen", nullptr, MEADOW_FIELD(startColor.g), Range::Unit},
    {"startColorBlue", nullptr, MEADOW_FIELD(startColor.b), Range::Unit},
    {"startColorAlpha", nullptr, MEADOW_FIELD(startColor.a), Range::Unit},
    {"startColorVarianceRed", nullptr, MEADOW_FIELD(startColorVariance.r), Range::Unit},
    {"startColorVarianceGreen", nullptr, MEADOW_FIELD(startColorVariance.g), Range::Unit},
    {"startColorVarianceBlue", nullptr, MEADOW_FIELD(startColorVariance.b), Range::Unit},
    {"startColorVarianceAlpha", nullptr, MEADOW_FIELD(startColorVariance.a), Range::Unit},
    {"finishColorRed", nullptr, MEADOW_FIELD(finishColor.r), Range::Unit},
    {"finishColorGreen", nullptr, MEADOW_FIELD(finishColor.g), Range::Unit},
    {"finishColorBlue", nullptr, MEADOW_FIELD(finishColor.b), Range::Unit},
    {"finishColorAlpha", nullptr, MEADOW_FIELD(finishColor.a), Range::Unit},
    {"finishColorVarianceRed", nullptr, MEADOW_FIELD(finishColorVariance.r), Range::Unit},
    {"finishColorVarianceGreen", nullptr, MEADOW_FIELD(finishColorVariance.g), Range::Unit},
    {"finishColorVarianceBlue", nullptr, MEADOW_FIELD(finishColorVariance.b), Range::Unit},
    {"finishColorVarianceAlpha", nullptr, MEADOW_FIELD(finishColorVariance.a), Range::Unit},
};

#undef MEADOW_FIELD

bool isBlendFactor(double v) {
    // NaN fails here because it compares unequal to itself, and infinity fails the ranges below.
    // 770 (0x302) passes; 770.5 and 0x309 do not.
    if (v != std::floor(v)) return false;
    return v == 0 || v == 1 || (v >= 0x300 && v <= 0x308) || (v >= 0x8001 && v <= 0x8004);
}

class Reader {
public:
    Reader(const PlistValue& root, const char* what) : m_root(root), m_what(what) {}

    const PlistValue* find(const char* key, const char* alternative = nullptr) const {
        // The main spelling wins when both are present, and for each one an exact match beats a
        // match in other letter case.
        const PlistValue* v = m_root.findCaseInsensitive(key);
        if (!v && alternative) v = m_root.findCaseInsensitive(alternative);
        return v;
    }

    // The number under `key`; 0 for an empty string; NaN when it holds no number.
    double number(const PlistValue& v) const {
        if (v.isString() && v.text().find_first_not_of(" \t\r\n") == std::string::npos) return 0.0;
        return v.toDouble(std::numeric_limits<double>::quiet_NaN());
    }

    void readFloat(const char* key, const char* alternative, float& field, Range range, float fallback) {
        const PlistValue* v = find(key, alternative);
        if (!v) return;
        double d = number(*v);
        // Tested before clamping because fmin and fmax drop a NaN operand: fmax(NaN, 0) is 0, and
        // the bad value would pass as a good one. The fallback replaces the default here, unlike
        // with a missing key.
        if (std::isnan(d) || std::isinf(d)) {
            log("particle: %s: %s is not a finite number; using %g", m_what, key, double(fallback));
            field = fallback;
            return;
        }
        double clamped = d;
        // A channel of 1.5 becomes 1 and a lifespan of -2 becomes 0. The magnitude limit then
        // applies to all three ranges.
        if (range == Range::Unit) clamped = std::fmin(std::fmax(d, 0.0), 1.0);
        if (range == Range::NonNegative && d < 0) clamped = 0.0;
        const double limit = ParticleDef::kMaxMagnitude;
        clamped = std::fmin(std::fmax(clamped, -limit), limit);
        if (clamped != d) log("particle: %s: %s %g clamped to %g", m_what, key, d, clamped);
        field = float(clamped);
    }

    bool read(ParticleDef& def) {
        if (!m_root.isDict()) {
            log("particle: %s: root is not a dict", m_what);
            return false;
        }
        if (const PlistValue* v = find("maxParticles")) {
            double d = number(*v);
            // Infinity isn't caught here but by the range test, which turns it into the maximum or
            // 0. Clamping has to precede int(d), since converting a double that doesn't fit is
            // undefined. A fraction is cut: 12.7 gives 12.
            if (std::isnan(d)) {
                log("particle: %s: maxParticles is not a number; using 0", m_what);
                d = 0;
            } else if (d < 0 || d > ParticleDef::kMaxParticles) {
                double clamped = d < 0 ? 0.0 : double(ParticleDef::kMaxParticles);
                log("particle: %s: maxParticles %g clamped to %g", m_what, d, clamped);
                d = clamped;
            }
            def.maxParticles = int(d);
        }
        if (const PlistValue* v = find("duration")) {
            double d = number(*v);
            if (std::isnan(d)) {
                log("particle: %s: duration is not a number; emitting for ever", m_what);
                d = -1;
            } else if (d > ParticleDef::kMaxMagnitude) {
                log("particle: %s: duration %g clamped to %g", m_what, d, double(ParticleDef::kMaxMagnitude));
                d = ParticleDef::kMaxMagnitude;
            }
            // Every negative duration is folded to -1, so -0.5 also means endless emission. Zero
            // is kept as a finite duration.
            def.duration = d < 0 ? -1.f : float(d);
        }
        if (const PlistValue* v = find("emitterType")) {
            double d = number(*v);
            // NaN equals neither number, so text that isn't numeric also ends up as gravity.
            if (d == 0 || d == 1) {
                def.emitterType = d == 1 ? ParticleDef::EmitterType::Radial : ParticleDef::EmitterType::Gravity;
            } else {
                log("particle: %s: unknown emitterType %g; using gravity", m_what, d);
                def.emitterType = ParticleDef::EmitterType::Gravity;
            }
        }
        for (const FloatField& f : kFloatFields) readFloat(f.key, f.alternative, f.field(def), f.range, 0.f);
        readBlend("blendFuncSource", def.blendFuncSource, ParticleDef::kBlendSrcAlpha);
        readBlend("blendFuncDestination", def.blendFuncDestination, ParticleDef::kBlendOneMinusSrcAlpha);
        // text() gives an empty string for anything but a string or date, so a number here leaves
        // the name empty.
        if (const PlistValue* v = find("textureFileName")) def.textureFileName = v->text();
        return true;
    }

private:
    void readBlend(const char* key, uint32_t& field, uint32_t fallback) {
        const PlistValue* v = find(key);
        if (!v) return;
        double d = number(*v);
        // The check also guards the cast: uint32_t(d) sees a whole, non-negative number that fits.
        if (!isBlendFactor(d)) {
            log("particle: %s: %s %g is not a blend factor; using %u", m_what, key, d, fallback);
            field = fallback;
            return;
        }
        field = uint32_t(d);
    }

    const PlistValue& m_root;
    const char* m_what;
};

}  // namespace

namespace particledef {

bool fromPlist(const PlistValue& root, ParticleDef& out, const char* what) {
    out = ParticleDef();
    ParticleDef def;
    if (!Reader(root, what ? what : "particle file").read(def)) return false;
    out = std::move(def);
    return true;
}

bool parse(const char* xml, size_t length, ParticleDef& out, const char* what) {
    // Reset up front, so an early return on refused XML leaves plain defaults and no values from
    // an earlier use.
    out = ParticleDef();
    PlistValue root;
    if (!plist::parse(xml, length, root, what)) return false;
    return fromPlist(root, out, what);
}

bool load(const std::string& name, ParticleDef& out) {
    out = ParticleDef();
    PlistValue root;
    if (!plist::load(name, root)) return false;
    return fromPlist(root, out, name.c_str());
}

PlistValue toPlist(const ParticleDef& def) {
    PlistValue root = PlistValue::dict();
    ParticleDef copy = def;  // the field table hands out mutable references
    root.set("maxParticles", PlistValue::integer(def.maxParticles));
    // Any endless duration is written as -1, the value the reader folds negatives to.
    root.set("duration", PlistValue::realFromFloat(def.emitsForever() ? -1.f : def.duration));
    // Written as the enumerator's number. read() takes 1 as Radial and 0 as Gravity, so the
    // enumerators need those values for a round trip.
    root.set("emitterType", PlistValue::integer(int(def.emitterType)));
    // realFromFloat keeps the short decimal form: 0.1f is stored as 0.1 and not
    // 0.10000000149011612.
    for (const FloatField& f : kFloatFields) root.set(f.key, PlistValue::realFromFloat(f.field(copy)));
    root.set("blendFuncSource", PlistValue::integer(def.blendFuncSource));
    root.set("blendFuncDestination", PlistValue::integer(def.blendFuncDestination));
    root.set("textureFileName", PlistValue::string(def.textureFileName));
    return root;
}

bool write(const ParticleDef& def, std::string& out) { return plist::write(toPlist(def), out); }

bool save(const ParticleDef& def, const std::string& path) { return plist::save(toPlist(def), path); }

}  // namespace particledef
}  // namespace engine
