/*
 * Checks Base64, whole-buffer inflation and the piecewise Inflater by packing known data, reading
 * it back and comparing. Damaged variants come from the same packed bytes, cut short or with one
 * byte flipped, so a single thing is wrong at a time. The failing cases also count log lines,
 * because callers rely on one line per failure and on silence when a sound stream merely has
 * another length than expected.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/Codec.h"
#include "support/LogCapture.h"

using namespace engine;

TEST(Base64, RoundTripsAndSkipsWhitespace) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
    // Lengths 0 to 4 cover every remainder modulo 3, and so no padding, two '=' and one '='. 255
    // divides evenly and 256 leaves one byte over.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::string text = codec::base64Encode(bytes.data(), n);
        std::string spaced;
        for (size_t i = 0; i < text.size(); ++i) {
            spaced += text[i];
            // Breaks follow characters 3, 10, 17 and so on. Since 7 and 4 share no factor, they
            // fall both between and inside groups of four.
            if (i % 7 == 3) spaced += "\n  ";
        }
        std::vector<uint8_t> back;
        ASSERT_TRUE(codec::base64Decode(spaced, back)) << n;
        EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
    }
}

TEST(Base64, BadInputFailsWithLogLine) {
    // In turn: a character outside the alphabet, data after the padding, and two texts that leave
    // one lone character, whose 6 bits cannot make a byte.
    for (const char* bad : {"QUJD*A==", "QUJDRA=x", "Q", "QUJDR"}) {
        test::LogCapture logs;
        // Starts non-empty, so the check below proves that a failure clears the output.
        std::vector<uint8_t> out{9};
        EXPECT_FALSE(codec::base64Decode(std::string(bad), out)) << bad;
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(logs.count("base64"), 1u) << bad;
    }
}

TEST(Inflate, ZlibAndGzipRoundTrip) {
    std::string text(10000, 'x');
    for (size_t i = 0; i < text.size(); i += 13) text[i] = 'a' + i % 26;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec::deflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed));
    std::vector<uint8_t> out;
    ASSERT_TRUE(codec::inflate(packed.data(), packed.size(), codec::Wrapper::Zlib, 1 << 20, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    ASSERT_TRUE(codec::inflate(packed.data(), packed.size(), codec::Wrapper::Auto, 1 << 20, out));
    EXPECT_EQ(out.size(), text.size());

    // gzip through zlib's own gzip writer
    z_stream zs{};
    // In zlib, 15 is the largest window and adding 16 asks for a gzip wrapper instead of a zlib
    // one.
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, which lets a single Z_FINISH call reach
    // Z_STREAM_END.
    std::vector<uint8_t> gz(deflateBound(&zs, text.size()));
    zs.next_in = reinterpret_cast<Bytef*>(text.data());
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = gz.data();
    zs.avail_out = static_cast<uInt>(gz.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Drops the unused tail, so the reader gets exactly the gzip stream.
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    ASSERT_TRUE(codec::inflate(gz.data(), gz.size(), codec::Wrapper::Gzip, 1 << 20, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // A gzip stream is not a zlib stream.
    test::LogCapture logs;
    EXPECT_FALSE(codec::inflate(gz.data(), gz.size(), codec::Wrapper::Zlib, 1 << 20, out));
}

TEST(Inflate, BrokenTruncatedAndOversizedStreamsFail) {
    std::string text(5000, 'q');
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec::deflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed));
    std::vector<uint8_t> out;
    test::LogCapture logs;

    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_FALSE(codec::inflate(truncated.data(), truncated.size(), codec::Wrapper::Zlib, 1 << 20, out));

    std::vector<uint8_t> corrupt = packed;
    // The checksum is the last four bytes, so the data itself still decodes and the failure shows
    // at the very end.
    corrupt[corrupt.size() - 2] ^= 0xFF;  // breaks the adler32 check
    EXPECT_FALSE(codec::inflate(corrupt.data(), corrupt.size(), codec::Wrapper::Zlib, 1 << 20, out));

    // The limit is one byte below the 5000 the stream holds, and nothing partial is handed back.
    EXPECT_FALSE(codec::inflate(packed.data(), packed.size(), codec::Wrapper::Zlib, 4999, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(logs.count("inflate"), 3u);
}

TEST(Inflater, ReadsPiecesStraightIntoTheCallersBuffers) {
    std::string text(70000, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec::deflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed));
    codec::Inflater in(packed.data(), packed.size(), codec::Wrapper::Zlib);
    // 52 bytes read and 8 skipped put the body at offset 60 of the text.
    std::vector<uint8_t> head(52), body(60000);
    ASSERT_TRUE(in.read(head.data(), head.size()));
    ASSERT_TRUE(in.skip(8));
    ASSERT_TRUE(in.read(body.data(), body.size()));
    ASSERT_TRUE(in.skip(text.size() - 60060));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(std::string(head.begin(), head.end()), text.substr(0, 52));
    EXPECT_EQ(std::string(body.begin(), body.end()), text.substr(60, 60000));
    // Skipped bytes count as well: 52 + 8 + 60000 + 9940 = 70000.
    EXPECT_EQ(in.produced(), text.size());
}

TEST(Inflater, SaysWhyItStoppedAndLogsOnlyABrokenStream) {
    const std::string text(5000, 'q');
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec::deflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed));
    std::vector<uint8_t> corrupt = packed;
    corrupt[corrupt.size() - 2] ^= 0xFF;  // breaks the adler32 check
    const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    struct Case {
        const char* name;
        // A reference, so the vectors above must outlive the table.
        const std::vector<uint8_t>& bytes;
        size_t want;
        codec::Inflater::Stop stop;
        size_t lines;
    } cases[] = {
        {"wants more than it holds", packed, 5001, codec::Inflater::Stop::Ended, 0},
        {"holds more than wanted", packed, 4999, codec::Inflater::Stop::More, 0},
        {"checksum broken", corrupt, 5000, codec::Inflater::Stop::Broken, 1},
        {"input cut short", cut, 5000, codec::Inflater::Stop::Broken, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        codec::Inflater in(c.bytes.data(), c.bytes.size(), codec::Wrapper::Zlib);
        std::vector<uint8_t> out(c.want);
        // Both halves are needed: with 4999 wanted the read succeeds, and atEnd() is what finds
        // the byte left over.
        const bool whole = in.read(out.data(), out.size()) && in.atEnd();
        EXPECT_FALSE(whole);
        EXPECT_EQ(in.stop(), c.stop);
        EXPECT_EQ(logs.count("inflate"), c.lines);
        // This holds for the 4999 case too. A byte is still there, but the reader stopped when
        // atEnd() found it.
        EXPECT_FALSE(in.read(out.data(), 1)) << "it stays failed";
    }
}
