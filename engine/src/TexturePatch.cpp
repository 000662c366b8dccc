/*
 * Replaces rectangles of an RGBA texture with stored pixels. The data is zlib-compressed: five
 * 32-bit words, four more per rectangle, then the pixels of the rectangles in the same order.
 * serialize writes this layout and parse reads it, leaving the patch empty on failure. apply
 * relies on parse having kept the rectangles inside the stated texture size.
 */
#include "engine/TexturePatch.h"

#include <cstring>

#include "engine/Codec.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr uint32_t kMagic = 0x5441504Du;  // "MPAT"
constexpr uint32_t kVersion = 1;
// Caps the inflated size at one image of the largest dimensions, four bytes a pixel, plus 1 MiB
// for the words before the pixels.
constexpr size_t kMaxBytes = size_t(Image::kMaxDimension) * Image::kMaxDimension * 4 + (1u << 20);

void put(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the machine, as Reader::get expects: 258 is written as 2, 1, 0,
    // 0.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    bool get(uint32_t& v) {
        // A failed read changes neither v nor the position.
        if (at + 4 > b.size()) return false;
        v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
        at += 4;
        return true;
    }
};

}  // namespace

bool TexturePatch::parse(const std::vector<uint8_t>& bytes, const std::string& what) {
    *this = TexturePatch();
    std::vector<uint8_t> raw;
    if (!codec::inflate(bytes.data(), bytes.size(), codec::Wrapper::Zlib, kMaxBytes, raw, what.c_str())) return false;
    Reader r{raw};
    uint32_t magic = 0, version = 0, w = 0, h = 0, count = 0;
    auto fail = [&](const char* why) {
        log("texture patch %s: %s; the texture stays as it is", what.c_str(), why);
        *this = TexturePatch();
        return false;
    };
    if (!r.get(magic) || magic != kMagic || !r.get(version)) return fail("not a texture patch");
    if (version != kVersion) return fail("a version this game does not read");
    if (!r.get(w) || !r.get(h) || !r.get(count)) return fail("cut short");
    if (w == 0 || h == 0 || w > uint32_t(Image::kMaxDimension) || h > uint32_t(Image::kMaxDimension))
        return fail("a texture size out of range");
    // A rectangle takes 16 bytes before its pixels, so 1000 bytes allow at most 62. Checking
    // before the resize keeps a false count from claiming huge memory.
    if (count > raw.size() / 16) return fail("more rectangles than it holds");
    textureWidth = int(w);
    textureHeight = int(h);
    pieces.resize(count);
    for (Piece& p : pieces) {
        uint32_t x, y, pw, ph;
        if (!r.get(x) || !r.get(y) || !r.get(pw) || !r.get(ph)) return fail("cut short");
        // x < w is tested first so that w - x cannot wrap, while x + pw could. With w 64 and x 60,
        // a width of 5 is refused.
        if (pw == 0 || ph == 0 || x >= w || y >= h || pw > w - x || ph > h - y) return fail("a rectangle outside its texture");
        p.x = int(x);
        p.y = int(y);
        p.width = int(pw);
        p.height = int(ph);
    }
    for (Piece& p : pieces) {
        const size_t n = size_t(p.width) * p.height * 4;
        if (r.at + n > raw.size()) return fail("cut short");
        p.pixels.assign(raw.begin() + long(r.at), raw.begin() + long(r.at + n));
        r.at += n;
    }
    // The length must match exactly; leftover bytes fail like missing ones.
    if (r.at != raw.size()) return fail("more bytes than its rectangles");
    return true;
}

std::vector<uint8_t> TexturePatch::serialize() const {
    std::vector<uint8_t> raw;
    put(raw, kMagic);
    put(raw, kVersion);
    put(raw, uint32_t(textureWidth));
    put(raw, uint32_t(textureHeight));
    put(raw, uint32_t(pieces.size()));
    for (const Piece& p : pieces) {
        put(raw, uint32_t(p.x));
        put(raw, uint32_t(p.y));
        put(raw, uint32_t(p.width));
        put(raw, uint32_t(p.height));
    }
    // A second pass, because parse reads all rectangles before any pixels. Each piece must hold
    // width * height * 4 bytes, the only clue to where the next one starts.
    for (const Piece& p : pieces) raw.insert(raw.end(), p.pixels.begin(), p.pixels.end());
    std::vector<uint8_t> out;
    codec::deflateZlib(raw.data(), raw.size(), out, 9);
    return out;
}

bool TexturePatch::apply(std::vector<uint8_t>& rgba, int width, int height, const std::string& what) const {
    // Checked before anything is written, so a refused patch leaves the pixels untouched.
    if (width != textureWidth || height != textureHeight || rgba.size() != size_t(width) * height * 4) {
        log("texture patch %s: made for %dx%d, the texture is %dx%d; it stays as it is", what.c_str(), textureWidth,
            textureHeight, width, height);
        return false;
    }
    // Piece rows are packed but texture rows lie a full width apart: at (10, 2) in a texture 100
    // wide, copying starts at byte (2 * 100 + 10) * 4 = 840. Where pieces overlap, the later one
    // wins.
    for (const Piece& p : pieces)
        for (int row = 0; row < p.height; ++row)
            std::memcpy(&rgba[(size_t(p.y + row) * width + p.x) * 4], &p.pixels[size_t(row) * p.width * 4],
                        size_t(p.width) * 4);
    return true;
}

}  // namespace engine
