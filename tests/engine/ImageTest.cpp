/*
 * Tests pixel conversion, the PNG, PVR and CCZ readers and writers, and the header-only reader.
 * Good files come from the engine's own writers, or from libpng for PNG flavours the writer does
 * not make. The bad ones are mostly good files with a few bytes replaced or cut, so that a single
 * claim is false. Such tests share a pattern: the call fails, the result is left empty and the one
 * log line names the reason. The helpers that patch headers rely on fixed byte offsets in the
 * formats.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Codec.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// A small picture with every channel varying, so swapped channels or rows show.
Image gradient(int w, int h, PixelFormat format = PixelFormat::RGBA8888) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The casts wrap modulo 256, so wide pictures are fine: x = 7 gives 280, stored as 24.
            px.push_back(uint8_t(x * 40));
            px.push_back(uint8_t(y * 50));
            px.push_back(uint8_t(255 - x * 20 - y * 10));
            px.push_back(uint8_t(60 + x * 30 + y));
        }
    }
    Image img;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(img.initWithPixels(w, h, PixelFormat::RGBA8888, px));
    return img.convertedTo(format);
}

// ---- hand-made PNG files ---------------------------------------------------------------

struct PngRecipe {
    // The recipes below are brace lists, so the order of these fields is part of their meaning.
    int width, height, colorType, bitDepth;
    std::vector<uint8_t> rows;  // packed rows, as libpng takes them
    std::vector<png_color> palette = {};
    // May be shorter than the palette. Entries without an alpha here are opaque.
    std::vector<uint8_t> trnsAlpha = {};  // palette alphas
    // When set, trns names the one grey or RGB colour that becomes fully transparent.
    bool trnsColor = false;
    png_color_16 trns{};
    bool interlaced = false;
};

// libpng calls this for each chunk of output. The io pointer is the vector makePng() passed to
// png_set_write_fn, which has to stay alive until the write ends.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Encodes a recipe with libpng directly, bypassing the engine's writer. The result is empty after
// a libpng error, which then makes the decode in the calling test fail as well.
std::vector<uint8_t> makePng(const PngRecipe& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must be set before the first call that
    // can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test image";
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), int(s.trnsAlpha.size()), nullptr);
    // The cast is needed because the recipe is const and png_set_tRNS takes a plain pointer.
    if (s.trnsColor) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&s.trns));
    png_write_info(png, info);
    // Derived from the total, so rows must hold exactly height rows of equal length, padding bits
    // included.
    size_t rowBytes = s.rows.size() / size_t(s.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < s.height; ++y) rows.push_back(const_cast<png_bytep>(s.rows.data() + y * rowBytes));
    // Takes the full rows even for an interlaced file and makes the seven passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// PNG and CCZ store numbers with the high byte first. The caller makes sure that four bytes are
// there.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
// The PVR header has its fields low byte first, unlike the other two formats.
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Rewrites the IHDR size and fixes its CRC, so only the claim is wrong.
void setPngSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is at 16
    // and the height at 20.
    putBe32(png, 16, w);
    putBe32(png, 20, h);
    // The CRC covers the 4 type bytes and the 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29.
    uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    putBe32(png, 29, crc);
}

// Any kind other than Png and Pvr is written as CCZ.
std::vector<uint8_t> encode(const Image& img, ImageFileKind kind) {
    std::vector<uint8_t> out;
    bool ok = kind == ImageFileKind::Png ? img.encodePng(out)
              : kind == ImageFileKind::Pvr ? img.encodePvr(out)
                                           : img.encodePvrCcz(out);
    EXPECT_TRUE(ok);
    return out;
}

// Bytes of a CCZ file around arbitrary content, with a chosen header.
std::vector<uint8_t> ccz(const std::vector<uint8_t>& content, uint16_t compression = 0, uint16_t version = 2,
                         int64_t claimedLength = -1) {
    std::vector<uint8_t> packed;
    // The content is deflated whatever the compression field claims, so a test can make the header
    // lie about it.
    EXPECT_TRUE(codec::deflateZlib(content.data(), content.size(), packed));
    // A negative length means the true one. The parameter is 64 bits wide so that a claim such as
    // 0xFFFFFFF0 stays positive and is not taken for that default.
    uint32_t len = claimedLength < 0 ? uint32_t(content.size()) : uint32_t(claimedLength);
    const uint8_t head[16] = {'C', 'C', 'Z', '!', uint8_t(compression >> 8), uint8_t(compression),
                              uint8_t(version >> 8), uint8_t(version), 0, 0, 0, 0,
                              uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)};
    std::vector<uint8_t> out(sizeof head + packed.size());
    std::memcpy(out.data(), head, sizeof head);
    std::memcpy(out.data() + sizeof head, packed.data(), packed.size());
    return out;
}

// Runs one bad file through the decoder and checks the three things a caller sees: false, an empty
// image and a single log line containing needle. The name tells which table row failed.
void expectFailsWithOneLine(const std::vector<uint8_t>& bytes, const std::string& needle, const std::string& name) {
    test::LogCapture logs;
    Image img;
    EXPECT_FALSE(img.initWithData(bytes.data(), bytes.size(), "bad.img")) << name;
    EXPECT_TRUE(img.empty()) << name;
    EXPECT_EQ(img.width(), 0) << name;
    // ASSERT, because the next line reads the first entry.
    ASSERT_EQ(logs.lines().size(), 1u) << name;
    EXPECT_NE(logs.lines()[0].find(needle), std::string::npos) << name << ": " << logs.lines()[0];
}

}  // namespace

// ---- pixel formats -----------------------------------------------------------------------

TEST(ImagePixels, Pack4444RoundsEachChannelToNearest) {
    // A nibble n stands for n * 17, so the steps change midway: 8 / 17 = 0.47 goes to 0 and 9 / 17
    // = 0.53 to 1. The table holds values on both sides of several such edges.
    struct Case {
        uint8_t in;
        unsigned nibble;
    } cases[] = {{0, 0}, {8, 0}, {9, 1}, {17, 1}, {25, 1}, {26, 2}, {127, 7}, {128, 8},
                 {238, 14}, {246, 14}, {247, 15}, {255, 15}};
    for (const Case& c : cases) {
        // The other channels are zero, so comparing the whole word also shows a value landing in
        // the wrong nibble.
        EXPECT_EQ(pixels::pack4444({c.in, 0, 0, 0}), c.nibble << 12) << int(c.in);
        EXPECT_EQ(pixels::pack4444({0, c.in, 0, 0}), c.nibble << 8) << int(c.in);
        EXPECT_EQ(pixels::pack4444({0, 0, c.in, 0}), c.nibble << 4) << int(c.in);
        EXPECT_EQ(pixels::pack4444({0, 0, 0, c.in}), c.nibble) << int(c.in);
    }
    // Nearest for every byte: no other nibble is closer.
    for (int v = 0; v < 256; ++v) {
        int n = pixels::pack4444({uint8_t(v), 0, 0, 0}) >> 12;
        // 17 is odd, so no byte lies exactly halfway between two nibbles and the nearest one is
        // unique.
        for (int other = 0; other < 16; ++other) EXPECT_LE(std::abs(n * 17 - v), std::abs(other * 17 - v)) << v;
    }
}

TEST(ImagePixels, Widening4444ReplicatesNibblesAndRoundTrips) {
    EXPECT_EQ(pixels::unpack4444(0xF00F), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pixels::unpack4444(0x1234), Color4B(0x11, 0x22, 0x33, 0x44));
    for (unsigned n = 0; n < 16; ++n) {
        // Gives the four channels mostly different nibbles while red runs through all 16. For n =
        // 3 the word is 0x3C36.
        uint16_t w = uint16_t(n << 12 | (15 - n) << 8 | n << 4 | (n ^ 5));
        EXPECT_EQ(pixels::pack4444(pixels::unpack4444(w)), w);
    }
}

TEST(ImagePixels, Buffers4444AreLittleEndianWordsWithRedOnTop) {
    const uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44, 255, 0, 0, 255};
    std::vector<uint8_t> words = pixels::rgba8888To4444(rgba, 2);
    EXPECT_EQ(words, (std::vector<uint8_t>{0x34, 0x12, 0x0F, 0xF0}));
    // Exact here because the bytes are all multiples of 17. Other values lose precision.
    EXPECT_EQ(pixels::rgba4444To8888(words.data(), 2), std::vector<uint8_t>(rgba, rgba + 8));

    Image img = gradient(3, 2);
    Image small = img.convertedTo(PixelFormat::RGBA4444);
    EXPECT_EQ(small.data().size(), img.data().size() / 2);  // half the memory
    EXPECT_EQ(small.rowBytes(), 6u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            Color4B a = img.pixelAt(x, y), b = small.pixelAt(x, y);
            // Steps are 17 apart, so rounding to the nearest moves a channel by 8 at most.
            EXPECT_LE(std::abs(a.r - b.r), 8);
            EXPECT_LE(std::abs(a.a - b.a), 8);
        }
    }
}

TEST(ImagePixels, PremultiplyRoundsAndHappensOnce) {
    Image img;
    // Blue tells rounding from truncation: 51 * 128 / 255 = 25.6 must become 26. The second pixel
    // has alpha 0, so its white must vanish.
    ASSERT_TRUE(img.initWithPixels(2, 1, PixelFormat::RGBA8888, {200, 100, 51, 128, 255, 255, 255, 0}));
    img.premultiplyAlpha();
    EXPECT_TRUE(img.hasPremultipliedAlpha());
    EXPECT_EQ(img.pixelAt(0, 0), Color4B(100, 50, 26, 128));
    EXPECT_EQ(img.pixelAt(1, 0), Color4B(0, 0, 0, 0));
    // Without the flag this would scale again and turn 100 into 50.
    img.premultiplyAlpha();  // already done: unchanged
    EXPECT_EQ(img.pixelAt(0, 0), Color4B(100, 50, 26, 128));

    Image small;
    // r 15, g 8, b 1, a 8  ->  r 8, g 4, b 1 (0.53 rounds up), a 8
    ASSERT_TRUE(small.initWithPixels(1, 1, PixelFormat::RGBA4444, {0x18, 0xF8}));
    small.premultiplyAlpha();
    EXPECT_EQ(small.data(), (std::vector<uint8_t>{0x18, 0x84}));
}

TEST(ImagePixels, InitWithPixelsChecksSize) {
    test::LogCapture logs;
    Image img;
    // Four pixels of 4 bytes need 16, so this is one byte short.
    EXPECT_FALSE(img.initWithPixels(2, 2, PixelFormat::RGBA8888, std::vector<uint8_t>(15)));
    EXPECT_FALSE(img.initWithPixels(0, 2, PixelFormat::RGBA8888, {}));
    // The byte count is right, 9000 * 2, so the width above 8192 is the sole reason to refuse.
    EXPECT_FALSE(img.initWithPixels(9000, 1, PixelFormat::RGBA4444, std::vector<uint8_t>(18000)));
    EXPECT_TRUE(img.empty());
    EXPECT_EQ(logs.count("image:"), 3u);
    EXPECT_TRUE(img.initWithPixels(2, 2, PixelFormat::RGBA4444, std::vector<uint8_t>(8)));
}

// ---- round trips ---------------------------------------------------------------------------

TEST(ImageCodecs, EveryWriterRoundTripsThroughTheSniffingReader) {
    // PNG appears just once, with RGBA8888 and plain alpha, because it does not bring the 4444
    // format back. The PVR kinds must keep both format and flag.
    struct Case {
        ImageFileKind kind;
        PixelFormat format;
        bool premultiplied;
    } cases[] = {
        {ImageFileKind::Pvr, PixelFormat::RGBA8888, false},    {ImageFileKind::Pvr, PixelFormat::RGBA4444, true},
        {ImageFileKind::PvrCcz, PixelFormat::RGBA8888, true},  {ImageFileKind::PvrCcz, PixelFormat::RGBA4444, false},
        {ImageFileKind::Png, PixelFormat::RGBA8888, false},
    };
    for (const Case& c : cases) {
        Image img = gradient(5, 3, c.format);
        img.setPremultipliedFlag(c.premultiplied);
        std::vector<uint8_t> bytes = encode(img, c.kind);
        EXPECT_EQ(sniffImageKind(bytes.data(), bytes.size()), c.kind);
        Image back;
        ASSERT_TRUE(back.initWithData(bytes.data(), bytes.size()));
        EXPECT_EQ(back.width(), 5);
        EXPECT_EQ(back.height(), 3);
        EXPECT_EQ(back.pixelFormat(), c.format);
        EXPECT_EQ(back.hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(back.data(), img.data());
    }
}

TEST(ImageCodecs, PvrHeaderIsTheDocumentedLayout) {
    Image img = gradient(3, 2, PixelFormat::RGBA4444);
    img.setPremultipliedFlag(true);
    std::vector<uint8_t> pvr = encode(img, ImageFileKind::Pvr);
    // A 52-byte header, then 3 x 2 pixels of 2 bytes.
    ASSERT_EQ(pvr.size(), 52u + 3 * 2 * 2);
    const uint8_t head[] = {0x50, 0x56, 0x52, 0x03, 0x02, 0, 0, 0, 0x72, 0x67, 0x62, 0x61, 4, 4, 4, 4};
    EXPECT_EQ(std::memcmp(pvr.data(), head, sizeof head), 0);
    EXPECT_EQ(pvr[24], 2);  // height before width
    EXPECT_EQ(pvr[28], 3);

    std::vector<uint8_t> wrapped = encode(img, ImageFileKind::PvrCcz);
    EXPECT_EQ(std::string(wrapped.begin(), wrapped.begin() + 4), "CCZ!");
    EXPECT_EQ(wrapped[7], 2);                       // version, big-endian
    EXPECT_EQ(be32(wrapped, 12), uint32_t(pvr.size()));  // uncompressed length, big-endian
}

TEST(ImageCodecs, PngWidens4444AndFirstMipLevelIsTaken) {
    Image small = gradient(4, 4, PixelFormat::RGBA4444);
    std::vector<uint8_t> png = encode(small, ImageFileKind::Png);
    Image back;
    ASSERT_TRUE(back.initWithData(png.data(), png.size()));
    // PNG has no 4-bit RGBA, so the writer widens and the format is not restored on reading.
    EXPECT_EQ(back.pixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(back.data(), small.convertedTo(PixelFormat::RGBA8888).data());

    // Metadata skipped; a second (smaller) mip level after the first is ignored.
    Image img = gradient(2, 2);
    std::vector<uint8_t> pvr = encode(img, ImageFileKind::Pvr);
    // Offset 44 is the number of mip levels and 48 the size of the metadata. With 5 bytes inserted
    // after the header, the pixels start at 57 and not at 52.
    putLe32(pvr, 44, 2);
    putLe32(pvr, 48, 5);
    pvr.insert(pvr.begin() + 52, {'m', 'e', 't', 'a', '!'});
    pvr.insert(pvr.end(), {1, 2, 3, 4});  // the 1x1 level
    ASSERT_TRUE(back.initWithData(pvr.data(), pvr.size()));
    EXPECT_EQ(back.data(), img.data());
}

TEST(ImageCodecs, FilesLoadThroughSearchPathsWhateverTheirName) {
    test::TempDir dir;
    auto saved = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({dir.path()});
    Image img = gradient(6, 4, PixelFormat::RGBA4444);
    ASSERT_TRUE(img.saveToFile(dir.file("Atlas.pvr.ccz")));
    ASSERT_TRUE(img.saveToFile(dir.file("shot.png")));
    ASSERT_TRUE(img.saveToFile(dir.file("raw.pvr")));
    // Saving picks the format from the extension, so the mismatch between name and content has to
    // be made by renaming.
    std::rename(dir.file("raw.pvr").c_str(), dir.file("misnamed.png").c_str());

    Image a, b, c;
    EXPECT_TRUE(a.initWithFile("Atlas.pvr.ccz"));
    EXPECT_TRUE(b.initWithFile("shot.png"));
    EXPECT_TRUE(c.initWithFile("misnamed.png"));  // content decides, not the name
    EXPECT_EQ(a.data(), img.data());
    EXPECT_EQ(b.data(), img.convertedTo(PixelFormat::RGBA8888).data());
    EXPECT_EQ(c.pixelFormat(), PixelFormat::RGBA4444);

    // Starts after the good loads, so the two lines counted below belong to the two failures.
    test::LogCapture logs;
    Image missing;
    EXPECT_FALSE(missing.initWithFile("nowhere.png"));
    // An extension without a writer is refused, with a log line.
    EXPECT_FALSE(img.saveToFile(dir.file("picture.bmp")));
    EXPECT_EQ(logs.lines().size(), 2u);
    FileUtils::instance().setSearchPaths(saved);
}

// A disk that fills up while a picture is written leaves the old file or none,
// never an empty or cut one.
TEST(ImageCodecs, AWriteThatFailsLeavesNoPartOfThePicture) {
    test::TempDir dir;
    Image img = gradient(64, 64, PixelFormat::RGBA8888);
    const std::string kept = dir.file("kept.png");
    ASSERT_TRUE(img.saveToFile(kept));
    // Kept to show that the failed overwrite below did not touch the file.
    const auto before = std::filesystem::file_size(kept);
    {
        // Lives just for this block, so the directory is examined after the simulated fault is
        // over.
        test::FullDisk full;
        test::LogCapture logs;
        EXPECT_FALSE(img.saveToFile(dir.file("new.png")));
        // A much smaller picture than the one in kept.png, so even a complete overwrite would
        // change the size compared below.
        EXPECT_FALSE(gradient(8, 8, PixelFormat::RGBA8888).saveToFile(kept));
        EXPECT_EQ(logs.count("cannot write"), 2u);
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // Rules out both a partial new.png and a leftover temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"kept.png"});
    EXPECT_EQ(std::filesystem::file_size(kept), before);
}

// ---- PNG flavours ----------------------------------------------------------------------------

TEST(ImagePng, EveryColourTypeExpandsToRgba8888) {
    // The transparent colours for the two tRNS recipes. Each recipe has a neighbour one step away,
    // 8 or (1, 2, 4), which must stay opaque.
    png_color_16 grey7{};
    grey7.gray = 7;
    png_color_16 rgb123{};
    rgb123.red = 1;
    rgb123.green = 2;
    rgb123.blue = 3;
    // Low bit depths are packed from the high bits down and scaled to the full range. The 4-bit
    // greys in 0xF3 are 15 and 3, giving 255 and 3 * 17 = 51. The 2-bit palette byte 0x18 holds
    // indexes 0, 1, 2 and a padding pair. 16-bit channels come out as 8 bits: 0x1234 gives 18.
    struct Case {
        const char* name;
        PngRecipe recipe;
        std::vector<Color4B> expect;  // row-major
    } cases[] = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}},
         {{0, 0, 0, 255}, {200, 200, 200, 255}}},
        {"grey 1", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}},
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey 4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF3}}, {{255, 255, 255, 255}, {51, 51, 51, 255}}},
        {"grey alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20}}, {{10, 10, 10, 20}}},
        {"grey tRNS", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 8}, {}, {}, true, grey7},
         {{7, 7, 7, 0}, {8, 8, 8, 255}}},
        {"rgb tRNS", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}, {}, {}, true, rgb123},
         {{1, 2, 3, 0}, {1, 2, 4, 255}}},
        {"rgb 16", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}}, {{255, 128, 0, 255}}},
        {"rgba 16", {1, 1, PNG_COLOR_TYPE_RGBA, 16, {0, 0, 0xFF, 0xFF, 0x12, 0x34, 0x80, 0x00}},
         {{0, 255, 18, 128}}},
        {"palette 2 tRNS",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x18}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 128}},
         {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}}},
        {"palette 8", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{9, 8, 7}, {1, 2, 3}}},
         {{1, 2, 3, 255}, {9, 8, 7, 255}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = makePng(c.recipe);
        Image img;
        ASSERT_TRUE(img.initWithData(bytes.data(), bytes.size(), c.name)) << c.name;
        EXPECT_EQ(img.pixelFormat(), PixelFormat::RGBA8888) << c.name;
        EXPECT_FALSE(img.hasPremultipliedAlpha()) << c.name;
        ASSERT_EQ(img.width(), c.recipe.width) << c.name;
        // Row 0 is enough, as these recipes are all one pixel high.
        for (int x = 0; x < img.width(); ++x) {
            Color4B got = img.pixelAt(x, 0), want = c.expect[size_t(x)];
            EXPECT_TRUE(got == want) << c.name << " pixel " << x << ": " << int(got.r) << "," << int(got.g) << ","
                                     << int(got.b) << "," << int(got.a);
        }
    }
}

TEST(ImagePng, InterlacedRowsComeOutTopDown) {
    Image img = gradient(7, 5);
    // The rows are given in normal order and libpng spreads them over the passes. A reader that
    // took each pass for a whole picture would return other pixels.
    PngRecipe recipe{7, 5, PNG_COLOR_TYPE_RGBA, 8, img.data()};
    recipe.interlaced = true;
    std::vector<uint8_t> bytes = makePng(recipe);
    Image back;
    ASSERT_TRUE(back.initWithData(bytes.data(), bytes.size()));
    EXPECT_EQ(back.data(), img.data());
}

// ---- bad input ---------------------------------------------------------------------------------

TEST(ImageBadInput, UnknownOrTruncatedFilesFailWithOneLine) {
    std::vector<uint8_t> png = encode(gradient(8, 8), ImageFileKind::Png);
    std::vector<uint8_t> crcBroken = png;
    crcBroken[20] ^= 0x40;  // IHDR height changes, CRC no longer matches
    std::vector<uint8_t> huge = png;
    // The CRC is valid, so what fails is the width and not the checksum, unlike in crcBroken.
    setPngSize(huge, 100000, 4);
    std::vector<uint8_t> boastful = png;
    // Both sides are just within the limit, so the size check passes and the claim has to be
    // weighed against the length of the data.
    setPngSize(boastful, 8192, 8192);  // a few hundred bytes cannot hold 256 MiB
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    } cases[] = {
        {"empty", {}, "not a PNG, PVR v3 or CCZ"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG"},
        {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "bad PNG"},
        {"half IHDR", std::vector<uint8_t>(png.begin(), png.begin() + 20), "bad PNG"},
        {"half IDAT", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2 + 10), "bad PNG"},
        {"IHDR CRC", crcBroken, "bad PNG"},
        {"width past the limit", huge, "bad PNG"},
        {"more pixels than the data can hold", boastful, "claims 8192x8192"},
    };
    for (const Case& c : cases) expectFailsWithOneLine(c.bytes, c.needle, c.name);
}

TEST(ImageBadInput, LyingPvrHeadersFailWithOneLine) {
    // 4 x 2 pixels of 4 bytes make 32 bytes after the header, the number the cases below play
    // against.
    const std::vector<uint8_t> good = encode(gradient(4, 2), ImageFileKind::Pvr);
    // The good file with some u32 header fields replaced: {offset, value}, ...
    auto with = [&](std::initializer_list<std::pair<size_t, uint32_t>> fields) {
        // A fresh copy each time, so changes do not add up from case to case.
        std::vector<uint8_t> b = good;
        for (auto [at, v] : fields) putLe32(b, at, v);
        return b;
    };
    // The sizes in the messages come from the claimed dimensions: width 5 needs 5 * 2 * 4 = 40
    // bytes and height 4 needs 4 * 4 * 4 = 64, with 32 there. Claiming 8 bytes of metadata leaves
    // 24 for the 32 needed. The height 8193 is one past the limit.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    } cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40), "too short"},
        {"unknown pixel format", with({{8, 0x05060561}}), "unsupported PVR pixel format"},
        {"zero width", with({{28, 0}}), "outside 1..8192"},
        {"absurd height", with({{24, 8193}}), "outside 1..8192"},
        {"width too big for the data", with({{28, 5}}), "needs 40 bytes"},
        {"depth", with({{32, 2}}), "not a single 2D surface"},
        {"surfaces", with({{36, 3}}), "not a single 2D surface"},
        {"cube faces", with({{40, 6}}), "not a single 2D surface"},
        {"no mip levels", with({{44, 0}}), "no mip levels"},
        {"metadata past the end", with({{48, 1000}}), "metadata"},
        {"metadata eats the pixels", with({{48, 8}}), "needs 32 bytes"},
        {"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 1), "needs 32 bytes"},
        {"mips where the first level does not fit", with({{24, 4}, {44, 3}}), "needs 64 bytes"},
    };
    for (const Case& c : cases) expectFailsWithOneLine(c.bytes, c.needle, c.name);
    // Only the first level has to be there.
    std::vector<uint8_t> mipped = with({{44, 9}});
    Image img;
    EXPECT_TRUE(img.initWithData(mipped.data(), mipped.size()));
}

TEST(ImageBadInput, BrokenCczWrappersFailWithOneLine) {
    const std::vector<uint8_t> pvr = encode(gradient(4, 4), ImageFileKind::Pvr);
    std::vector<uint8_t> corrupt = ccz(pvr);
    // Falls in the four checksum bytes at the end of the zlib stream.
    corrupt[corrupt.size() - 3] ^= 0x55;
    std::vector<uint8_t> cut = ccz(pvr);
    // Takes away the checksum and the last four bytes of compressed data.
    cut.resize(cut.size() - 8);
    // A length one too large is noticed when the stream ends early, one too small when the output
    // passes it. The last two rows have a sound wrapper with a correct length, so their errors
    // must come from the check of the content: the PVR there has 60 of its 64 pixel bytes.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    } cases[] = {
        {"short header", {'C', 'C', 'Z', '!', 0, 0, 0, 2}, "too short for a CCZ header"},
        {"bzip2 compression", ccz(pvr, 1), "compression 1"},
        {"version 1", ccz(pvr, 0, 1), "version 1"},
        {"length says more", ccz(pvr, 0, 2, int64_t(pvr.size()) + 1), "its header says"},
        {"length says less", ccz(pvr, 0, 2, int64_t(pvr.size()) - 1), "grows past its limit"},
        {"length past the cap", ccz(pvr, 0, 2, 0xFFFFFFF0u), "uncompressed length"},
        {"zero length", ccz(pvr, 0, 2, 0), "uncompressed length"},
        {"corrupt stream", corrupt, "inflate"},
        {"truncated stream", cut, "inflate"},
        {"holds a PNG", ccz(encode(gradient(2, 2), ImageFileKind::Png)), "does not hold a PVR"},
        {"holds a lying PVR", ccz(std::vector<uint8_t>(pvr.begin(), pvr.end() - 4)), "needs 64 bytes"},
    };
    for (const Case& c : cases) expectFailsWithOneLine(c.bytes, c.needle, c.name);
}

// Reads the same bytes twice, by full decode and by header alone, and expects the same answers, so
// the two paths cannot drift apart.
TEST(ImageHeaders, HeaderReadsAgreeWithDecodingForEveryKind) {
    struct Case {
        ImageFileKind kind;
        PixelFormat format;
        bool premultiplied;
    } cases[] = {
        {ImageFileKind::Pvr, PixelFormat::RGBA4444, true},
        {ImageFileKind::PvrCcz, PixelFormat::RGBA8888, false},
        {ImageFileKind::PvrCcz, PixelFormat::RGBA4444, true},
        {ImageFileKind::Png, PixelFormat::RGBA4444, false},
    };
    for (const Case& c : cases) {
        Image img = gradient(300, 7, c.format);  // a CCZ whose pixels run far past its header
        img.setPremultipliedFlag(c.premultiplied);
        std::vector<uint8_t> bytes = encode(img, c.kind);
        Image decoded;
        ASSERT_TRUE(decoded.initWithData(bytes.data(), bytes.size()));
        ImageHeader h;
        ASSERT_TRUE(readImageHeader(bytes.data(), bytes.size(), h));
        EXPECT_EQ(h.width, 300);
        EXPECT_EQ(h.height, 7);
        // Compared with the decoded image and not with c.format, because the PNG case goes in as
        // RGBA4444 and comes back as RGBA8888.
        EXPECT_EQ(h.format, decoded.pixelFormat());
        EXPECT_EQ(h.premultiplied, decoded.hasPremultipliedAlpha());
    }
}

TEST(ImageHeaders, BrokenHeadersFailWithOneLineAndAZeroedAnswer) {
    const std::vector<uint8_t> png = encode(gradient(4, 4), ImageFileKind::Png);
    std::vector<uint8_t> wide = png;
    setPngSize(wide, 100000, 4);
    const std::vector<uint8_t> pvr = encode(gradient(4, 4), ImageFileKind::Pvr);
    std::vector<uint8_t> flat = pvr;
    putLe32(flat, 28, 0);
    std::vector<uint8_t> cut = ccz(pvr);
    // Leaves the 16-byte CCZ header and 8 bytes of compressed data.
    cut.resize(24);  // the stream ends long before the PVR header does
    // The PNG cut to 14 bytes ends inside the type of its first chunk. The too wide PNG has a
    // valid CRC, and here the message gives the limit, where a full decode says "bad PNG".
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* needle;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG"},
        {"PNG without IHDR", std::vector<uint8_t>(png.begin(), png.begin() + 14), "no IHDR"},
        {"PNG too wide", wide, "outside 1..8192"},
        {"PVR of width 0", flat, "outside 1..8192"},
        {"CCZ version 1", ccz(pvr, 0, 1), "version 1"},
        {"CCZ cut short", cut, "ends before"},
        {"CCZ holding a PNG", ccz(png), "does not hold a PVR"},
    };
    for (const Case& c : cases) {
        test::LogCapture logs;
        ImageHeader h;
        // A stale value, so the 0 expected below shows that a failure resets the answer.
        h.width = 99;
        EXPECT_FALSE(readImageHeader(c.bytes.data(), c.bytes.size(), h, "bad.img")) << c.name;
        EXPECT_EQ(h.width, 0) << c.name;
        ASSERT_EQ(logs.lines().size(), 1u) << c.name;
        EXPECT_NE(logs.lines()[0].find(c.needle), std::string::npos) << c.name << ": " << logs.lines()[0];
    }
}

TEST(ImageBadInput, WritersRefuseEmptyImages) {
    test::LogCapture logs;
    Image empty;
    // Starts with one byte, so finding it empty shows that a refused write does not leave old
    // content behind.
    std::vector<uint8_t> out{1};
    EXPECT_FALSE(empty.encodePng(out));
    EXPECT_FALSE(empty.encodePvr(out));
    EXPECT_FALSE(empty.encodePvrCcz(out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(logs.lines().size(), 3u);
}
