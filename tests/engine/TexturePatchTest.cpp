// A texture patch: what it lays over a texture, and the files it refuses with
// one line, leaving the texture as it was.
#include <gtest/gtest.h>

#include "engine/Codec.h"
#include "engine/TexturePatch.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Both tests build on this patch. Pixels take four bytes, so each piece of two pixels carries
// eight: a covers (1, 0) and (2, 0), b covers (3, 1) and (3, 2).
TexturePatch twoPieces() {
    TexturePatch p;
    p.textureWidth = 4;
    p.textureHeight = 3;
    TexturePatch::Piece a;
    a.x = 1, a.y = 0, a.width = 2, a.height = 1;
    a.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    TexturePatch::Piece b;
    b.x = 3, b.y = 1, b.width = 1, b.height = 2;
    b.pixels = {9, 9, 9, 9, 10, 10, 10, 10};
    p.pieces = {a, b};
    return p;
}

TEST(TexturePatch, ItsRectanglesLandWhereTheySayAndNothingElseChanges) {
    TexturePatch read;
    // Goes through serialize and parse, so the test covers the file form as well as the drawing.
    ASSERT_TRUE(read.parse(twoPieces().serialize(), "test"));
    // No piece contains the value 0xEE, so a byte that still has it was not written.
    std::vector<uint8_t> rgba(4 * 3 * 4, 0xEE);
    ASSERT_TRUE(read.apply(rgba, 4, 3, "test"));
    auto px = [&](int x, int y) {
        return std::vector<uint8_t>(rgba.begin() + (y * 4 + x) * 4, rgba.begin() + (y * 4 + x) * 4 + 4);
    };
    EXPECT_EQ(px(1, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(px(2, 0), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(px(3, 1), (std::vector<uint8_t>{9, 9, 9, 9}));
    EXPECT_EQ(px(3, 2), (std::vector<uint8_t>{10, 10, 10, 10}));
    int untouched = 0;
    for (uint8_t v : rgba) untouched += v == 0xEE;
    // Of the 12 pixels the pieces cover 4, which leaves 8 * 4 = 32 bytes.
    EXPECT_EQ(untouched, (12 - 4) * 4);
}

TEST(TexturePatch, ADamagedOrForeignFileIsRefusedWithOneLine) {
    const std::vector<uint8_t> good = twoPieces().serialize();
    std::vector<uint8_t> raw;
    // The cases change the unpacked bytes and pack them again. Damage done to the packed file
    // would be stopped by zlib before it reached the patch's own checks.
    ASSERT_TRUE(codec::inflate(good.data(), good.size(), codec::Wrapper::Zlib, 1 << 20, raw));
    auto rewrapped = [](std::vector<uint8_t> r) {
        std::vector<uint8_t> out;
        codec::deflateZlib(r.data(), r.size(), out, 9);
        return out;
    };
    auto withWord = [&](size_t word, uint32_t v) {
        std::vector<uint8_t> r = raw;
        // Words are little-endian: 0x12345678 in word 0 is stored as the bytes 78 56 34 12.
        for (int i = 0; i < 4; ++i) r[word * 4 + i] = uint8_t(v >> (8 * i));
        return rewrapped(r);
    };
    std::vector<uint8_t> cut = raw;
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> longer = raw;
    // One byte too many is refused just as missing ones are: the length must match exactly.
    longer.push_back(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"not zlib", {1, 2, 3, 4, 5}, "patch-file"},
        {"another magic", withWord(0, 0x12345678), "not a texture patch"},
        {"a later version", withWord(1, 2), "a version"},
        {"a rectangle past the edge", withWord(5, 3), "outside its texture"},
        {"a huge count", withWord(4, 0x7fffffff), "more rectangles"},
        {"cut short", rewrapped(cut), "cut short"},
        {"bytes left over", rewrapped(longer), "more bytes"},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        TexturePatch p;
        EXPECT_FALSE(p.parse(c.bytes, "patch-file")) << c.what;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        // The check above does not stop the test, so the log may be empty here and its first line
        // is read only if there is one.
        EXPECT_EQ(log.count(c.says), 1u) << c.what << ": " << (log.empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(p.pieces.empty()) << c.what;
    }

    // Made for another texture: the texture stays as it is.
    test::LogCapture log;
    TexturePatch p;
    ASSERT_TRUE(p.parse(good, "test"));
    // One pixel wider than the patch's 4 x 3. The size must be compared before anything is
    // written, as the unchanged sevens show.
    std::vector<uint8_t> other(5 * 3 * 4, 7);
    EXPECT_FALSE(p.apply(other, 5, 3, "test"));
    EXPECT_EQ(other, std::vector<uint8_t>(5 * 3 * 4, 7));
    EXPECT_EQ(log.count("made for 4x3"), 1u);
}

}  // namespace
