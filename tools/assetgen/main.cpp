// assetgen: draws the game's art, number atlases and map, writes the sheets,
// particle files, layouts and sounds into one directory.
//
//   assetgen [--out DIR] [--jobs N] [--contact-sheet FILE.png]
//
// The output depends on nothing but this program: no clock, fixed seeds.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"
#include "Generate.h"
#include "Inventory.h"
#include "Pack.h"
#include "engine/Log.h"
#include "engine/SpriteSheet.h"

namespace assetgen {

void ArtBook::add(const std::string& name, int w, int h, std::function<void(cairo_t*)> paint) {
    m_art[name] = FrameArt{w, h, std::move(paint)};
}

const FrameArt* ArtBook::find(const std::string& name) const {
    auto it = m_art.find(name);
    return it == m_art.end() ? nullptr : &it->second;
}

void parallelFor(int count, int jobs, const std::function<void(int)>& fn) {
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) fn(i);
    };
    std::vector<std::thread> pool;
    for (int j = 1; j < jobs; ++j) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

}  // namespace assetgen

using namespace assetgen;

static engine::Image drawArt(const FrameArt& art) {
    cairo_surface_t* s = newSurface(art.width, art.height);
    cairo_t* cr = cairo_create(s);
    art.paint(cr);
    cairo_destroy(cr);
    engine::Image img = toImage(s, true);
    cairo_surface_destroy(s);
    return img;
}

// Straight alpha for PNG files.
static engine::Image unpremultiplied(const engine::Image& src) {
    std::vector<uint8_t> px = src.data();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const int a = px[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) px[i + c] = uint8_t(std::min(255, (px[i + c] * 255 + a / 2) / a));
    }
    engine::Image out;
    out.initWithPixels(src.width(), src.height(), engine::PixelFormat::RGBA8888, std::move(px), false);
    return out;
}

int main(int argc, char** argv) {
    std::string outDir;  // no default: the source tree's assets/ holds only the level data
    std::string contact;
    int jobs = int(std::thread::hardware_concurrency());
    bool partial = false;  // --partial: contact sheets of what has art so far, nothing written
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--contact-sheet" && i + 1 < argc) contact = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
        else if (a == "--partial") partial = true;
        else {
            std::fprintf(stderr, "usage: assetgen --out DIR [--jobs N] [--contact-sheet FILE.png]\n");
            return 2;
        }
    }
    if (jobs < 1) jobs = 1;
    if (outDir.empty()) {
        if (contact.empty()) {
            std::fprintf(stderr, "usage: assetgen --out DIR [--jobs N] [--contact-sheet FILE.png]\n");
            return 2;
        }
        partial = true;  // contact sheets only
    }
    const auto started = std::chrono::steady_clock::now();

    ArtBook book;
    addPieceArt(book);
    addInterfaceArt(book);
    addEffectArt(book);
    addSceneArt(book);

    // Everything that is drawn: sheet frames and image files.
    const auto sheets = sheetInventory();
    const auto images = imageInventory();
    const auto atlases = atlasInventory();
    std::set<std::string> wanted;
    bool ok = true;
    for (const auto& sh : sheets) {
        std::set<std::string> seen;
        for (const auto& f : sh.frames) {
            if (!seen.insert(f).second) {
                engine::log("assetgen: %s lists %s twice", sh.name.c_str(), f.c_str());
                ok = false;
            }
            wanted.insert(f);
        }
    }
    for (const auto& im : images) {
        wanted.insert(im.name);
        const FrameArt* a = book.find(im.name);
        if (a && (a->width != im.width || a->height != im.height)) {
            engine::log("assetgen: %s is drawn %dx%d, the inventory says %dx%d", im.name.c_str(), a->width, a->height,
                        im.width, im.height);
            ok = false;
        }
    }
    std::set<std::string> fileNames;
    for (const auto& im : images) fileNames.insert(im.name);
    for (const auto& at : atlases) fileNames.insert(at.name);
    for (const auto& sh : sheets)
        for (const auto& f : sh.pictures)
            if (!fileNames.count(f)) {
                engine::log("assetgen: %s holds %s, which is no image file or atlas", sh.name.c_str(), f.c_str());
                ok = false;
            }
    for (const auto& at : atlases) {
        wanted.insert(at.name);
        const FrameArt* a = book.find(at.name);
        const int cells = at.last - at.first + 1;
        if (a && (a->width != cells * at.itemWidth || a->height != at.itemHeight)) {
            engine::log("assetgen: atlas %s has the wrong cell grid", at.name.c_str());
            ok = false;
        }
    }
    std::vector<std::string> names;
    for (const auto& n : wanted) {
        if (book.find(n)) names.push_back(n);
        else if (!partial) {
            engine::log("assetgen: no art for %s", n.c_str());
            ok = false;
        }
    }
    if (!ok) return 1;
    if (partial) {
        std::vector<engine::Image> drawn(names.size());
        parallelFor(int(names.size()), jobs, [&](int i) { drawn[i] = drawArt(*book.find(names[i])); });
        std::map<std::string, engine::Image> pictures;
        for (size_t i = 0; i < names.size(); ++i) pictures[names[i]] = std::move(drawn[i]);
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
        for (const auto& sh : sheets) groups.push_back({sh.plist(), sh.frames});
        std::vector<std::string> rest;
        for (const auto& im : images) rest.push_back(im.name);
        for (const auto& at : atlases) rest.push_back(at.name);
        groups.push_back({"image files and atlases", rest});
        for (const auto& f : writeContactSheets(contact.empty() ? "partial.png" : contact, groups, pictures))
            std::printf("contact sheet %s\n", f.c_str());
        return 0;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        engine::log("assetgen: cannot create %s: %s", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    // Draw every picture once.
    std::vector<engine::Image> drawn(names.size());
    parallelFor(int(names.size()), jobs, [&](int i) { drawn[i] = drawArt(*book.find(names[i])); });
    std::map<std::string, engine::Image> pictures;
    for (size_t i = 0; i < names.size(); ++i) pictures[names[i]] = std::move(drawn[i]);

    std::atomic<bool> failed{false};
    // Image files and atlases.
    std::vector<std::string> files;
    for (const auto& im : images) files.push_back(im.name);
    for (const auto& at : atlases) files.push_back(at.name);
    parallelFor(int(files.size()), jobs, [&](int i) {
        if (!unpremultiplied(pictures[files[i]]).saveToFile(outDir + "/" + files[i])) failed = true;
    });
    // Sheets.
    // A sheet that now shares a texture leaves no texture of its own behind from
    // an earlier run: the game would draw the new plist's frames from it.
    for (const auto& sh : sheets)
        if (!sh.shared.empty()) std::filesystem::remove(outDir + "/" + sh.name + ".pvr.ccz", ec);
    // One texture per sheet, or one for the sheets that share it: every frame
    // and picture of those sheets once, then each sheet's plist picks its own.
    std::vector<std::string> textures;
    for (const auto& sh : sheets)
        if (std::find(textures.begin(), textures.end(), sh.texture()) == textures.end())
            textures.push_back(sh.texture());
    parallelFor(int(textures.size()), jobs, [&](int i) {
        const std::string& texture = textures[i];
        std::vector<DrawnFrame> frames;
        std::set<std::string> packedNames;
        for (const auto& sh : sheets) {
            if (sh.texture() != texture) continue;
            for (const auto& f : sh.frames)
                if (packedNames.insert(f).second) frames.push_back({f, pictures.at(f), false});
            for (const auto& f : sh.pictures)
                if (packedNames.insert(f).second) frames.push_back({f, pictures.at(f), true});
        }
        PackedSheet packed;
        bool ok = packSheet(texture, frames, packed) && packed.texture.saveToFile(outDir + "/" + texture);
        for (const auto& sh : sheets) {
            if (!ok || sh.texture() != texture) continue;
            std::vector<std::string> names = sh.frames;
            names.insert(names.end(), sh.pictures.begin(), sh.pictures.end());
            engine::SpriteSheetInfo info;
            ok = sheetOf(packed, names, info) && engine::spritesheet::save(info, 3, outDir + "/" + sh.plist());
        }
        if (!ok) {
            engine::log("assetgen: writing texture %s failed", texture.c_str());
            failed = true;
        }
    });
    if (failed) return 1;
    if (!writeParticles(outDir) || !writeLayouts(outDir) || !writeSounds(outDir, jobs)) return 1;

    if (!contact.empty()) {
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
        for (const auto& sh : sheets) groups.push_back({sh.plist(), sh.frames});
        std::vector<std::string> plain;
        for (const auto& im : images) plain.push_back(im.name);
        groups.push_back({"image files", plain});
        std::vector<std::string> atl;
        for (const auto& at : atlases) atl.push_back(at.name);
        groups.push_back({"number atlases", atl});
        for (const auto& f : writeContactSheets(contact, groups, pictures)) std::printf("contact sheet %s\n", f.c_str());
    }

    uintmax_t total = 0;
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(outDir)) {
        if (e.is_regular_file()) {
            total += e.file_size();
            ++count;
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %d files, %.1f MiB, %.1f s on %d threads\n", count, total / 1048576.0, secs, jobs);
    // Hand back the font caches, so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
