/*
 * Loads PNG, PVR v3 and CCZ-wrapped PVR pictures into one tightly packed pixel buffer, converts
 * and premultiplies it, and writes it back in the same three formats. Loading goes from
 * initWithFile to initWithData, which picks a decoder by the first bytes; the decoders set the
 * image's members only once everything has succeeded, so a failed load leaves it empty. The PVR
 * and CCZ header parsers serve both full decoding and readImageHeader, which reports size and
 * format without building an image. Saving picks an encoder by extension and replaces the target
 * through a temporary file.
 */
#include "engine/Image.h"

#include <array>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/Codec.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr size_t kPvrHeaderBytes = 52;
constexpr size_t kCczHeaderBytes = 16;
constexpr uint32_t kPvrVersion = 0x03525650;
// Deflate cannot do better than about 1032:1; a PNG that claims more pixels than
// that ratio allows is lying, and we refuse it before allocating for it.
constexpr uint64_t kMaxDeflateRatio = 1100;

// Built byte by byte, so neither the host's byte order nor alignment matters. The casts come
// before the shifts because a byte promoted to int could overflow when shifted by 24. The caller
// guarantees four readable bytes.
uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readLe64(const uint8_t* p) { return uint64_t(readLe32(p)) | uint64_t(readLe32(p + 4)) << 32; }
uint32_t readBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t readBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putLe64(std::vector<uint8_t>& out, uint64_t v) {
    putLe32(out, uint32_t(v));
    putLe32(out, uint32_t(v >> 32));
}
void putBe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The size test comes first, as the subtraction would wrap for a string shorter than the
    // suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// ---- libpng glue ---------------------------------------------------------------
// libpng reports errors by longjmp. The functions below that sit between setjmp
// and libpng hold no objects with destructors, so nothing is skipped.

struct PngSource {
    const uint8_t* data;
    size_t length;
    size_t pos;
    // Stays an empty string until something fails; callers test its first byte to choose a
    // fallback message. The PNG writer uses this struct for the error text alone.
    char error[160];
};

// libpng does not allow an error handler to return, so this keeps the message and jumps to the
// setjmp of the running decode or encode function, which then returns 1.
void pngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source) std::snprintf(source->error, sizeof source->error, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // pos never passes length, so the subtraction cannot wrap, whereas pos + count could.
    // png_error does not return, so the copy below is reached only with enough bytes left.
    if (count > source->length - source->pos) png_error(png, "file is truncated");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

// Lives in decodePng's frame, outside the function that longjmp cuts short, so both vectors are
// still freed normally after a libpng error.
struct PngDecoded {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// 0 on success; otherwise the reason is in source.error.
int decodePngRaw(png_structp png, png_infop info, PngSource& source, PngDecoded& out) {
    // Must stand before the other libpng calls here: an error in any of them comes back to this
    // line and returns 1.
    if (setjmp(png_jmpbuf(png))) return 1;
    // The limits have to be set before png_read_info, which applies them while it parses the
    // header and the chunks before the pixels.
    png_set_user_limits(png, Image::kMaxDimension, Image::kMaxDimension);
    png_set_chunk_malloc_max(png, 16u << 20);
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    int channels = png_get_channels(png, info);
    // Size of the inflated data: each row has one filter byte plus its packed pixels rounded up to
    // whole bytes. A 1-bit grey picture of 10x4 takes 4 * (1 + 2) = 12 bytes.
    uint64_t rawBytes = uint64_t(h) * (1 + (uint64_t(w) * channels * bitDepth + 7) / 8);
    // The extra 4096 bytes give tiny files some slack. A 1000-byte file may claim up to 1000 *
    // 1100 + 4096 = 1,104,096 bytes.
    if (rawBytes > uint64_t(source.length) * kMaxDeflateRatio + 4096) {
        std::snprintf(source.error, sizeof source.error,
                      "claims %ux%u pixels, more than its %zu bytes can hold", unsigned(w), unsigned(h),
                      source.length);
        return 1;
    }

    // Together these settings turn each colour type and depth into 8-bit RGBA. Transparency from a
    // tRNS chunk becomes the alpha channel; a picture with neither that nor its own alpha gets a
    // constant 0xFF. The two cases exclude each other, so a pixel never gains two alpha bytes.
    bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image merge the passes of an interlaced file. Like the settings above, it must
    // precede png_read_update_info, which fixes the output layout.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The row pointers below are spaced w * 4 bytes apart, so a longer row would overwrite the
    // next one and run past the buffer at the last.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        std::snprintf(source.error, sizeof source.error, "unexpected row layout after expansion");
        return 1;
    }
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 4);
    out.rows.resize(h);
    // The pointers aim into out.pixels, which must not be resized until the read is over.
    for (png_uint_32 y = 0; y < h; ++y) out.rows[y] = out.pixels.data() + size_t(y) * w * 4;
    png_read_image(png, out.rows.data());
    // The pixels are complete here; trailing chunks (and a missing IEND) do not matter.
    return 0;
}

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Output goes to a vector in memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// The caller builds `rows` beforehand and owns `out`, so an error jump skips no destructor. After
// a failure `out` may hold part of a file, which the caller discards.
int encodePngRaw(png_structp png, png_infop info, const Image& image, std::vector<png_bytep>& rows,
                 std::vector<uint8_t>& out) {
    if (setjmp(png_jmpbuf(png))) return 1;
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return 0;
}

}  // namespace

// Anything but RGBA4444 counts as four bytes, so a new format needs its own case here and in
// pixelFormatName.
size_t bytesPerPixel(PixelFormat format) { return format == PixelFormat::RGBA4444 ? 2 : 4; }

const char* pixelFormatName(PixelFormat format) {
    return format == PixelFormat::RGBA4444 ? "RGBA4444" : "RGBA8888";
}

// Each length test guards the comparison after it, so data is not read when length is 0; callers
// pass 0 for a null pointer.
ImageFileKind sniffImageKind(const uint8_t* data, size_t length) {
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length >= 8 && std::memcmp(data, pngSignature, 8) == 0) return ImageFileKind::Png;
    if (length >= 4 && std::memcmp(data, "CCZ!", 4) == 0) return ImageFileKind::PvrCcz;
    if (length >= 4 && readLe32(data) == kPvrVersion) return ImageFileKind::Pvr;
    return ImageFileKind::Unknown;
}

// ---- pixels ---------------------------------------------------------------------

namespace pixels {

uint16_t pack4444(const Color4B& c) {
    // Rounds to the nearest of 16 levels: 200 gives (3000 + 127) / 255 = 12, which unpack4444
    // turns into 204.
    auto q = [](uint8_t v) { return uint16_t((v * 15 + 127) / 255); };
    return uint16_t(q(c.r) << 12 | q(c.g) << 8 | q(c.b) << 4 | q(c.a));
}

// Multiplying by 17 spreads 0..15 evenly over 0..255, with 15 giving exactly 255. Packing the
// result again returns the same word.
Color4B unpack4444(uint16_t w) {
    return {uint8_t(((w >> 12) & 0xF) * 17), uint8_t(((w >> 8) & 0xF) * 17), uint8_t(((w >> 4) & 0xF) * 17),
            uint8_t((w & 0xF) * 17)};
}

std::vector<uint8_t> rgba8888To4444(const uint8_t* src, size_t count) {
    // A table instead of four divisions a pixel: the map's slices and the
    // backgrounds pass through here as they load.
    static const std::array<uint8_t, 256> nibble = [] {
        std::array<uint8_t, 256> t{};
        // Same rounding as pack4444; the two must agree, or bulk conversion and single-pixel
        // packing would differ.
        for (unsigned v = 0; v < 256; ++v) t[v] = uint8_t((v * 15 + 127) / 255);
        return t;
    }();
    std::vector<uint8_t> out(count * 2);
    uint8_t* o = out.data();
    for (size_t i = 0; i < count; ++i, src += 4, o += 2) {
        // Stores the word low byte first: blue and alpha, then red and green. The pixel 255, 0,
        // 128, 255 becomes nibbles F, 0, 8, F, so word 0xF08F is stored as 8F F0.
        o[0] = uint8_t(nibble[src[2]] << 4 | nibble[src[3]]);
        o[1] = uint8_t(nibble[src[0]] << 4 | nibble[src[1]]);
    }
    return out;
}

std::vector<uint8_t> rgba4444To8888(const uint8_t* src, size_t count) {
    std::vector<uint8_t> out(count * 4);
    for (size_t i = 0; i < count; ++i) {
        Color4B c = unpack4444(uint16_t(src[i * 2] | src[i * 2 + 1] << 8));
        uint8_t* p = out.data() + i * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    return out;
}

void premultiply8888(uint8_t* rgba, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = rgba + i * 4;
        const unsigned a = p[3];
        if (a == 255) continue;  // most pixels of most pictures
        for (int k = 0; k < 3; ++k) {
            // (c·a + 127) / 255 without the division: the same for every c and a.
            const unsigned t = p[k] * a + 128;
            // For c = 200 and a = 128, t is 25728 and the result (25728 + 100) >> 8 = 100. Alpha
            // itself is left alone, as k stops at 2.
            p[k] = uint8_t((t + (t >> 8)) >> 8);
        }
    }
}

// The same scaling within four bits, adding 7 to round to nearest. Word 0xF808 has alpha 8: red 15
// becomes 127 / 15 = 8, green 8 becomes 71 / 15 = 4, giving 0x8408.
void premultiply4444(uint8_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned w = unsigned(words[i * 2]) | unsigned(words[i * 2 + 1]) << 8;
        unsigned a = w & 0xF;
        unsigned r = (((w >> 12) & 0xF) * a + 7) / 15;
        unsigned g = (((w >> 8) & 0xF) * a + 7) / 15;
        unsigned b = (((w >> 4) & 0xF) * a + 7) / 15;
        w = r << 12 | g << 8 | b << 4 | a;
        words[i * 2] = uint8_t(w);
        words[i * 2 + 1] = uint8_t(w >> 8);
    }
}

}  // namespace pixels

// ---- Image ----------------------------------------------------------------------

void Image::clear() {
    m_width = m_height = 0;
    m_format = PixelFormat::RGBA8888;
    m_premultiplied = false;
    m_pixels.clear();
    // Emptying a vector keeps its capacity; this asks for the memory back.
    m_pixels.shrink_to_fit();
}

bool Image::initWithPixels(int width, int height, PixelFormat format, std::vector<uint8_t> pixels,
                           bool premultiplied) {
    clear();
    // Checked before the multiplication below, where a negative size cast to size_t would turn
    // huge.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        log("image: unusable size %dx%d", width, height);
        return false;
    }
    size_t need = size_t(width) * size_t(height) * bytesPerPixel(format);
    // The size must match exactly; surplus bytes are refused too. pixelAt and the converters index
    // the buffer from width, height and format without checking it again.
    if (pixels.size() != need) {
        log("image: %dx%d %s needs %zu bytes, got %zu", width, height, pixelFormatName(format), need,
            pixels.size());
        return false;
    }
    m_width = width;
    m_height = height;
    m_format = format;
    m_premultiplied = premultiplied;
    m_pixels = std::move(pixels);
    return true;
}

bool Image::initWithFile(const std::string& name) {
    clear();
    std::vector<uint8_t> bytes;
    if (!FileUtils::instance().getData(name, bytes)) return false;  // FileUtils said why
    return initWithData(bytes.data(), bytes.size(), name.c_str());
}

bool Image::initWithData(const uint8_t* data, size_t length, const char* what) {
    // This releases the current pixels, so `data` must not point into this same image's buffer.
    clear();
    if (!what) what = "image";
    if (!data) length = 0;
    // The content decides, not the name: a PNG stored under a .pvr name still loads.
    switch (sniffImageKind(data, length)) {
        case ImageFileKind::Png: return decodePng(data, length, what);
        case ImageFileKind::Pvr: return decodePvr(data, length, what);
        case ImageFileKind::PvrCcz: return decodeCcz(data, length, what);
        case ImageFileKind::Unknown: break;
    }
    log("image: %s is not a PNG, PVR v3 or CCZ file (%zu bytes)", what, length);
    return false;
}

bool Image::decodePng(const uint8_t* data, size_t length, const char* what) {
    PngSource source{data, length, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since info stays null when png could not be created.
    // png_destroy_read_struct accepts a null png.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        log("image: %s: cannot start the PNG reader", what);
        return false;
    }
    PngDecoded decoded;
    int rc = decodePngRaw(png, info, source, decoded);
    // Runs after success and failure alike, before the result is looked at, so neither path leaks
    // the libpng structures.
    png_destroy_read_struct(&png, &info, nullptr);
    if (rc != 0) {
        log("image: %s: bad PNG: %s", what, source.error[0] ? source.error : "unknown error");
        return false;
    }
    m_width = int(decoded.width);
    m_height = int(decoded.height);
    m_format = PixelFormat::RGBA8888;
    m_premultiplied = false;
    m_pixels = std::move(decoded.pixels);
    return true;
}

namespace {

// What a PVR v3 header says, checked against the bytes that follow it.
struct PvrHeader {
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8888;
    bool premultiplied = false;
    size_t pixelOffset = 0;  // where the first mip level starts
    size_t pixelBytes = 0;   // bytes of the first mip level
};

// `checkPixels` = false reads a header whose pixels are not at hand (only the
// file's first bytes were inflated): sizes and format are checked, not the length.
bool parsePvrHeader(const uint8_t* data, size_t length, const char* what, bool checkPixels, PvrHeader& out) {
    if (length < kPvrHeaderBytes) {
        log("image: %s: %zu bytes is too short for a PVR v3 header", what, length);
        return false;
    }
    // Fields are little-endian at fixed offsets, with height ahead of width. The last one ends at
    // byte 52, so the length test above covers all these reads. The version word at offset 0 is
    // not tested here; callers identify the data with sniffImageKind first.
    uint32_t flags = readLe32(data + 4);
    uint64_t format = readLe64(data + 8);
    uint32_t height = readLe32(data + 24);
    uint32_t width = readLe32(data + 28);
    uint32_t depth = readLe32(data + 32);
    uint32_t surfaces = readLe32(data + 36);
    uint32_t faces = readLe32(data + 40);
    uint32_t mips = readLe32(data + 44);
    uint32_t metadata = readLe32(data + 48);

    PixelFormat pixelFormat;
    if (format == Image::kPvrRgba8888) {
        pixelFormat = PixelFormat::RGBA8888;
    } else if (format == Image::kPvrRgba4444) {
        pixelFormat = PixelFormat::RGBA4444;
    } else {
        log("image: %s: unsupported PVR pixel format 0x%016llx", what, static_cast<unsigned long long>(format));
        return false;
    }
    if (width == 0 || height == 0 || width > uint32_t(Image::kMaxDimension) ||
        height > uint32_t(Image::kMaxDimension)) {
        log("image: %s: PVR size %ux%u is outside 1..%d", what, width, height, Image::kMaxDimension);
        return false;
    }
    if (depth != 1 || surfaces != 1 || faces != 1) {
        log("image: %s: PVR is not a single 2D surface (depth %u, surfaces %u, faces %u)", what, depth, surfaces,
            faces);
        return false;
    }
    // More than one level is accepted, since the first is the one used.
    if (mips == 0) {
        log("image: %s: PVR has no mip levels", what);
        return false;
    }
    // Width and height are already range-checked, and the product is widened to size_t before
    // multiplying.
    size_t need = size_t(width) * height * bytesPerPixel(pixelFormat);
    if (checkPixels) {
        size_t afterHeader = length - kPvrHeaderBytes;
        if (metadata > afterHeader) {
            log("image: %s: PVR metadata (%u bytes) runs past the end of the file", what, metadata);
            return false;
        }
        // Neither subtraction can wrap: length is at least the header size and metadata was just
        // compared. A 100x50 RGBA4444 picture with 20 bytes of metadata needs 52 + 20 + 10000 =
        // 10072 bytes; anything beyond, such as smaller mip levels, is allowed.
        size_t available = afterHeader - metadata;
        if (need > available) {
            log("image: %s: PVR %ux%u %s needs %zu bytes of pixels, file has %zu", what, width, height,
                pixelFormatName(pixelFormat), need, available);
            return false;
        }
    }
    out.width = int(width);
    out.height = int(height);
    out.format = pixelFormat;
    out.premultiplied = (flags & Image::kPvrFlagPremultiplied) != 0;
    // With checkPixels false this offset has not been compared with any length, so the caller must
    // do that before using it.
    out.pixelOffset = kPvrHeaderBytes + metadata;
    out.pixelBytes = need;
    return true;
}

// The CCZ wrapper's header: true with the length of the PVR file it holds.
bool parseCczHeader(const uint8_t* data, size_t length, const char* what, uint32_t& expected) {
    if (length < kCczHeaderBytes) {
        log("image: %s: %zu bytes is too short for a CCZ header", what, length);
        return false;
    }
    // The CCZ header is big-endian, unlike the PVR header inside it.
    uint16_t compression = readBe16(data + 4);
    uint16_t version = readBe16(data + 6);
    expected = readBe32(data + 12);
    if (compression != 0) {
        log("image: %s: CCZ compression %u is not zlib (0)", what, compression);
        return false;
    }
    if (version != 2) {
        log("image: %s: CCZ version %u is not 2", what, version);
        return false;
    }
    // The lower bound also protects decodeCcz, which subtracts the PVR header size from this
    // length.
    if (expected < kPvrHeaderBytes || expected > Image::kMaxPvrBytes) {
        log("image: %s: CCZ uncompressed length %u is outside %zu..%zu", what, expected, kPvrHeaderBytes,
            Image::kMaxPvrBytes);
        return false;
    }
    return true;
}

}  // namespace

bool Image::decodePvr(const uint8_t* data, size_t length, const char* what) {
    PvrHeader h;
    if (!parsePvrHeader(data, length, what, true, h)) return false;
    // The offset and byte count were checked against length in parsePvrHeader, so the copy stays
    // inside data.
    const uint8_t* pixels = data + h.pixelOffset;
    m_width = h.width;
    m_height = h.height;
    m_format = h.format;
    m_premultiplied = h.premultiplied;
    m_pixels.assign(pixels, pixels + h.pixelBytes);  // the first (largest) mip level only
    return true;
}

// Reads the stream strictly forward: the PVR header, any metadata, the first mip level, then the
// rest. The picture is accepted only if the stream ends exactly at the length the CCZ header
// gives.
bool Image::decodeCcz(const uint8_t* data, size_t length, const char* what) {
    uint32_t expected = 0;
    if (!parseCczHeader(data, length, what, expected)) return false;
    // Straight into buffers of their size: the PVR header, then the pixels into
    // the image's own buffer; metadata and smaller mip levels are passed over.
    codec::Inflater in(data + kCczHeaderBytes, length - kCczHeaderBytes, codec::Wrapper::Zlib, what);
    // Returns false in each case, so a failing step can log and leave with `return report()`.
    auto report = [&]() {
        if (in.stop() == codec::Inflater::Stop::Ended)
            log("image: %s: CCZ inflates to %zu bytes, its header says %u", what, in.produced(), expected);
        if (in.stop() == codec::Inflater::Stop::More)
            log("image: %s: CCZ grows past its limit of %u bytes (its header's length)", what, expected);
        return false;  // a broken stream was logged by the inflater
    };
    uint8_t header[kPvrHeaderBytes];
    if (!in.read(header, sizeof header)) return report();
    // Needed before parsePvrHeader, which would take any 52 bytes as a header.
    if (sniffImageKind(header, sizeof header) != ImageFileKind::Pvr) {
        log("image: %s: CCZ does not hold a PVR v3 file", what);
        return false;
    }
    PvrHeader h;
    if (!parsePvrHeader(header, sizeof header, what, false, h)) return false;
    // Tested before the pixel buffer is allocated. A 64x64 RGBA8888 picture needs 52 + 16384 =
    // 16436 bytes, so a CCZ length of 16000 is refused. Past this point, the pixel buffer is also
    // bounded by kMaxPvrBytes.
    if (h.pixelOffset + h.pixelBytes > expected) {
        // The CCZ's length is short of what the PVR says it holds: one of them lies.
        if (in.skip(expected - kPvrHeaderBytes) && !in.atEnd() && in.stop() == codec::Inflater::Stop::More)
            return report();
        // Passing `expected` as the length is fine although `header` holds 52 bytes: the parser
        // reads just those and uses the length for arithmetic. It is bound to fail here, because
        // the needed size exceeds `expected`.
        parsePvrHeader(header, expected, what, true, h);  // logs what the PVR lacks
        return false;
    }
    std::vector<uint8_t> pixels(h.pixelBytes);
    // The order follows the stream, and the sizes add up to `expected`. With 16500 expected, 15
    // bytes of metadata and 8192 of pixels, it skips 15, reads 8192 and skips 16500 - 67 - 8192 =
    // 8241. The check above keeps these subtractions from wrapping.
    if (!in.skip(h.pixelOffset - kPvrHeaderBytes) || !in.read(pixels.data(), pixels.size()) ||
        !in.skip(expected - h.pixelOffset - h.pixelBytes) || !in.atEnd())
        return report();
    m_width = h.width;
    m_height = h.height;
    m_format = h.format;
    m_premultiplied = h.premultiplied;
    m_pixels = std::move(pixels);  // the first (largest) mip level only
    return true;
}

bool readImageHeader(const uint8_t* data, size_t length, ImageHeader& out, const char* what) {
    // Reset first, so a failed call leaves default values rather than those of an earlier picture.
    out = ImageHeader();
    if (!what) what = "image";
    if (!data) length = 0;
    PvrHeader h;
    switch (sniffImageKind(data, length)) {
        case ImageFileKind::Png:
            // The signature, then the IHDR chunk: length, "IHDR", width and height big-endian.
            if (length < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) {
                log("image: %s: bad PNG: no IHDR chunk first", what);
                return false;
            }
            // The signature takes 8 bytes and the chunk's length and name 8 more, so width starts
            // at 16. A value too large for int turns negative and is caught by the test for <= 0.
            out.width = int(readBe32(data + 16));
            out.height = int(readBe32(data + 20));
            if (out.width <= 0 || out.height <= 0 || out.width > Image::kMaxDimension ||
                out.height > Image::kMaxDimension) {
                log("image: %s: PNG size %dx%d is outside 1..%d", what, out.width, out.height, Image::kMaxDimension);
                out = ImageHeader();
                return false;
            }
            return true;
        case ImageFileKind::Pvr:
            // The whole file is at hand, so its length is checked too: a PVR with its pixels cut
            // off fails here although only the header is wanted.
            if (!parsePvrHeader(data, length, what, true, h)) return false;
            break;
        case ImageFileKind::PvrCcz: {
            uint32_t expected = 0;
            if (!parseCczHeader(data, length, what, expected)) return false;
            std::vector<uint8_t> head;
            if (!codec::inflatePrefix(data + kCczHeaderBytes, length - kCczHeaderBytes, codec::Wrapper::Zlib,
                                      kPvrHeaderBytes, head, what))
                return false;  // inflate logged the reason
            if (sniffImageKind(head.data(), head.size()) != ImageFileKind::Pvr) {
                log("image: %s: CCZ does not hold a PVR v3 file", what);
                return false;
            }
            // The pixels were not inflated, so their length goes unchecked: a CCZ accepted here
            // can still fail in decodeCcz.
            if (!parsePvrHeader(head.data(), head.size(), what, false, h)) return false;
            break;
        }
        case ImageFileKind::Unknown:
            log("image: %s is not a PNG, PVR v3 or CCZ file (%zu bytes)", what, length);
            return false;
    }
    out.width = h.width;
    out.height = h.height;
    out.format = h.format;
    out.premultiplied = h.premultiplied;
    return true;
}

// Coordinates outside the picture give transparent black, which also covers an empty image.
// Colours come back as stored, premultiplied or not.
Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    size_t i = size_t(y) * m_width + x;
    if (m_format == PixelFormat::RGBA4444)
        return pixels::unpack4444(uint16_t(m_pixels[i * 2] | m_pixels[i * 2 + 1] << 8));
    const uint8_t* p = m_pixels.data() + i * 4;
    return {p[0], p[1], p[2], p[3]};
}

Image Image::convertedTo(PixelFormat format) const {
    if (format == m_format || empty()) return *this;
    Image out;
    out.m_width = m_width;
    out.m_height = m_height;
    out.m_premultiplied = m_premultiplied;
    size_t count = size_t(m_width) * m_height;
    // There are two formats and the target differs from the current one, so the target alone tells
    // which way to convert. Going to RGBA4444 loses precision that converting back does not
    // restore.
    out.m_pixels = format == PixelFormat::RGBA4444 ? pixels::rgba8888To4444(m_pixels.data(), count)
                                                   : pixels::rgba4444To8888(m_pixels.data(), count);
    out.m_format = format;
    return out;
}

void Image::premultiplyAlpha() {
    // The flag makes a second call do nothing. Without it, colour 200 at alpha 128 would drop to
    // 100 and then to 50.
    if (m_premultiplied || empty()) return;
    size_t count = size_t(m_width) * m_height;
    if (m_format == PixelFormat::RGBA4444) {
        pixels::premultiply4444(m_pixels.data(), count);
    } else {
        pixels::premultiply8888(m_pixels.data(), count);
    }
    m_premultiplied = true;
}

bool Image::encodePvr(std::vector<uint8_t>& out) const {
    out.clear();
    if (empty()) {
        log("image: cannot write an empty image as PVR");
        return false;
    }
    out.reserve(kPvrHeaderBytes + m_pixels.size());
    // The order and widths must match the offsets in parsePvrHeader: two 4-byte fields, one of 8,
    // then nine of 4 make 52 bytes.
    putLe32(out, kPvrVersion);
    putLe32(out, m_premultiplied ? kPvrFlagPremultiplied : 0);
    putLe64(out, m_format == PixelFormat::RGBA4444 ? kPvrRgba4444 : kPvrRgba8888);
    putLe32(out, 0);  // colour space: linear
    putLe32(out, 0);  // channel type: unsigned byte, normalised
    putLe32(out, uint32_t(m_height));
    putLe32(out, uint32_t(m_width));
    putLe32(out, 1);  // depth
    putLe32(out, 1);  // surfaces
    putLe32(out, 1);  // faces
    putLe32(out, 1);  // mip levels
    putLe32(out, 0);  // metadata bytes
    out.insert(out.end(), m_pixels.begin(), m_pixels.end());
    return true;
}

bool Image::encodePvrCcz(std::vector<uint8_t>& out) const {
    out.clear();
    std::vector<uint8_t> pvr, packed;
    if (!encodePvr(pvr)) return false;
    if (!codec::deflateZlib(pvr.data(), pvr.size(), packed)) return false;
    out.reserve(kCczHeaderBytes + packed.size());
    out.insert(out.end(), {'C', 'C', 'Z', '!'});
    putBe16(out, 0);  // zlib
    putBe16(out, 2);  // version
    putBe32(out, 0);  // reserved
    // The length before compression, which decodeCcz requires the inflated stream to match
    // exactly.
    putBe32(out, uint32_t(pvr.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return true;
}

bool Image::encodePng(std::vector<uint8_t>& out) const {
    out.clear();
    if (empty()) {
        log("image: cannot write an empty image as PNG");
        return false;
    }
    // The encoder writes 8-bit RGBA, so RGBA4444 is widened first. The row pointers aim into this
    // copy, which must outlive the encodePngRaw call.
    const Image wide = convertedTo(PixelFormat::RGBA8888);
    std::vector<png_bytep> rows(static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y) rows[y] = const_cast<png_bytep>(wide.m_pixels.data() + size_t(y) * m_width * 4);
    PngSource errors{nullptr, 0, 0, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int rc = info ? encodePngRaw(png, info, wide, rows, out) : 1;
    png_destroy_write_struct(&png, &info);
    if (rc != 0) {
        // Drops whatever the encoder had appended before the error.
        out.clear();
        log("image: PNG writer failed: %s", errors.error[0] ? errors.error : "cannot start libpng");
        return false;
    }
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    std::vector<uint8_t> bytes;
    bool ok;
    if (endsWith(path, ".pvr.ccz")) {
        ok = encodePvrCcz(bytes);
    } else if (endsWith(path, ".pvr")) {
        ok = encodePvr(bytes);
    } else if (endsWith(path, ".png")) {
        ok = encodePng(bytes);
    } else {
        log("image: \"%s\" has no .png, .pvr or .pvr.ccz extension", path.c_str());
        return false;
    }
    // Encoding is finished before the disk is touched, so a failed encode leaves no temporary
    // file.
    if (!ok) return false;
    // Written next to its place and renamed over it once whole: a full disk or a
    // crash leaves the old file or none, never an empty or cut picture.
    std::string temp = path + ".part-XXXXXX";
    // Replaces the X's in temp with a unique suffix, so two saves to one path do not share a file.
    // Staying in the target's directory keeps the rename within one file system. mkstemp makes the
    // file readable by its owner alone, hence the fchmod.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        log("image: cannot create \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    FILE* f = ::fdopen(fd, "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fflush comes first in the condition, so buffered bytes are pushed out and a full disk shows
    // up here, before the rename.
    written = f && std::fflush(f) == 0 && written;
    // Saved now because closing may overwrite errno.
    const int err = errno;
    // If fdopen failed, the descriptor still has to be closed directly; otherwise fclose closes it
    // as well. The close stands before `&& written`, so it runs even after a failed write.
    written = (f ? std::fclose(f) : ::close(fd)) == 0 && written;
    if (written && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    // If `written` is still true, the rename failed and errno is its own. Otherwise the saved
    // value is used, or EIO when no error number was set.
    log("image: cannot write \"%s\": %s", path.c_str(), std::strerror(written ? errno : (err ? err : EIO)));
    std::remove(temp.c_str());
    return false;
}

}  // namespace engine
