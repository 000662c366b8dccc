// assetgen: draws the game's art, number atlases and map, writes the sheets,
// particle files, layouts and sounds into one directory.
//
//   assetgen [--out DIR] [--texts DIR] [--jobs N] [--contact-sheet FILE.png]
//
// --texts names the folder of the string tables ("en.txt", "de.txt", ...):
// the art with words is drawn in English into DIR and once more per language
// into DIR/lang/<code>/: a patch of each texture that holds pictures with
// words ("<texture>.patch", laid over it when it loads), and each image with
// words whole; DIR/lang/<code>.chars lists every character the language's
// table uses, for cutting its font down. "paintedTexts.json" (in DIR for
// English, in DIR/lang/<code>/ for each other language) tells the gallery's
// layout check what every picture has painted into it.
//
// The output depends on nothing but this program and the tables: no clock,
// fixed seeds.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "engine/StringTable.h"
#include "engine/TexturePatch.h"

namespace assetgen {

// Adding a name again replaces the earlier art.
void ArtBook::add(const std::string& name, int w, int h, std::function<void(cairo_t*)> paint) {
    m_art[name] = FrameArt{w, h, std::move(paint)};
}

// Returns null for a name without art. Drawing threads call this at the same time, so the book
// must be complete before they start.
const FrameArt* ArtBook::find(const std::string& name) const {
    auto it = m_art.find(name);
    return it == m_art.end() ? nullptr : &it->second;
}

// Runs fn once for each index from 0 to count - 1, in no fixed order. Workers draw the next index
// from a shared counter, so slow items do not hold up the rest. The calling thread works too, so
// one job starts no extra thread. All threads are joined before returning, which lets fn capture
// locals by reference. fn must not throw, since an exception leaving a thread ends the program.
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

// Draws one picture; `worded` tells whether it painted any words, `texts`
// gets every text it painted.
static engine::Image drawArt(const FrameArt& art, bool* worded = nullptr, std::vector<PaintedText>* texts = nullptr) {
    resetWordsUsed();
    cairo_surface_t* s = newSurface(art.width, art.height);
    cairo_t* cr = cairo_create(s);
    recordPaintedTexts(texts);
    art.paint(cr);
    recordPaintedTexts(nullptr);
    cairo_destroy(cr);
    engine::Image img = toImage(s, true);
    cairo_surface_destroy(s);
    if (worded) *worded = wordsUsed();
    return img;
}

// The font family that paints a language's script.
static std::string familyFor(const std::string& code) {
    if (code == "ja") return "Noto Sans CJK JP";
    if (code == "ko") return "Noto Sans CJK KR";
    if (code.compare(0, 2, "zh") == 0) return "Noto Sans CJK SC";
    return "DejaVu Sans";
}

// Whether fontconfig really has the family (it would quietly draw another).
static bool haveFamily(const std::string& family) {
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    FcPattern* got = FcFontMatch(nullptr, want, &result);
    bool ok = false;
    FcChar8* name = nullptr;
    if (got && FcPatternGetString(got, FC_FAMILY, 0, &name) == FcResultMatch)
        ok = family == reinterpret_cast<const char*>(name);
    if (got) FcPatternDestroy(got);
    FcPatternDestroy(want);
    return ok;
}

struct Language {
    std::string code;
    engine::StringTable table;
    Words words;
};

// Every "<code>.txt" in `dir`, English first.
static bool readTables(const std::string& dir, std::vector<Language>& out) {
    std::vector<std::string> codes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".txt") codes.push_back(e.path().stem().string());
    if (ec) {
        engine::log("assetgen: cannot read the texts in %s: %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    std::sort(codes.begin(), codes.end());
    auto en = std::find(codes.begin(), codes.end(), "en");
    if (en == codes.end()) {
        engine::log("assetgen: %s has no en.txt, the source of every text", dir.c_str());
        return false;
    }
    std::rotate(codes.begin(), en, en + 1);
    out.resize(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        std::string text;
        std::ifstream in(dir + "/" + codes[i] + ".txt", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        out[i].code = codes[i];
        if (!in.good() && !in.eof()) return false;
        if (!out[i].table.parse(text, codes[i] + ".txt")) return false;
        out[i].words.code = codes[i];
        out[i].words.family = familyFor(codes[i]);
        if (!haveFamily(out[i].words.family)) {
            engine::log("assetgen: the font \"%s\" for %s is not installed (fonts-noto-cjk)",
                        out[i].words.family.c_str(), codes[i].c_str());
            return false;
        }
    }
    for (auto& l : out) {
        l.words.table = &l.table;
        l.words.english = &out[0].table;
    }
    return true;
}

// Every character of a table, with what the game adds to its texts (digits,
// signs, the currencies of price lists), as UTF-8, one file per language.
static bool writeCharacters(const std::string& file, const engine::StringTable& table) {
    std::set<char32_t> chars;
    for (char32_t c = 0x20; c < 0x7f; ++c) chars.insert(c);
    for (char32_t c : {0xA0, 0xA2, 0xA3, 0xA5, 0x20A9, 0x20AC, 0x20BA, 0x20BD, 0x2026, 0xFFE5, 0xFFE6}) chars.insert(c);
    for (const auto& e : table.entries())
        for (char32_t c : engine::StringTable::codePoints(e.second))
            if (c >= 0x20) chars.insert(c);
    std::string out;
    for (char32_t c : chars) {
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    out += '\n';
    std::ofstream f(file, std::ios::binary);
    f << out;
    return bool(f);
}

// Straight alpha for PNG files.
static engine::Image unpremultiplied(const engine::Image& src) {
    std::vector<uint8_t> px = src.data();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const int a = px[i + 3];
        // At alpha 0 there is no colour to recover and the division would fail; at 255 the values
        // are already right.
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: a channel of 64 at alpha 128 becomes 128. The cap covers
        // a channel larger than its alpha.
        for (int c = 0; c < 3; ++c) px[i + c] = uint8_t(std::min(255, (px[i + c] * 255 + a / 2) / a));
    }
    engine::Image out;
    out.initWithPixels(src.width(), src.height(), engine::PixelFormat::RGBA8888, std::move(px), false);
    return out;
}

int main(int argc, char** argv) {
    std::string outDir;  // no default: the source tree's assets/ holds only the level data
    std::string contact, textsDir;
    int jobs = int(std::thread::hardware_concurrency());
    bool partial = false;  // --partial: contact sheets of what has art so far, nothing written
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--contact-sheet" && i + 1 < argc) contact = argv[++i];
        else if (a == "--texts" && i + 1 < argc)
            textsDir = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
        else if (a == "--partial") partial = true;
        else {
            std::fprintf(stderr, "usage: assetgen --out DIR [--texts DIR] [--jobs N] [--contact-sheet FILE.png]\n");
            return 2;
        }
    }
    if (jobs < 1) jobs = 1;
    if (outDir.empty()) {
        if (contact.empty()) {
            std::fprintf(stderr, "usage: assetgen --out DIR [--texts DIR] [--jobs N] [--contact-sheet FILE.png]\n");
            return 2;
        }
        partial = true;  // contact sheets only
    }
    const auto started = std::chrono::steady_clock::now();

    // The words: English alone (from the tables, or the keys themselves) without --texts.
    std::vector<Language> languages;
    if (!textsDir.empty() && !readTables(textsDir, languages)) return 1;
    if (languages.empty()) {
        languages.resize(1);
        languages[0].code = "en";
    }
    const Words* english = languages[0].table.size() ? &languages[0].words : nullptr;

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
        parallelFor(int(names.size()), jobs, [&](int i) {
            useWords(english);
            drawn[i] = drawArt(*book.find(names[i]));
        });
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

    // Draw every picture once, in English, and learn which carry words.
    std::vector<engine::Image> drawn(names.size());
    std::vector<char> worded(names.size(), 0);
    std::vector<std::vector<PaintedText>> painted(names.size());
    parallelFor(int(names.size()), jobs, [&](int i) {
        useWords(english);
        bool w = false;
        drawn[i] = drawArt(*book.find(names[i]), &w, &painted[i]);
        worded[i] = w;
    });
    std::map<std::string, engine::Image> pictures;
    std::vector<std::string> wordedNames;
    for (size_t i = 0; i < names.size(); ++i) {
        pictures[names[i]] = std::move(drawn[i]);
        if (worded[i]) wordedNames.push_back(names[i]);
    }
    // A number atlas's digits are measured where a label draws them.
    for (size_t i = 0; i < names.size(); ++i)
        for (const auto& at : atlases)
            if (names[i] == at.name) painted[i].clear();
    if (!writePaintedTexts(outDir, names, painted)) return 1;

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
    // Where each texture's frames went, for the other languages' patches.
    std::map<std::string, engine::SpriteSheetInfo> packedInfo;
    std::mutex packedLock;
    // One texture with the plists of its sheets, from the given pictures, into `dir`.
    auto writeTexture = [&](const std::string& texture, const std::string& dir,
                            const std::function<const engine::Image&(const std::string&)>& pictureOf) {
        std::vector<DrawnFrame> frames;
        std::set<std::string> packedNames;
        for (const auto& sh : sheets) {
            if (sh.texture() != texture) continue;
            for (const auto& f : sh.frames)
                if (packedNames.insert(f).second) frames.push_back({f, pictureOf(f), false});
            for (const auto& f : sh.pictures)
                if (packedNames.insert(f).second) frames.push_back({f, pictureOf(f), true});
        }
        PackedSheet packed;
        bool ok = packSheet(texture, frames, packed) && packed.texture.saveToFile(dir + "/" + texture);
        {
            std::lock_guard<std::mutex> hold(packedLock);
            packedInfo[texture] = packed.info;
        }
        for (const auto& sh : sheets) {
            if (!ok || sh.texture() != texture) continue;
            std::vector<std::string> names = sh.frames;
            names.insert(names.end(), sh.pictures.begin(), sh.pictures.end());
            engine::SpriteSheetInfo info;
            ok = sheetOf(packed, names, info) && engine::spritesheet::save(info, 3, dir + "/" + sh.plist());
        }
        if (!ok) {
            engine::log("assetgen: writing texture %s into %s failed", texture.c_str(), dir.c_str());
            failed = true;
        }
    };
    auto inEnglish = [&](const std::string& name) -> const engine::Image& { return pictures.at(name); };
    parallelFor(int(textures.size()), jobs, [&](int i) { writeTexture(textures[i], outDir, inEnglish); });
    if (failed) return 1;

    // Each other language: its pictures with words, the textures that hold
    // them and the images, in lang/<code>/; the game searches there first.
    const std::set<std::string> wordedSet(wordedNames.begin(), wordedNames.end());
    size_t languageBytes = 0;
    std::vector<std::string> patchFaults;
    for (size_t l = 0; l < languages.size(); ++l) {
        const Language& lang = languages[l];
        const std::string dir = outDir + "/lang/" + lang.code;
        if (!lang.table.size()) continue;
        std::filesystem::create_directories(outDir + "/lang", ec);
        if (!writeCharacters(outDir + "/lang/" + lang.code + ".chars", lang.table)) {
            engine::log("assetgen: cannot write the characters of %s", lang.code.c_str());
            return 1;
        }
        if (l == 0) continue;
        // Nothing of an earlier run stays: a whole texture left there would win over English's.
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            engine::log("assetgen: cannot create %s: %s", dir.c_str(), ec.message().c_str());
            return 1;
        }
        std::vector<engine::Image> local(wordedNames.size());
        std::vector<std::vector<PaintedText>> localTexts(wordedNames.size());
        parallelFor(int(wordedNames.size()), jobs, [&](int i) {
            useWords(&lang.words);
            local[i] = drawArt(*book.find(wordedNames[i]), nullptr, &localTexts[i]);
        });
        std::map<std::string, const engine::Image*> theirs;
        for (size_t i = 0; i < wordedNames.size(); ++i) theirs[wordedNames[i]] = &local[i];
        // The language's table of painted texts: its own words where a picture has words, English's elsewhere.
        {
            std::map<std::string, const std::vector<PaintedText>*> ownTexts;
            for (size_t i = 0; i < wordedNames.size(); ++i) ownTexts[wordedNames[i]] = &localTexts[i];
            std::vector<std::vector<PaintedText>> texts(names.size());
            for (size_t i = 0; i < names.size(); ++i) {
                auto it = ownTexts.find(names[i]);
                texts[i] = it != ownTexts.end() && !painted[i].empty() ? *it->second : painted[i];
            }
            if (!writePaintedTexts(dir, names, texts)) return 1;
        }
        const std::function<const engine::Image&(const std::string&)> pictureOf =
            [&](const std::string& name) -> const engine::Image& {
            auto it = theirs.find(name);
            return it != theirs.end() ? *it->second : pictures.at(name);
        };
        parallelFor(int(files.size()), jobs, [&](int i) {
            if (!wordedSet.count(files[i])) return;
            if (!unpremultiplied(pictureOf(files[i])).saveToFile(dir + "/" + files[i])) failed = true;
        });
        // A texture that holds pictures with words gets a patch of their
        // rectangles: the sheets, frames and draws stay those of English.
        parallelFor(int(textures.size()), jobs, [&](int i) {
            const engine::SpriteSheetInfo& info = packedInfo.at(textures[i]);
            engine::TexturePatch patch;
            patch.textureWidth = int(info.textureSize.width);
            patch.textureHeight = int(info.textureSize.height);
            for (const engine::SpriteFrameInfo& f : info.frames) {
                if (!wordedSet.count(f.name)) continue;
                const engine::Image& img = pictureOf(f.name);
                const int x0 = int(f.sourceColorRect.minX()), y0 = int(f.sourceColorRect.minY());
                const int w = int(f.rect.size.width), h = int(f.rect.size.height);
                // The words must stay inside the English picture's ink, or the patch would cut them.
                const std::vector<uint8_t>& px = img.data();
                bool outside = false;
                for (int y = 0; y < img.height() && !outside; ++y)
                    for (int x = 0; x < img.width(); ++x)
                        if (px[(size_t(y) * img.width() + x) * 4 + 3] != 0 &&
                            (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h)) {
                            outside = true;
                            break;
                        }
                if (outside) {
                    std::lock_guard<std::mutex> hold(packedLock);
                    patchFaults.push_back(f.name + " (" + lang.code + ") paints past the edges of its English picture");
                    continue;
                }
                engine::TexturePatch::Piece piece;
                piece.x = int(f.rect.origin.x);
                piece.y = int(f.rect.origin.y);
                piece.width = w;
                piece.height = h;
                piece.pixels.resize(size_t(w) * h * 4);
                for (int row = 0; row < h; ++row)
                    std::memcpy(&piece.pixels[size_t(row) * w * 4], &px[(size_t(y0 + row) * img.width() + x0) * 4],
                                size_t(w) * 4);
                patch.pieces.push_back(std::move(piece));
            }
            if (patch.pieces.empty()) return;
            const std::vector<uint8_t> bytes = patch.serialize();
            std::ofstream out(dir + "/" + textures[i] + ".patch", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                engine::log("assetgen: writing the %s patch of %s failed", lang.code.c_str(), textures[i].c_str());
                failed = true;
            }
        });
        if (failed) return 1;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) languageBytes += e.file_size();
    }
    std::vector<std::string> wordProblems = wordFaults();
    wordProblems.insert(wordProblems.end(), patchFaults.begin(), patchFaults.end());
    for (const std::string& f : wordProblems) engine::log("assetgen: painted words: %s", f.c_str());
    if (!wordProblems.empty()) return 1;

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
    std::printf(
        "assetgen: %d files, %.1f MiB, %.1f s on %d threads; %zu pictures with words, drawn in %zu languages "
        "(%.1f MiB beyond English)\n",
        count, total / 1048576.0, secs, jobs, wordedNames.size(), languages.size(), languageBytes / 1048576.0);
    // Hand back the font caches, so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
