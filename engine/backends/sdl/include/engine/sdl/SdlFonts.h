#pragma once
// Fonts for text labels, through SDL_ttf. The game names system fonts
// ("Arial"); it ships DejaVu Sans in its assets ("fonts/DejaVuSans.ttf" and
// "fonts/DejaVuSans-Bold.ttf", with the font's licence), and every name that is
// not a font file on the search paths maps to it (Bold when the name asks for
// it). Font files are read through FileUtils, so packed assets work. On the
// desktop, search paths without the built assets fall back to Debian's copy.
//
// One font size unit is one pixel at the size asked for; labels measure in
// points, so a label measured at size 24 is 24 points high on screen.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

struct _TTF_Font;
struct SDL_Surface;

namespace engine {

class SdlFonts {
public:
    // Largest pixel size rendered; larger requests are drawn at this size.
    static constexpr int kMaxPixelSize = 512;
    // Open fonts kept (one per file and size).
    static constexpr size_t kMaxOpenFonts = 48;

    SdlFonts();
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // False when SDL_ttf could not start (logged): measuring falls back to an
    // estimate and text is not drawn.
    bool ok() const { return m_ok; }

    // The font file used for a font name; "" when none can be found.
    std::string fileFor(const std::string& name);
    // The font at a pixel size (clamped to 1..kMaxPixelSize), opened on first
    // use and kept; null when it cannot be opened (logged once per file).
    _TTF_Font* font(const std::string& name, int pixelSize);

    // Size of `text` in a font of `size` points: the widest line, and the
    // height of all lines ('\n' separates them; with wrapWidth > 0, longer
    // lines are broken as the renderer breaks a label's lines in a box that wide).
    Size measure(const std::string& text, const std::string& name, float size, float wrapWidth = 0);

    // `text` in white with straight alpha (ARGB8888), lines aligned left (0),
    // centre (1) or right (2) to the widest; lines longer than wrapWidth pixels
    // (when > 0) are broken between words. Null for empty text or on failure.
    // The caller frees the surface.
    SDL_Surface* renderWhite(const std::string& text, const std::string& name, int pixelSize, int hAlign,
                             int wrapWidth);

    // The lines renderWhite() draws: '\n' breaks, and lines longer than
    // wrapWidth pixels (when > 0) broken after spaces, or between the
    // characters of Japanese and Chinese, never before a closing mark (。、！）」
    // and small kana) nor after an opening one; a piece that cannot be broken
    // stays whole. Empty without the font.
    std::vector<std::string> lines(const std::string& text, const std::string& name, int pixelSize, int wrapWidth);

    // The shipped font for a family name: "fonts/DejaVuSans.ttf" or "fonts/DejaVuSans-Bold.ttf".
    static std::string shippedFontFile(const std::string& name);

private:
    std::map<std::string, std::string> m_files;  // name -> file
    std::map<std::string, std::vector<uint8_t>> m_data;  // file -> its bytes, read once
    std::map<std::pair<std::string, int>, std::pair<_TTF_Font*, uint64_t>> m_open;  // -> font, last use
    std::map<std::string, bool> m_reported;
    uint64_t m_useCounter = 0;
    bool m_ok = false;
};

}  // namespace engine
