// Feeds arbitrary bytes to the plist reader and to the sprite-sheet and particle
// readers built on it. Whatever parses must also write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/ParticleDef.h"
#include "engine/Plist.h"
#include "engine/SpriteSheet.h"

namespace {

void quiet() {
    static bool done = false;
    if (!done) {
        engine::setLogSink([](const std::string&) {});
        done = true;
    }
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    quiet();
    PlistValue root;
    if (!plist::parse(reinterpret_cast<const char*>(data), size, root, "fuzz")) return 0;

    // A tree the reader accepted is one the writer can express.
    std::string xml;
    check(plist::write(root, xml));
    PlistValue again;
    check(plist::parse(xml, again, "fuzz rewrite"));
    check(again == root);

    SpriteSheetInfo sheet;
    if (spritesheet::fromPlist(root, sheet, "fuzz")) {
        for (const SpriteFrameInfo& f : sheet.frames) {
            check(f.rect.size.width >= 0 && f.rect.size.height >= 0);
            check(sheet.find(f.name) != nullptr);
        }
        std::string out;
        check(spritesheet::write(sheet, 3, out));
        SpriteSheetInfo back;
        check(spritesheet::parse(out.data(), out.size(), back, "fuzz sheet"));
        check(back.frames.size() <= sheet.frames.size());
    }

    ParticleDef def;
    if (particledef::fromPlist(root, def, "fuzz")) {
        check(def.maxParticles >= 0 && def.maxParticles <= ParticleDef::kMaxParticles);
        check(def.particleLifespan >= 0.f);
        float rate = def.emissionRate();
        check(rate == rate);  // never NaN
        std::string out;
        check(particledef::write(def, out));
        ParticleDef back;
        check(particledef::parse(out.data(), out.size(), back, "fuzz particle"));
        check(particledef::toPlist(back) == particledef::toPlist(def));
    }
    return 0;
}
