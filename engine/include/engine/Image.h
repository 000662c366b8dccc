#pragma once
// Decoded pixels, and the readers and writers for the image files the game ships:
// PNG, PVR v3 and PVR v3 wrapped in a zlib-compressed CCZ container (".pvr.ccz").
//
// An Image is a plain value: width × height pixels, rows top-down, no padding
// between rows. Memory per pixel:
//   RGBA8888  4 bytes  (bytes R, G, B, A in that order)
//   RGBA4444  2 bytes  (one little-endian 16-bit word, R in bits 15-12, G 11-8,
//                       B 7-4, A 3-0), half of RGBA8888
// so a 1024×1024 atlas takes 4 MiB as RGBA8888 and 2 MiB as RGBA4444.
//
// Loading never throws: a file that is missing, of an unknown kind, or whose
// header disagrees with its data (sizes larger than the data, metadata running
// past the end, more than kMaxDimension pixels a side, a 3D/array/cube texture,
// mip levels that do not fit) leaves the Image empty, logs one line and
// returns false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

enum class PixelFormat { RGBA8888, RGBA4444 };

// Bytes one pixel takes in memory: 4 or 2.
size_t bytesPerPixel(PixelFormat format);
// "RGBA8888" / "RGBA4444", the spelling sprite-sheet metadata uses.
const char* pixelFormatName(PixelFormat format);

// What a buffer holds, judged by its first bytes only.
enum class ImageFileKind { Unknown, Png, Pvr, PvrCcz };
ImageFileKind sniffImageKind(const uint8_t* data, size_t length);

class Image {
public:
    // Largest width or height accepted from a file.
    static constexpr int kMaxDimension = 8192;
    // Largest PVR file (after CCZ inflation) we are willing to hold: the biggest
    // RGBA8888 surface plus room for header and metadata.
    static constexpr size_t kMaxPvrBytes = 52u + (1u << 20) + size_t(kMaxDimension) * kMaxDimension * 4u;
    // PVR v3 pixel format codes (channel letters and bit counts packed in a u64).
    static constexpr uint64_t kPvrRgba8888 = 0x0808080861626772ull;
    static constexpr uint64_t kPvrRgba4444 = 0x0404040461626772ull;
    static constexpr uint32_t kPvrFlagPremultiplied = 0x02;

    Image() = default;

    // Takes `pixels` as they are; they must hold width × height × bytesPerPixel
    // bytes. False (image left empty, one log line) on a size mismatch or
    // non-positive or over-large dimensions.
    bool initWithPixels(int width, int height, PixelFormat format, std::vector<uint8_t> pixels,
                        bool premultiplied = false);
    // Reads a bare name through the FileUtils search paths, then decodes it.
    bool initWithFile(const std::string& name);
    // Decodes PNG, PVR v3 or CCZ-wrapped PVR v3 by sniffing the content (the
    // name does not matter). `what` names the data in log lines.
    bool initWithData(const uint8_t* data, size_t length, const char* what = "image");

    bool empty() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_format; }
    // True when the colour channels are already multiplied by alpha (PVR flag
    // 0x02, or after premultiplyAlpha()). PNG files always decode straight.
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedFlag(bool premultiplied) { m_premultiplied = premultiplied; }
    size_t rowBytes() const { return size_t(m_width) * bytesPerPixel(m_format); }
    const std::vector<uint8_t>& data() const { return m_pixels; }
    std::vector<uint8_t>& data() { return m_pixels; }

    // The pixel at (x, y), y down from the top row, expanded to 8 bits a channel.
    // Transparent black when out of range.
    Color4B pixelAt(int x, int y) const;

    // A copy in another format; reducing to 4444 rounds each channel to the
    // nearest 4-bit value, widening replicates the nibble (0xA -> 0xAA).
    Image convertedTo(PixelFormat format) const;
    // Multiplies colour by alpha once; does nothing when already premultiplied.
    void premultiplyAlpha();

    // Writers. They fail (false, one log line) only on an empty image.
    // PVR v3 with no metadata and one mip level, in this image's pixel format.
    bool encodePvr(std::vector<uint8_t>& out) const;
    // The PVR bytes deflated inside a CCZ header (what ".pvr.ccz" files hold).
    bool encodePvrCcz(std::vector<uint8_t>& out) const;
    // 8-bit RGBA PNG (4444 is widened first). Pixels are written as they are,
    // premultiplied or not; PNG readers will take them as straight alpha.
    bool encodePng(std::vector<uint8_t>& out) const;
    // Picks the writer from the extension (".png", ".pvr", ".pvr.ccz") and
    // writes the file at `path` (not through the search paths).
    bool saveToFile(const std::string& path) const;

private:
    bool decodePng(const uint8_t* data, size_t length, const char* what);
    bool decodePvr(const uint8_t* data, size_t length, const char* what);
    bool decodeCcz(const uint8_t* data, size_t length, const char* what);
    void clear();

    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::RGBA8888;
    bool m_premultiplied = false;
    std::vector<uint8_t> m_pixels;
};

// What an image file's header says, for callers that need the size and not
// the pixels (a player that never draws). PNG: the IHDR chunk, straight alpha
// in RGBA8888 (what decoding gives). PVR: the header. CCZ: the header of the
// PVR inside, inflating only its first bytes. False (one log line, `out`
// zeroed) when the header is broken or of an unknown kind.
struct ImageHeader {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA8888;
    bool premultiplied = false;
};
bool readImageHeader(const uint8_t* data, size_t length, ImageHeader& out, const char* what = "image");

// Pixel helpers, for one pixel or whole buffers.
namespace pixels {

// Packs into the RGBA4444 word, rounding each channel to nearest.
uint16_t pack4444(const Color4B& c);
// Widens an RGBA4444 word; each nibble n becomes n × 17.
Color4B unpack4444(uint16_t word);
// `count` pixels from RGBA8888 bytes to RGBA4444 little-endian words and back.
std::vector<uint8_t> rgba8888To4444(const uint8_t* src, size_t count);
std::vector<uint8_t> rgba4444To8888(const uint8_t* src, size_t count);
// In place: colour = round(colour × alpha / max).
void premultiply8888(uint8_t* rgba, size_t count);
void premultiply4444(uint8_t* words, size_t count);

}  // namespace pixels
}  // namespace engine
