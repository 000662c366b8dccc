/*
 * Finds, opens and caches fonts for SDL_ttf, and uses them to measure and draw text. A font name
 * is first resolved to a file, then file and pixel size together pick an open font from a bounded
 * cache. measure() and renderWhite() both go through font() and share the line splitting and width
 * helpers. The font files' bytes are kept in memory because open fonts go on reading from them.
 */
#include "engine/sdl/SdlFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

std::string lowered(const std::string& s) {
    std::string out = s;
    // The cast to unsigned char matters: tolower is undefined for negative values, which the bytes
    // of UTF-8 text can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::vector<std::string> splitLines(const std::string& text) {
    // Starting with one line means the result is never empty: "" gives one line and "a\n" gives
    // two. The height sums below rely on this when they subtract 1.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

int textWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    // Text that can't be measured counts as zero wide, so wrap() leaves such a line as it is.
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy word wrap: as many words per line as fit; a single long word stays whole.
std::vector<std::string> wrap(TTF_Font* font, const std::vector<std::string>& lines, int width) {
    // A width of zero or less turns wrapping off.
    if (width <= 0) return lines;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (textWidth(font, line) <= width) {
            out.push_back(line);
            continue;
        }
        std::string cur;
        size_t i = 0;
        while (i < line.size()) {
            size_t j = line.find(' ', i);
            if (j == std::string::npos) j = line.size();
            const std::string word = line.substr(i, j - i);
            const std::string candidate = cur.empty() ? word : cur + " " + word;
            // The test on cur lets the first word onto a line whatever its width. Without it an
            // overlong word would push out an empty line before itself.
            if (!cur.empty() && textWidth(font, candidate) > width) {
                out.push_back(cur);
                cur = word;
            } else {
                cur = candidate;
            }
            i = j + 1;
        }
        out.push_back(cur);
    }
    return out;
}

}  // namespace

SdlFonts::SdlFonts() {
    m_ok = TTF_Init() == 0;
    if (!m_ok) log("fonts: SDL_ttf did not start (%s); text labels are not drawn", TTF_GetError());
}

SdlFonts::~SdlFonts() {
    // Fonts must be closed before TTF_Quit. Their bytes are members, so they outlive this body.
    for (auto& entry : m_open) TTF_CloseFont(entry.second.first);
    m_open.clear();
    if (m_ok) TTF_Quit();
}

// The choice rests on the weight words alone: "Arial-Black" gets the bold file, while "Arial" gets
// the regular one.
std::string SdlFonts::shippedFontFile(const std::string& name) {
    const std::string n = lowered(name);
    const bool bold = has(n, "bold") || has(n, "black") || has(n, "heavy");
    return bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf";
}

std::string SdlFonts::fileFor(const std::string& name) {
    auto it = m_files.find(name);
    if (it != m_files.end()) return it->second;
    FileUtils& files = FileUtils::instance();
    std::string path;
    const std::string n = lowered(name);
    // A name that is itself a font file is looked up as given, with its case kept; other names,
    // and files not found, fall to the shipped font.
    if (endsWith(n, ".ttf") || endsWith(n, ".otf")) path = files.fullPathForFilename(name);
    if (path.empty()) path = files.fullPathForFilename(shippedFontFile(name));
#ifndef __ANDROID__
    // Search paths without the built assets (some tests): Debian's copy of the same font.
    if (path.empty()) {
        // substr(6) drops the leading "fonts/" so that the bare file name follows the system
        // directory.
        const std::string system = "/usr/share/fonts/truetype/dejavu/" + shippedFontFile(name).substr(6);
        if (files.isFileExist(system)) path = system;
    }
#endif
    if (path.empty()) log("fonts: no font file for \"%s\" (%s is not in the assets)", name.c_str(), shippedFontFile(name).c_str());
    // An empty path is remembered as well, so a name without a file is searched for and logged
    // once.
    m_files[name] = path;
    return path;
}

// The returned font belongs to the cache, and a later call for another font may close it. Use it
// at once rather than keeping the pointer.
TTF_Font* SdlFonts::font(const std::string& name, int pixelSize) {
    if (!m_ok) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const std::string file = fileFor(name);
    if (file.empty()) return nullptr;
    const auto key = std::make_pair(file, pixelSize);
    auto it = m_open.find(key);
    if (it != m_open.end()) {
        // The counter stamps each use, so the lowest stamp belongs to the font unused for longest.
        it->second.second = ++m_useCounter;
        return it->second.first;
    }
    // Read through FileUtils (an Android app's fonts are packed assets); the
    // bytes stay while any size of the font is open.
    std::vector<uint8_t>& bytes = m_data[file];
    if (bytes.empty()) {
        // Empty bytes mean the file was not loaded. Once a failure has been reported, the read is
        // not tried again.
        if (m_reported[file]) return nullptr;
        if (!FileUtils::instance().getData(file, bytes)) {
            m_reported[file] = true;  // FileUtils said why
            return nullptr;
        }
    }
    // The font reads from bytes for as long as it is open, so the vector must not be changed
    // meanwhile. The 1 passed below closes the SDL_RWops with the font, not the memory.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        if (!m_reported[file]) log("fonts: cannot open %s (%s)", file.c_str(), TTF_GetError());
        m_reported[file] = true;
        return nullptr;
    }
    // The new font joins the map after this step, so it can't be the one chosen for closing.
    if (m_open.size() >= kMaxOpenFonts) {
        auto oldest = m_open.begin();
        for (auto i = m_open.begin(); i != m_open.end(); ++i)
            if (i->second.second < oldest->second.second) oldest = i;
        TTF_CloseFont(oldest->second.first);
        m_open.erase(oldest);
    }
    m_open[key] = std::make_pair(f, ++m_useCounter);
    return f;
}

Size SdlFonts::measure(const std::string& text, const std::string& name, float size) {
    // Written as !(size > 0) so that NaN is caught too.
    if (!(size > 0) || !std::isfinite(size)) return Size();
    const int px = std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPixelSize);
    TTF_Font* f = font(name, px);
    const std::vector<std::string> lines = splitLines(text);
    // Without a font the size is estimated from the byte count: 10 bytes on one line at size 20
    // give 110 x 24.
    if (!f) return Size(size * 0.55f * static_cast<float>(text.size()), size * 1.2f * lines.size());
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, textWidth(f, line));
    // The last line adds its full height and the ones before it a line skip each, the same sum
    // renderWhite() uses.
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(f);
    // A size of 20.4 is measured at 20 pixels and multiplied by 1.02. Sizes above the largest
    // pixel size scale up in the same way.
    const float k = size / static_cast<float>(px);  // fractional sizes scale the nearest whole one
    return Size(static_cast<float>(widest) * k, static_cast<float>(height) * k);
}

// Returns a new surface the caller must free, or null when there is nothing to draw. The text is
// white so that a colour can be multiplied in later.
SDL_Surface* SdlFonts::renderWhite(const std::string& text, const std::string& name, int pixelSize, int hAlign,
                                   int wrapWidth) {
    if (text.empty()) return nullptr;
    TTF_Font* f = font(name, pixelSize);
    if (!f) return nullptr;
    const std::vector<std::string> lines = wrap(f, splitLines(text), wrapWidth);
    std::vector<SDL_Surface*> rendered;
    int widest = 0;
    for (const std::string& line : lines) {
        // An empty or failed line is stored as null, which keeps the indexes in step and leaves
        // its row blank.
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) widest = std::max(widest, s->w);
        rendered.push_back(s);
    }
    const int lineSkip = TTF_FontLineSkip(f);
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * lineSkip;
    SDL_Surface* out = nullptr;
    if (widest > 0 && height > 0) out = SDL_CreateRGBSurfaceWithFormat(0, widest, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // The background is transparent white rather than transparent black, so smoothing at the
        // letters' edges mixes in no dark colour.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            SDL_Rect at{0, static_cast<int>(i) * lineSkip, s->w, s->h};
            // 1 centres and 2 aligns right; other values stay left. In a 100 pixel block, a 60
            // pixel line starts at 20 or 40.
            if (hAlign == 1) at.x = (widest - s->w) / 2;
            if (hAlign == 2) at.x = widest - s->w;
            // With blending off, the blit copies the letters' alpha as it is instead of mixing it
            // with the background.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, out, &at);
        }
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    return out;
}

}  // namespace engine
