/*
 * Checks how particle emitter definitions are read from property-list XML, written back and found
 * on disk. Helpers assemble small documents from key and value pairs, the parser turns them into a
 * ParticleDef, and the tests look at single fields or compare two definitions through their plist
 * form. Log output is captured where bad input is involved, since the number of lines is part of
 * what is checked. The last test changes the search paths of the shared FileUtils instance and
 * puts them back at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/ParticleDef.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, value element

// Values are pasted in unescaped, so each must already be a whole plist element, such as the
// result of real() or integer(). An empty value leaves its key with nothing after it, which the
// broken-file test relies on. Entries keep their order, and two spellings of one key can both be
// present.
std::string emitter(const Entries& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& [key, value] : entries) xml += "<key>" + key + "</key>" + value;
    return xml + "</dict></plist>";
}

// A failure is recorded with EXPECT_TRUE because the ASSERT macros return without a value and
// cannot be used in a function that returns one. The caller still gets def back, and the message
// shows the XML that failed.
ParticleDef parseOk(const std::string& xml) {
    ParticleDef def;
    EXPECT_TRUE(particledef::parse(xml.data(), xml.size(), def, "test.plist")) << xml;
    return def;
}

// real(3) and integer(3) state one number under two element types, which lets the tests check that
// the reader accepts both for the same key.
std::string real(double v) { return "<real>" + plist::formatNumber(v) + "</real>"; }
std::string integer(long v) { return "<integer>" + std::to_string(v) + "</integer>"; }

// Every field through its plist form, so two defs compare field by field.
bool same(const ParticleDef& a, const ParticleDef& b) { return particledef::toPlist(a) == particledef::toPlist(b); }

}  // namespace

// Number types and key case vary across the entries: emitterType is a real, angle an integer, and
// GRAVITYX is all capitals. A field and its variance get different values, so a swap of the two
// fails here.
TEST(ParticleDef, ReadsAnEmitterWithMixedNumbersAndSpellings) {
    ParticleDef def = parseOk(emitter({
        {"maxParticles", integer(120)},
        {"Duration", real(1.0)},
        {"emitterType", real(1)},
        {"angle", integer(90)},
        {"angleVariance", real(12.5)},
        {"speed", real(240)},
        {"speedVariance", integer(30)},
        {"particleLifespan", real(0.8)},
        {"particleLifespanVariance", real(0.2)},
        {"sourcePositionVariancex", integer(10)},
        {"sourcePositionVariancey", real(4.5)},
        {"GRAVITYX", integer(0)},
        {"gravityy", integer(-300)},
        {"radialAcceleration", real(-5)},
        {"radialAccelVariance", real(2)},
        {"tangentialAcceleration", real(7)},
        {"tangentialAccelerationVariance", real(3)},
        {"maxRadius", real(100)},
        {"maxRadiusVariance", real(10)},
        {"minRadius", real(5)},
        {"minRadiusVariance", real(1)},
        {"rotatePerSecond", real(45)},
        {"rotatePerSecondVariance", real(15)},
        {"startParticleSize", real(32)},
        {"startParticleSizeVariance", real(8)},
        {"finishParticleSize", real(4)},
        {"finishParticleSizeVariance", real(2)},
        {"rotationStart", real(10)},
        {"rotationStartVariance", real(20)},
        {"rotationEnd", real(350)},
        {"rotationEndVariance", real(5)},
        {"startColorRed", real(1)},
        {"startColorGreen", real(0.5)},
        {"startColorBlue", real(0.25)},
        {"startColorAlpha", integer(1)},
        {"startColorVarianceRed", real(0.1)},
        {"finishColorAlpha", real(0)},
        {"finishColorVarianceBlue", real(0.3)},
        {"blendFuncSource", integer(770)},
        {"blendFuncDestination", integer(1)},
        {"textureFileName", "<string>Desktop.png</string>"},
    }));
    EXPECT_EQ(def.maxParticles, 120);
    EXPECT_EQ(def.duration, 1.f);
    EXPECT_FALSE(def.emitsForever());
    EXPECT_EQ(def.emitterType, ParticleDef::EmitterType::Radial);
    EXPECT_EQ(def.angle, 90.f);
    EXPECT_EQ(def.angleVariance, 12.5f);
    EXPECT_EQ(def.speed, 240.f);
    EXPECT_EQ(def.speedVariance, 30.f);
    EXPECT_EQ(def.particleLifespan, 0.8f);
    EXPECT_EQ(def.particleLifespanVariance, 0.2f);
    EXPECT_EQ(def.sourcePositionVariance, Vec2(10, 4.5f));
    EXPECT_EQ(def.gravity, Vec2(0, -300));
    EXPECT_EQ(def.radialAcceleration, -5.f);
    EXPECT_EQ(def.radialAccelVariance, 2.f);
    EXPECT_EQ(def.tangentialAcceleration, 7.f);
    EXPECT_EQ(def.tangentialAccelVariance, 3.f);  // the longer spelling is read too
    EXPECT_EQ(def.maxRadius, 100.f);
    EXPECT_EQ(def.maxRadiusVariance, 10.f);
    EXPECT_EQ(def.minRadius, 5.f);
    EXPECT_EQ(def.minRadiusVariance, 1.f);
    EXPECT_EQ(def.rotatePerSecond, 45.f);
    EXPECT_EQ(def.rotatePerSecondVariance, 15.f);
    EXPECT_EQ(def.startParticleSize, 32.f);
    EXPECT_EQ(def.startParticleSizeVariance, 8.f);
    EXPECT_EQ(def.finishParticleSize, 4.f);
    EXPECT_EQ(def.finishParticleSizeVariance, 2.f);
    EXPECT_EQ(def.rotationStart, 10.f);
    EXPECT_EQ(def.rotationStartVariance, 20.f);
    EXPECT_EQ(def.rotationEnd, 350.f);
    EXPECT_EQ(def.rotationEndVariance, 5.f);
    EXPECT_EQ(def.startColor.r, 1.f);
    EXPECT_EQ(def.startColor.g, 0.5f);
    EXPECT_EQ(def.startColor.b, 0.25f);
    EXPECT_EQ(def.startColor.a, 1.f);
    EXPECT_EQ(def.startColorVariance.r, 0.1f);
    EXPECT_EQ(def.finishColor.a, 0.f);
    EXPECT_EQ(def.finishColorVariance.b, 0.3f);
    EXPECT_EQ(def.blendFuncSource, ParticleDef::kBlendSrcAlpha);
    EXPECT_EQ(def.blendFuncDestination, ParticleDef::kBlendOne);
    EXPECT_EQ(def.textureFileName, "Desktop.png");
    EXPECT_FLOAT_EQ(def.emissionRate(), 150.f);  // 120 particles living 0.8 s
}

TEST(ParticleDef, AbsentKeysKeepDefaults) {
    ParticleDef def = parseOk(emitter({}));
    EXPECT_TRUE(same(def, ParticleDef()));
    EXPECT_TRUE(def.emitsForever());
    EXPECT_EQ(def.blendFuncSource, 770u);
    EXPECT_EQ(def.blendFuncDestination, 771u);
    // EXPECT_EQ also rejects NaN, so a definition with nothing set must give a rate of exactly 0.
    EXPECT_EQ(def.emissionRate(), 0.f);
}

TEST(ParticleDef, KeysMatchIgnoringCase) {
    for (const char* key : {"maxParticles", "maxparticles", "MAXPARTICLES", "MaxParticles"}) {
        EXPECT_EQ(parseOk(emitter({{key, integer(77)}})).maxParticles, 77) << key;
    }
    for (const char* key : {"sourcePositionVariancex", "SourcePositionVarianceX", "SOURCEPOSITIONVARIANCEX"}) {
        EXPECT_EQ(parseOk(emitter({{key, real(3.5)}})).sourcePositionVariance.x, 3.5f) << key;
    }
    // An exact spelling wins over another case of the same key.
    EXPECT_EQ(parseOk(emitter({{"SPEED", integer(1)}, {"speed", integer(2)}})).speed, 2.f);
}

TEST(ParticleDef, IntegerRealAndEmptyNumbersAreInterchangeable) {
    const char* keys[] = {"maxParticles", "duration", "angle", "speed", "particleLifespan", "gravityy",
                          "startParticleSize", "rotationEnd", "minRadius"};
    Entries asIntegers, asReals, asStrings;
    for (const char* k : keys) {
        asIntegers.push_back({k, integer(3)});
        asReals.push_back({k, real(3)});
        asStrings.push_back({k, "<string>3</string>"});
    }
    ParticleDef a = parseOk(emitter(asIntegers)), b = parseOk(emitter(asReals)), c = parseOk(emitter(asStrings));
    EXPECT_EQ(a.speed, 3.f);
    EXPECT_EQ(b.maxParticles, 3);
    EXPECT_TRUE(same(a, b));
    EXPECT_TRUE(same(a, c));

    // An element that is present but empty, or holds just a space, reads as 0 and parsing still
    // succeeds. This differs from an absent key, which keeps its default.
    ParticleDef empty = parseOk(emitter({{"speed", "<real></real>"}, {"angle", "<integer/>"},
                                         {"gravityx", "<string> </string>"}, {"maxParticles", "<real/>"}}));
    EXPECT_EQ(empty.speed, 0.f);
    EXPECT_EQ(empty.angle, 0.f);
    EXPECT_EQ(empty.gravity.x, 0.f);
    EXPECT_EQ(empty.maxParticles, 0);
}

TEST(ParticleDef, AbsurdValuesAreClampedWithALineEach) {
    auto gravity = [](const ParticleDef& d) { return d.emitterType == ParticleDef::EmitterType::Gravity; };
    // Each row gives one input value, a test of the stored result and the expected number of log
    // lines. Out-of-range numbers go to the nearest limit: 100000000 particles become 10000, a
    // speed of 1e30 becomes 1e6 and a red of 1.5 becomes 1. An angle that is no finite number,
    // such as nan or a dict, becomes 0. Values outside a fixed set fall back to one choice:
    // emitter type 3 or 0.5 gives Gravity, and 12345 as blend source gives 770.
    struct Case {
        const char* key;
        std::string value;
        std::function<bool(const ParticleDef&)> check;
        // Zero marks input that is accepted silently. The last row is such a case: 0x0303 is 771
        // in decimal, an accepted blend factor.
        size_t lines;
    } cases[] = {
        {"maxParticles", integer(100000000), [](const ParticleDef& d) { return d.maxParticles == 10000; }, 1},
        {"maxParticles", integer(-5), [](const ParticleDef& d) { return d.maxParticles == 0; }, 1},
        {"maxParticles", "<string>lots</string>", [](const ParticleDef& d) { return d.maxParticles == 0; }, 1},
        {"particleLifespan", real(-2), [](const ParticleDef& d) { return d.particleLifespan == 0.f; }, 1},
        {"particleLifespanVariance", real(-1),
         [](const ParticleDef& d) { return d.particleLifespanVariance == 0.f; }, 1},
        {"startColorRed", real(1.5), [](const ParticleDef& d) { return d.startColor.r == 1.f; }, 1},
        {"finishColorAlpha", real(-0.5), [](const ParticleDef& d) { return d.finishColor.a == 0.f; }, 1},
        {"speed", real(1e30), [](const ParticleDef& d) { return d.speed == 1e6f; }, 1},
        {"gravityy", real(-1e30), [](const ParticleDef& d) { return d.gravity.y == -1e6f; }, 1},
        {"angle", "<real>nan</real>", [](const ParticleDef& d) { return d.angle == 0.f; }, 1},
        {"angle", "<real>inf</real>", [](const ParticleDef& d) { return d.angle == 0.f; }, 1},
        {"angle", "<dict/>", [](const ParticleDef& d) { return d.angle == 0.f; }, 1},
        {"emitterType", integer(3), gravity, 1},
        {"emitterType", real(0.5), gravity, 1},
        {"blendFuncSource", integer(12345), [](const ParticleDef& d) { return d.blendFuncSource == 770u; }, 1},
        {"blendFuncDestination", real(771.5), [](const ParticleDef& d) { return d.blendFuncDestination == 771u; }, 1},
        {"duration", real(1e9), [](const ParticleDef& d) { return d.duration == 1e6f; }, 1},
        {"duration", "<string>soon</string>", [](const ParticleDef& d) { return d.emitsForever(); }, 1},
        // Any negative duration simply means for ever: not worth a line.
        {"duration", real(-5), [](const ParticleDef& d) { return d.duration == -1.f; }, 0},
        {"blendFuncDestination", integer(0x0303),
         [](const ParticleDef& d) { return d.blendFuncDestination == 0x0303u; }, 0},
    };
    for (const Case& c : cases) {
        test::LogCapture logs;
        // An unknown key next to it is ignored without a word.
        ParticleDef def = parseOk(emitter({{c.key, c.value}, {"yCoordFlipped", integer(1)}}));
        EXPECT_TRUE(c.check(def)) << c.key << " = " << c.value;
        EXPECT_EQ(logs.lines().size(), c.lines) << c.key << " = " << c.value;
        // A complaint must name its key. Rows that expect silence skip this, as a count of 1 would
        // contradict them.
        if (c.lines) {
            EXPECT_EQ(logs.count(c.key), 1u) << c.key;
        }
    }
}

TEST(ParticleDef, WriterRoundTripsEveryField) {
    ParticleDef def;
    def.maxParticles = 64;
    def.duration = 1.5f;
    def.emitterType = ParticleDef::EmitterType::Radial;
    def.textureFileName = "Desktop.png";
    def.blendFuncDestination = ParticleDef::kBlendOne;
    // Distinct values everywhere, so a swapped key shows.
    PlistValue plain = particledef::toPlist(def);
    // Colours above 1 are clamped on reading, so the values start low and rise slowly: about 70 of
    // them fit between 0.1 and 1 at this step.
    float next = 0.1f;
    PlistValue varied = PlistValue::dict();
    for (const PlistEntry& e : plain.entries()) {
        // Entries that are not reals are copied unchanged, because a number such as 0.1 would not
        // be a valid emitter type or blend factor. duration keeps its 1.5.
        if (e.value.type() == PlistValue::Type::Real && e.key != "duration") {
            varied.set(e.key, PlistValue::realFromFloat(next));
            next += 0.0125f;
        } else {
            varied.set(e.key, e.value);
        }
    }
    ParticleDef source;
    ASSERT_TRUE(particledef::fromPlist(varied, source));
    EXPECT_EQ(source.angle, 0.1f);  // the first real after the counts
    // Guards the round trip: had the varied reals been ignored, source would still equal def and
    // the later comparison would prove little.
    EXPECT_FALSE(same(source, def));

    std::string xml;
    ASSERT_TRUE(particledef::write(source, xml));
    EXPECT_NE(xml.find("<key>maxParticles</key>\n\t\t<integer>64</integer>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<key>blendFuncDestination</key>\n\t\t<integer>1</integer>"), std::string::npos);
    // The writer uses the short AccelVariance spelling, while the reader also takes the longer one
    // for the tangential field.
    EXPECT_NE(xml.find("<key>radialAccelVariance</key>"), std::string::npos);
    ParticleDef back = parseOk(xml);
    EXPECT_TRUE(same(back, source));
    EXPECT_EQ(back.textureFileName, "Desktop.png");
    EXPECT_EQ(back.emitterType, ParticleDef::EmitterType::Radial);

    ParticleDef forever;
    // xml still holds the first document, so write() has to replace its contents for the next
    // parse to succeed.
    ASSERT_TRUE(particledef::write(forever, xml));
    EXPECT_TRUE(parseOk(xml).emitsForever());
}

TEST(ParticleDef, BrokenFilesFailWithOneLine) {
    struct Case {
        const char* name;
        std::string xml;
        const char* needle;
    } cases[] = {
        {"root is an array", "<plist version=\"1.0\"><array/></plist>", "root is not a dict"},
        {"malformed", "<plist version=\"1.0\"><dict><key>speed</key>", "not well-formed"},
        {"key without value", emitter({{"speed", ""}}), "has no value"},
    };
    for (const Case& c : cases) {
        test::LogCapture logs;
        ParticleDef def;
        // A value set beforehand shows that a failed parse resets the definition: 9 must become 0
        // rather than survive.
        def.maxParticles = 9;
        EXPECT_FALSE(particledef::parse(c.xml.data(), c.xml.size(), def, "heng.plist")) << c.name;
        EXPECT_EQ(def.maxParticles, 0) << c.name;
        // ASSERT is needed because the next line indexes the first entry, which must exist.
        ASSERT_EQ(logs.lines().size(), 1u) << c.name;
        EXPECT_NE(logs.lines()[0].find(c.needle), std::string::npos) << c.name << ": " << logs.lines()[0];
    }
}

TEST(ParticleDef, SaveAndLoadThroughSearchPaths) {
    test::TempDir dir;
    // auto makes a copy of the list, so it still holds the old paths after setSearchPaths().
    auto saved = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({dir.path()});
    ParticleDef def;
    def.maxParticles = 200;
    def.particleLifespan = 0.5f;
    def.textureFileName = "Desktop.png";
    // Saving takes a full path, while load() below gets a bare name and finds it through the
    // search path just set.
    ASSERT_TRUE(particledef::save(def, dir.file("heng.plist")));
    ParticleDef back;
    ASSERT_TRUE(particledef::load("heng.plist", back));
    EXPECT_TRUE(same(back, def));
    EXPECT_EQ(back.emissionRate(), 400.f);
    // Created after the successful load, so only the output for the absent file is counted.
    test::LogCapture logs;
    EXPECT_FALSE(particledef::load("shu.plist", back));
    EXPECT_EQ(logs.lines().size(), 1u);
    FileUtils::instance().setSearchPaths(saved);
}
