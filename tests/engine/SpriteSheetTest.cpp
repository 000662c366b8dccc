/*
 * Tests reading and writing of sprite sheet property lists in their several formats, mostly on
 * text held in memory. Small builders nest into each other: frame3 makes one frame entry, meta the
 * metadata dict, and sheet wraps both into a document. parseOk is used where reading must succeed,
 * expectSheetFails where the whole sheet must be refused. Round trips start from sampleSheet, go
 * through the writer and compare what the parser returns. Frames with errors are dropped one by
 * one, while an error in the document's structure or metadata fails the entire sheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SpriteSheet.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

std::string sheet(const std::string& frames, const std::string& metadata) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    // An empty argument leaves out the key itself, not just its value, so tests can build sheets
    // that lack frames or metadata.
    if (!frames.empty()) xml += "<key>frames</key>" + frames;
    if (!metadata.empty()) xml += "<key>metadata</key>" + metadata;
    return xml + "</dict></plist>\n";
}

std::string meta(int format, const std::string& size = "{64,64}", const std::string& extra = "") {
    std::string m = "<dict><key>format</key><integer>" + std::to_string(format) + "</integer>";
    // An empty size omits the entry, which leaves the parser without bounds to check the frames
    // against.
    if (!size.empty()) m += "<key>size</key><string>" + size + "</string>";
    return m + "<key>textureFileName</key><string>Sheet.pvr.ccz</string>" + extra + "</dict>";
}

std::string frame3(const std::string& name, const std::string& rect, bool rotated = false,
                   const std::string& offset = "{0,0}", const std::string& source = "") {
    std::string f = "<key>" + name + "</key><dict><key>textureRect</key><string>" + rect +
                    "</string><key>textureRotated</key>" + (rotated ? "<true/>" : "<false/>") +
                    "<key>spriteOffset</key><string>" + offset + "</string>";
    // Without this key the parser takes the size of the rect as the original size, as for a frame
    // that was not trimmed.
    if (!source.empty()) f += "<key>spriteSourceSize</key><string>" + source + "</string>";
    return f + "</dict>";
}

SpriteSheetInfo parseOk(const std::string& xml) {
    SpriteSheetInfo info;
    // EXPECT lets the helper return even after a failure, and the XML is printed so the failing
    // input can be seen.
    EXPECT_TRUE(spritesheet::parse(xml.data(), xml.size(), info, "test.plist")) << xml;
    return info;
}

// A sheet as the asset generator would describe it.
SpriteSheetInfo sampleSheet() {
    SpriteSheetInfo info;
    info.textureFileName = "MainGame.pvr.ccz";
    info.textureSize = {256, 128};
    info.pixelFormat = "RGBA4444";
    info.premultiplyAlpha = true;
    auto add = [&](const char* name, Rect rect, bool rotated, Vec2 offset, Size original) {
        SpriteFrameInfo f;
        f.name = name;
        f.rect = rect;
        f.rotated = rotated;
        f.offset = offset;
        f.originalSize = original;
        // Filled in here because format 3 does not carry this rect: the parser has to work it out,
        // and the round trip compares complete frames.
        f.sourceColorRect = spritesheet::sourceColorRectFor(rect.size, original, offset);
        info.frames.push_back(f);
    };
    add("ice.png", {0, 0, 72, 72}, false, {0, 0}, {72, 72});
    add("MySprite0_0.png", {72, 0, 60, 50}, true, {1.5f, -2}, {70, 64});
    // The halves and quarters are exact in binary, so they can be compared for equality after
    // passing through text.
    add("effect1_0001.png", {140, 10, 33.5f, 20.25f}, false, {-0.5f, 0.25f}, {40, 24});
    return info;
}

void expectSheetFails(const std::string& xml, const std::string& needle, const std::string& name) {
    test::LogCapture logs;
    SpriteSheetInfo info;
    // A leftover value shows whether a failed parse clears the caller's object instead of leaving
    // old data in it.
    info.textureFileName = "stale";
    EXPECT_FALSE(spritesheet::parse(xml.data(), xml.size(), info, "bad.plist")) << name;
    EXPECT_TRUE(info.frames.empty() && info.textureFileName.empty()) << name;
    // Exactly one line is wanted, and the ASSERT also guards the access to the first line below.
    ASSERT_EQ(logs.lines().size(), 1u) << name;
    EXPECT_NE(logs.lines()[0].find(needle), std::string::npos) << name << ": " << logs.lines()[0];
}

}  // namespace

TEST(SpriteSheet, Format3FramesWithRotationTrimAndAliases) {
    std::string frames = "<dict>" + frame3("plain.png", "{{0,0},{16,16}}") +
                         frame3("turned.png", "{{16, 0}, {30, 40}}", true) +
                         "<key>trimmed.png</key><dict><key>aliases</key><array><string>same.png</string>"
                         "<string>also.png</string></array><key>spriteOffset</key><string>{1,-2}</string>"
                         "<key>spriteSize</key><string>{10,12}</string><key>spriteSourceSize</key>"
                         "<string>{20,24}</string><key>textureRect</key><string>{{0,40},{10,12}}</string>"
                         "<key>textureRotated</key><false/></dict></dict>";
    SpriteSheetInfo info = parseOk(sheet(frames, meta(3, "{64,64}",
                                                      "<key>pixelFormat</key><string>RGBA4444</string>"
                                                      "<key>premultiplyAlpha</key><true/>")));
    EXPECT_EQ(info.format, 3);
    EXPECT_EQ(info.textureFileName, "Sheet.pvr.ccz");
    EXPECT_EQ(info.textureSize, Size(64, 64));
    EXPECT_EQ(info.pixelFormat, "RGBA4444");
    EXPECT_TRUE(info.premultiplyAlpha);
    ASSERT_EQ(info.frames.size(), 3u);
    EXPECT_EQ(info.frames[0].name, "plain.png");

    const SpriteFrameInfo* turned = info.find("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotated);
    // In the atlas the turned frame covers 40 × 30 from x = 16, ending at x = 56 and so inside the
    // 64 × 64 texture. The rect still states the upright size.
    EXPECT_EQ(turned->rect, Rect(16, 0, 30, 40));  // unrotated size kept
    EXPECT_EQ(turned->originalSize, Size(30, 40));
    EXPECT_EQ(turned->sourceColorRect, Rect(0, 0, 30, 40));

    const SpriteFrameInfo* trimmed = info.find("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->offset, Vec2(1, -2));
    EXPECT_EQ(trimmed->originalSize, Size(20, 24));
    // Centred would be (5, 6); offset +1 right and -2 (down, since offset is y up).
    EXPECT_EQ(trimmed->sourceColorRect, Rect(6, 8, 10, 12));
    EXPECT_EQ(trimmed->aliases, (std::vector<std::string>{"same.png", "also.png"}));
    // find compares real names only, so an alias is reached through the frame that lists it.
    EXPECT_EQ(info.find("same.png"), nullptr);
}

TEST(SpriteSheet, Formats2And3WrittenFromTheSameDataReadTheSame) {
    SpriteSheetInfo original = sampleSheet();
    std::string xml2, xml3;
    ASSERT_TRUE(spritesheet::write(original, 2, xml2));
    ASSERT_TRUE(spritesheet::write(original, 3, xml3));
    // Each key belongs to one of the formats, which shows that the writer produced two different
    // layouts and not the same one twice.
    EXPECT_NE(xml2.find("sourceColorRect"), std::string::npos);
    EXPECT_NE(xml3.find("textureRotated"), std::string::npos);
    SpriteSheetInfo two = parseOk(xml2), three = parseOk(xml3);
    EXPECT_EQ(two.format, 2);
    EXPECT_EQ(three.format, 3);
    // Apart from the format number, both results must equal the source data, including the turned
    // frame and the fractional offsets.
    for (const SpriteSheetInfo* read : {&two, &three}) {
        EXPECT_EQ(read->textureFileName, original.textureFileName);
        EXPECT_EQ(read->textureSize, original.textureSize);
        EXPECT_EQ(read->pixelFormat, original.pixelFormat);
        EXPECT_EQ(read->premultiplyAlpha, original.premultiplyAlpha);
        ASSERT_EQ(read->frames.size(), original.frames.size());
        for (size_t i = 0; i < original.frames.size(); ++i)
            EXPECT_TRUE(read->frames[i] == original.frames[i]) << original.frames[i].name;
    }
}

TEST(SpriteSheet, AliasesSurviveFormat3AndAreDroppedByFormat2) {
    SpriteSheetInfo original = sampleSheet();
    original.frames[1].aliases = {"MySprite0.png"};
    std::string xml;
    ASSERT_TRUE(spritesheet::write(original, 3, xml));
    EXPECT_EQ(parseOk(xml).frames[1].aliases, original.frames[1].aliases);
    // The buffer still holds the format 3 text. The writer has to replace it, as two documents in
    // a row would not parse.
    ASSERT_TRUE(spritesheet::write(original, 2, xml));
    EXPECT_TRUE(parseOk(xml).frames[1].aliases.empty());

    test::LogCapture logs;
    // Format 1 can be read but not written, and the refusal is logged once.
    EXPECT_FALSE(spritesheet::write(original, 1, xml));
    EXPECT_EQ(logs.count("cannot write format 1"), 1u);
}

TEST(SpriteSheet, OlderFormatsAndGuessedFormats) {
    // Format 0 spells out each number under its own key, mixing integers and reals. The original
    // width of -12 must be read as 12.
    const std::string format0 =
        "<dict><key>a.png</key><dict><key>x</key><integer>2</integer><key>y</key><real>4</real>"
        "<key>width</key><integer>10</integer><key>height</key><integer>8</integer>"
        "<key>offsetX</key><real>1</real><key>offsetY</key><integer>0</integer>"
        "<key>originalWidth</key><integer>-12</integer><key>originalHeight</key><integer>8</integer></dict></dict>";
    // Format 1 packs the numbers into strings and has no rotation entry, so the frame counts as
    // upright.
    const std::string format1 = "<dict><key>a.png</key><dict><key>frame</key><string>{{2,4},{10,8}}</string>"
                                "<key>offset</key><string>{1,0}</string><key>sourceSize</key>"
                                "<string>{12,8}</string></dict></dict>";
    // The rect of the visible part is written out here, while the other formats leave it to be
    // derived; all must arrive at the same value.
    const std::string format2 = "<dict><key>a.png</key><dict><key>frame</key><string>{{2,4},{10,8}}</string>"
                                "<key>offset</key><string>{1,0}</string><key>rotated</key><false/>"
                                "<key>sourceColorRect</key><string>{{2,0},{10,8}}</string>"
                                "<key>sourceSize</key><string>{12,8}</string></dict></dict>";
    const std::string format3 = "<dict>" + frame3("a.png", "{{2,4},{10,8}}", false, "{1,0}", "{12,8}") + "</dict>";
    // The guessed cases carry no metadata, so the parser has to recognise the format from the keys
    // inside the frames. An empty metadata dict must lead to the same guess as none.
    struct Case {
        const char* name;
        std::string xml;
        int format;
    } cases[] = {
        {"format 0", sheet(format0, meta(0)), 0},           {"format 1", sheet(format1, meta(1)), 1},
        {"format 2", sheet(format2, meta(2)), 2},           {"format 3", sheet(format3, meta(3)), 3},
        {"guessed 0", sheet(format0, ""), 0},               {"guessed 1", sheet(format1, ""), 1},
        {"guessed 2", sheet(format2, ""), 2},               {"guessed 3", sheet(format3, ""), 3},
        {"metadata without format", sheet(format3, "<dict/>"), 3},
    };
    // All the texts describe the same frame, so a single set of expected values serves for every
    // format.
    for (const Case& c : cases) {
        SpriteSheetInfo info = parseOk(c.xml);
        EXPECT_EQ(info.format, c.format) << c.name;
        ASSERT_EQ(info.frames.size(), 1u) << c.name;
        const SpriteFrameInfo& f = info.frames[0];
        EXPECT_EQ(f.rect, Rect(2, 4, 10, 8)) << c.name;
        EXPECT_EQ(f.offset, Vec2(1, 0)) << c.name;
        EXPECT_EQ(f.originalSize, Size(12, 8)) << c.name;
        // Centring 10 × 8 in 12 × 8 gives (1, 0), and the offset of 1 to the right moves it to (2,
        // 0).
        EXPECT_EQ(f.sourceColorRect, Rect(2, 0, 10, 8)) << c.name;
        EXPECT_FALSE(f.rotated) << c.name;
    }
}

TEST(SpriteSheet, BadFramesAreSkippedEachWithALine) {
    // Ten frames on a 64 × 64 texture, seven of them bad. outside.png would reach x = 68. A turned
    // 10 × 30 frame lies 30 wide and would reach 70, while a turned 30 × 10 one lies 10 wide and
    // ends at 50. edge.png ends at exactly 64, which is still inside.
    std::string frames = "<dict>" + frame3("good.png", "{{0,0},{16,16}}") +
                         frame3("outside.png", "{{60,0},{8,8}}") +
                         frame3("fits only unrotated.png", "{{40,0},{10,30}}", true) +
                         frame3("fits only rotated.png", "{{40,0},{30,10}}", true) +
                         frame3("negative.png", "{{0,0},{-4,4}}") + frame3("garbled.png", "{{0,0},{4}}") +
                         frame3("bad offset.png", "{{0,0},{4,4}}", false, "{one,two}") +
                         "<key>no rect.png</key><dict><key>textureRotated</key><true/></dict>"
                         "<key>not a dict.png</key><string>{{0,0},{4,4}}</string>" +
                         frame3("edge.png", "{{48,48},{16,16}}") + "</dict>";
    test::LogCapture logs;
    SpriteSheetInfo info = parseOk(sheet(frames, meta(3)));
    std::vector<std::string> names;
    for (const SpriteFrameInfo& f : info.frames) names.push_back(f.name);
    // The order matters too: the frames that remain keep their order from the file.
    EXPECT_EQ(names, (std::vector<std::string>{"good.png", "fits only rotated.png", "edge.png"}));
    EXPECT_EQ(logs.lines().size(), 7u);
    for (const char* skipped : {"outside.png", "fits only unrotated.png", "negative.png", "garbled.png",
                                "bad offset.png", "no rect.png", "not a dict.png"})
        EXPECT_EQ(logs.count(skipped), 1u) << skipped;
    // These are outside.png and the turned frame that fits only upright; the other five fail
    // before or apart from the bounds check.
    EXPECT_EQ(logs.count("outside the 64x64 texture"), 2u);

    // Without a texture size there is nothing to check against.
    logs.clear();
    // A frame at (500, 500) is accepted without a word, as the metadata gives no size.
    info = parseOk(sheet("<dict>" + frame3("far.png", "{{500,500},{8,8}}") + "</dict>", meta(3, "")));
    EXPECT_EQ(info.frames.size(), 1u);
    EXPECT_TRUE(logs.empty());
}

TEST(SpriteSheet, BrokenFilesFailWithOneLine) {
    // One good frame, so that in the metadata cases nothing but the metadata can cause the
    // failure.
    const std::string oneFrame = "<dict>" + frame3("a.png", "{{0,0},{4,4}}") + "</dict>";
    // Each case breaks one thing and names a piece of the message expected for it. The truncated
    // text is cut at 120 characters, inside the first frame. A format given as text is reported as
    // -1, and a size with a semicolon counts as garbled.
    struct Case {
        const char* name;
        std::string xml;
        const char* needle;
    } cases[] = {
        {"not xml", "frames: a.png", "not well-formed"},
        {"truncated", sheet(oneFrame, meta(3)).substr(0, 120), "not well-formed"},
        {"root is an array", "<plist version=\"1.0\"><array/></plist>", "root is not a dict"},
        {"no frames", sheet("", meta(3)), "has no \"frames\" dict"},
        {"frames is an array", sheet("<array/>", meta(3)), "has no \"frames\" dict"},
        {"metadata is a string", sheet(oneFrame, "<string>x</string>"), "\"metadata\" is not a dict"},
        {"unknown format", sheet(oneFrame, meta(7)), "unsupported format 7"},
        {"format is text", sheet(oneFrame, "<dict><key>format</key><string>three</string></dict>"),
         "unsupported format -1"},
        {"garbled size", sheet(oneFrame, meta(3, "{64;64}")), "metadata size"},
        {"negative size", sheet(oneFrame, meta(3, "{-64,64}")), "metadata size"},
    };
    for (const Case& c : cases) expectSheetFails(c.xml, c.needle, c.name);
}

TEST(SpriteSheet, SaveAndLoadThroughSearchPaths) {
    test::TempDir dir;
    auto saved = FileUtils::instance().searchPaths();
    // With the temporary directory as the only search path, the bare names below cannot be found
    // anywhere else.
    FileUtils::instance().setSearchPaths({dir.path()});
    SpriteSheetInfo original = sampleSheet();
    ASSERT_TRUE(spritesheet::save(original, 3, dir.file("MainGame.plist")));
    SpriteSheetInfo back;
    ASSERT_TRUE(spritesheet::load("MainGame.plist", back));
    ASSERT_EQ(back.frames.size(), 3u);
    // The last frame has the fractional size and offset, the values most easily damaged by being
    // written as text.
    EXPECT_TRUE(back.frames[2] == original.frames[2]);
    test::LogCapture logs;
    EXPECT_FALSE(spritesheet::load("Missing.plist", back));
    // back still held the sheet loaded before, so a missing file must also empty the caller's
    // object.
    EXPECT_TRUE(back.frames.empty());
    EXPECT_EQ(logs.lines().size(), 1u);
    FileUtils::instance().setSearchPaths(saved);
}
