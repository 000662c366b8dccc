/*
 * Measures, wraps and rasterises text with SDL_ttf. Text is split at its newlines, over-wide lines
 * are wrapped at break opportunities, and font supplies the opened face; measuring and drawing
 * share these steps so that they can break lines alike. A font name leads to a file, the file to
 * bytes held in memory, and file plus pixel size to an open font. Open fonts are limited in
 * number, and the least recently used one is closed to make room, so a font pointer is good only
 * until the next call to font.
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
    // tolower is undefined for negative values, which the bytes of UTF-8 text can be as plain
    // char, hence the cast to unsigned.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// There is at least one line: empty text gives one empty line, and "a\n" gives "a" and an empty
// one. Carriage returns are dropped, so "\r\n" is a single break.
std::vector<std::string> splitLines(const std::string& text) {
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
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Code points of a UTF-8 line, each with the bytes it spans.
struct Glyph {
    char32_t cp;
    size_t at, len;
};
// Malformed text cannot stall the loop: a stray continuation byte, or a sequence cut short by the
// end of the string, becomes a glyph of one byte. The spans therefore cover the string without
// gaps.
std::vector<Glyph> glyphsOf(const std::string& s) {
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        // The mask keeps the lead byte's payload bits, and each further byte adds six. For E3 81
        // 82, n is 3 and the mask 0x0F, so v goes 0x3, 0xC1, 0x3042.
        char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({v, i, n});
        i += n;
    }
    return out;
}

// Japanese and Chinese run without spaces: a line may break between any two
// of their characters (Korean keeps to its spaces).
bool isIdeographic(char32_t c) {
    // Hangul syllables start at 0xAC00, between these ranges, which is what leaves Korean to break
    // at its spaces.
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// What may not start a line (closing marks, small kana, the long-vowel mark)
// and what may not end one (opening marks).
bool mayNotStartLine(char32_t c) {
    static const char32_t kClosing[] = {
        U'、', U'。', U'，', U'．', U'！', U'？', U'）', U'」', U'』', U'】', U'〕', U'〉', U'》', U'ー', U'・', U'：',
        U'；', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ',
        U'ャ', U'ュ', U'ョ', U'々', U'…',  U'!',  U'?',  U'.',  U',',  U':',  U';',  U')',  U'%',  U'～'};
    for (char32_t k : kClosing)
        if (c == k) return true;
    return false;
}
bool mayNotEndLine(char32_t c) {
    static const char32_t kOpening[] = {U'（', U'「', U'『', U'【', U'〔', U'〈', U'《', U'(', U'“', U'‘'};
    for (char32_t k : kOpening)
        if (c == k) return true;
    return false;
}

// The order of the tests matters: spaces decide first, then the marks that forbid a break, and
// only then the ideographs that allow one. Two Latin letters reach the last line and give false,
// so words stay whole.
bool breakBetween(char32_t a, char32_t b) {
    if (b == ' ') return false;  // spaces stay with what they follow
    if (a == ' ') return true;
    if (mayNotStartLine(b) || mayNotEndLine(a)) return false;
    return isIdeographic(a) || isIdeographic(b);
}

std::string trimSpaces(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// The pieces of a line between its break opportunities: after spaces, and
// between the characters of Japanese and Chinese (never before a closing mark
// or after an opening one).
std::vector<std::string> piecesOf(const std::string& line) {
    const std::vector<Glyph> g = glyphsOf(line);
    std::vector<std::string> pieces;
    size_t start = 0;
    // The loop runs one step past the last glyph to close the final piece. Pieces keep their
    // trailing spaces, so "to be" gives "to " and "be", and joining them gives the line back.
    for (size_t i = 1; i <= g.size(); ++i) {
        if (i < g.size() && !breakBetween(g[i - 1].cp, g[i].cp)) continue;
        const size_t from = g[start].at, to = i < g.size() ? g[i].at : line.size();
        pieces.push_back(line.substr(from, to - from));
        start = i;
    }
    return pieces;
}

// As much per line as fits; a piece that cannot be broken stays whole.
std::vector<std::string> greedy(TTF_Font* font, const std::vector<std::string>& pieces, int width) {
    std::vector<std::string> out;
    std::string cur;
    for (const std::string& piece : pieces) {
        const std::string candidate = cur + piece;
        // Widths are taken without outer spaces, so a space at the end of a line never forces a
        // break. While cur is blank the next piece is accepted whatever its width, which gives an
        // over-wide piece a line to itself instead of an empty line before it.
        if (!trimSpaces(cur).empty() && textWidth(font, trimSpaces(candidate)) > width) {
            out.push_back(trimSpaces(cur));
            cur = piece;
        } else {
            cur = candidate;
        }
    }
    // Pushed even when empty, so the result has at least one line.
    out.push_back(trimSpaces(cur));
    return out;
}

// Lines as even as their count allows: the narrowest width that still gives as
// few lines as the full width, so that a paragraph never ends on a lone word
// or a lone "す。".
std::vector<std::string> wrap(TTF_Font* font, const std::vector<std::string>& lines, int width) {
    // A width of zero or less means no wrapping.
    if (width <= 0) return lines;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (textWidth(font, line) <= width) {
            out.push_back(line);
            continue;
        }
        const std::vector<std::string> pieces = piecesOf(line);
        std::vector<std::string> best = greedy(font, pieces, width);
        // A binary search in which best always holds the lines for width hi. Text 110 wide made of
        // short words needs two lines at width 100; the search then narrows from 50..100 to
        // somewhat above 55, giving two similar lines instead of one of 100 and one of 10.
        int lo = width / 2, hi = width;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            std::vector<std::string> tried = greedy(font, pieces, mid);
            if (tried.size() <= best.size()) {
                best = std::move(tried);
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

SdlFonts::SdlFonts() {
    m_ok = TTF_Init() == 0;
    if (!m_ok) log("fonts: SDL_ttf did not start (%s); text labels are not drawn", TTF_GetError());
}

// Fonts close before TTF_Quit and while m_data still holds the bytes they read from.
SdlFonts::~SdlFonts() {
    for (auto& entry : m_open) TTF_CloseFont(entry.second.first);
    m_open.clear();
    if (m_ok) TTF_Quit();
}

// The weight is judged from the name alone: "Title-Heavy" gets the bold file, and a name without
// any of the three words gets the regular one.
std::string SdlFonts::shippedFontFile(const std::string& name) {
    const std::string n = lowered(name);
    const bool bold = has(n, "bold") || has(n, "black") || has(n, "heavy");
    return bold ? "fonts/DejaVuSans-Bold.ttf" : "fonts/DejaVuSans.ttf";
}

// Tries the named file itself if it is a .ttf or .otf, then the shipped font. The answer is
// remembered per name, an empty one included, so a missing font is logged once per name and is not
// looked for again.
std::string SdlFonts::fileFor(const std::string& name) {
    auto it = m_files.find(name);
    if (it != m_files.end()) return it->second;
    FileUtils& files = FileUtils::instance();
    std::string path;
    const std::string n = lowered(name);
    if (endsWith(n, ".ttf") || endsWith(n, ".otf")) path = files.fullPathForFilename(name);
    if (path.empty()) path = files.fullPathForFilename(shippedFontFile(name));
#ifndef __ANDROID__
    // Search paths without the built assets (some tests): Debian's copy of the same font.
    if (path.empty()) {
        // substr(6) drops the leading "fonts/" from the shipped path.
        const std::string system = "/usr/share/fonts/truetype/dejavu/" + shippedFontFile(name).substr(6);
        if (files.isFileExist(system)) path = system;
    }
#endif
    if (path.empty()) log("fonts: no font file for \"%s\" (%s is not in the assets)", name.c_str(), shippedFontFile(name).c_str());
    m_files[name] = path;
    return path;
}

// The font stays owned by this class and a later call may close it to make room, so callers should
// fetch it anew rather than keep it. Null means that no font could be had.
TTF_Font* SdlFonts::font(const std::string& name, int pixelSize) {
    if (!m_ok) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const std::string file = fileFor(name);
    if (file.empty()) return nullptr;
    // Keyed by file rather than name, so names that lead to the same file share one open font per
    // size.
    const auto key = std::make_pair(file, pixelSize);
    auto it = m_open.find(key);
    if (it != m_open.end()) {
        it->second.second = ++m_useCounter;
        return it->second.first;
    }
    // Read through FileUtils (an Android app's fonts are packed assets); the
    // bytes stay while any size of the font is open.
    std::vector<uint8_t>& bytes = m_data[file];
    // Empty bytes mean either a file not read yet or one that failed; m_reported tells the two
    // apart and stops a failed file from being read again at each call.
    if (bytes.empty()) {
        if (m_reported[file]) return nullptr;
        if (!FileUtils::instance().getData(file, bytes)) {
            m_reported[file] = true;  // FileUtils said why
            return nullptr;
        }
    }
    // The stream points into bytes without copying, and the font reads from it for as long as it
    // is open, so this entry must not change in the meantime.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        if (!m_reported[file]) log("fonts: cannot open %s (%s)", file.c_str(), TTF_GetError());
        m_reported[file] = true;
        return nullptr;
    }
    // Room is made only after the new font has opened, so a failed open costs none of the others.
    // The lowest use count marks the font unused for longest.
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

Size SdlFonts::measure(const std::string& text, const std::string& name, float size, float wrapWidth) {
    // Written as a negation so that NaN is refused too; size <= 0 would let it through.
    if (!(size > 0) || !std::isfinite(size)) return Size();
    const int px = std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPixelSize);
    TTF_Font* f = font(name, px);
    std::vector<std::string> lines = splitLines(text);
    // Without a font the size is estimated, at 0.55 of the size per byte and 1.2 per line: "abcd"
    // at size 20 gives 44 x 24.
    if (!f) return Size(size * 0.55f * static_cast<float>(text.size()), size * 1.2f * lines.size());
    if (wrapWidth > 0 && std::isfinite(wrapWidth) && wrapWidth < 1e6f) {
        // The renderer's slack for hinting (SdlRenderer::drawText), in this font's pixels.
        const float scale = size / static_cast<float>(px);
        // The text is wrapped in the whole-sized font, so the width is converted first: size 10.4
        // uses a 10 pixel font at scale 1.04, and a wrap width of 208 becomes 200 before the
        // slack.
        lines = wrap(f, lines, static_cast<int>(std::ceil(wrapWidth / scale * 1.05f + 2.f)));
    }
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, textWidth(f, line));
    // The first line takes a full font height and each further one a line skip. renderWhite uses
    // the same sum, and the two must stay alike for a label to match its picture.
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(f);
    const float k = size / static_cast<float>(px);  // fractional sizes scale the nearest whole one
    return Size(static_cast<float>(widest) * k, static_cast<float>(height) * k);
}

std::vector<std::string> SdlFonts::lines(const std::string& text, const std::string& name, int pixelSize,
                                         int wrapWidth) {
    // No slack is added here, unlike in measure, so wrapWidth must arrive with it included for
    // both to break at the same places.
    TTF_Font* f = font(name, pixelSize);
    if (!f) return {};
    return wrap(f, splitLines(text), wrapWidth);
}

// The caller owns the returned surface and has to free it. Null comes back for empty text, for a
// font that cannot be had, and when no line gave anything to draw.
SDL_Surface* SdlFonts::renderWhite(const std::string& text, const std::string& name, int pixelSize, int hAlign,
                                   int wrapWidth) {
    if (text.empty()) return nullptr;
    TTF_Font* f = font(name, pixelSize);
    if (!f) return nullptr;
    const std::vector<std::string> lines = wrap(f, splitLines(text), wrapWidth);
    std::vector<SDL_Surface*> rendered;
    int widest = 0;
    for (const std::string& line : lines) {
        // An empty line renders as null but keeps its slot, so index i still gives the row at i *
        // lineSkip.
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) widest = std::max(widest, s->w);
        rendered.push_back(s);
    }
    const int lineSkip = TTF_FontLineSkip(f);
    const int height = TTF_FontHeight(f) + static_cast<int>(lines.size() - 1) * lineSkip;
    SDL_Surface* out = nullptr;
    if (widest > 0 && height > 0) out = SDL_CreateRGBSurfaceWithFormat(0, widest, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // Clear pixels are white as well, so that filtering while scaling does not mix black into
        // the edges of the letters.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            SDL_Rect at{0, static_cast<int>(i) * lineSkip, s->w, s->h};
            // 1 centres a line within the widest one, 2 aligns it right, and other values leave it
            // at the left.
            if (hAlign == 1) at.x = (widest - s->w) / 2;
            if (hAlign == 2) at.x = widest - s->w;
            // With blending off the blit copies colour and alpha as they are instead of combining
            // them with the background.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, out, &at);
        }
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    return out;
}

}  // namespace engine
