// Every asset the game asks for is in the generated assets directory and is
// well formed. The tables come from the generator's own inventory, so an asset
// added there is checked here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Inventory.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/LayoutDef.h"
#include "engine/ParticleDef.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

const std::string kAssets = MEADOW_BINARY_DIR "/assets";

// Points the engine at the generated assets alone and starts with empty, strict caches, so a file
// or frame found by a test must have been read from there. In strict mode a missing frame is
// logged as an error, which tests can count.
class AssetInventoryTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // File lookup and both caches are shared by the whole process, so the old search paths are
        // remembered here and put back in `TearDown()`.
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({kAssets});
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteFrameCache::getInstance()->setStrict(true);
        TextureCache::getInstance()->setStrict(true);
    }
    // Undoes the set-up before handing over to the base fixture. The caches are emptied too, so
    // that later tests do not find these assets in them.
    void TearDown() override {
        SpriteFrameCache::getInstance()->setStrict(false);
        TextureCache::getInstance()->setStrict(false);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::instance().setSearchPaths(saved);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved;
};

// Blank means fully transparent: only alpha is looked at, over the columns from `x0` up to but not
// including `x0 + w`. The cell must lie inside the image.
bool blankCell(const Image& img, int x0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.pixelAt(x, y).a != 0) return false;
    return true;
}

TEST_F(AssetInventoryTest, EverySheetLoadsWithExactlyItsFramesInsideItsTexture) {
    // Listens across all the sheets; the count at the end of the test covers every lookup made in
    // the loop.
    test::LogCapture log;
    for (const auto& sheet : assetgen::sheetInventory()) {
        SCOPED_TRACE(sheet.plist());
        SpriteSheetInfo info;
        ASSERT_TRUE(spritesheet::load(sheet.plist(), info));
        EXPECT_EQ(info.textureFileName, sheet.texture());
        EXPECT_TRUE(info.premultiplyAlpha);

        Image texture;
        ASSERT_TRUE(texture.initWithFile(sheet.texture()));
        EXPECT_TRUE(texture.hasPremultipliedAlpha());
        // The size written in the sheet's description must be that of the decoded texture, as the
        // frame positions are checked against it below.
        EXPECT_EQ(float(texture.width()), info.textureSize.width);
        EXPECT_EQ(float(texture.height()), info.textureSize.height);

        // Comparing whole sets catches both a missing frame and an extra one. Standalone pictures
        // packed into the sheet count as frames under their file names.
        std::set<std::string> names, want(sheet.frames.begin(), sheet.frames.end());
        for (const auto& f : info.frames) names.insert(f.name);
        want.insert(sheet.pictures.begin(), sheet.pictures.end());
        EXPECT_EQ(names, want);

        // The pictures it holds are their files, whole and pixel for pixel (premultiplied, as loaded).
        for (const auto& picture : sheet.pictures) {
            SCOPED_TRACE(picture);
            Image file;
            ASSERT_TRUE(file.initWithFile(picture));
            // The sheet's texture is already premultiplied, so the separate file has to be brought
            // to the same form before pixels can be compared.
            file.premultiplyAlpha();
            const auto it = std::find_if(info.frames.begin(), info.frames.end(),
                                         [&](const SpriteFrameInfo& f) { return f.name == picture; });
            ASSERT_NE(it, info.frames.end());
            // The loop below maps (x, y) straight onto the sheet, which works only for a picture
            // stored upright.
            EXPECT_FALSE(it->rotated);
            // Must hold before the loop, which reads an area of the file's size from the sheet.
            // Together with the next check it also shows that no transparent border was trimmed
            // away.
            ASSERT_EQ(it->rect.size, Size(float(file.width()), float(file.height())));
            EXPECT_EQ(it->originalSize, it->rect.size);
            // Counts the differences so that a bad picture gives one failure with a number, not
            // one for each pixel.
            int differ = 0;
            for (int y = 0; y < file.height(); ++y)
                for (int x = 0; x < file.width(); ++x)
                    differ += !(texture.pixelAt(int(it->rect.origin.x) + x, int(it->rect.origin.y) + y) ==
                                file.pixelAt(x, y));
            EXPECT_EQ(differ, 0);
        }

        // Frames fit the texture and never share a pixel.
        for (size_t i = 0; i < info.frames.size(); ++i) {
            const auto& a = info.frames[i];
            // `rect` gives the upright size. A rotated frame covers height by width in the
            // texture, so a 20 × 10 picture takes up 10 × 20 there.
            const float aw = a.rotated ? a.rect.size.height : a.rect.size.width;
            const float ah = a.rotated ? a.rect.size.width : a.rect.size.height;
            EXPECT_GE(a.rect.origin.x, 0.f) << a.name;
            EXPECT_GE(a.rect.origin.y, 0.f) << a.name;
            EXPECT_LE(a.rect.origin.x + aw, float(texture.width())) << a.name;
            EXPECT_LE(a.rect.origin.y + ah, float(texture.height())) << a.name;
            // Starts after `i`, so each pair is compared once and no frame with itself.
            for (size_t j = i + 1; j < info.frames.size(); ++j) {
                const auto& b = info.frames[j];
                const float bw = b.rotated ? b.rect.size.height : b.rect.size.width;
                const float bh = b.rotated ? b.rect.size.width : b.rect.size.height;
                // One gap on either axis is enough. Touching edges are allowed: a frame at x 0
                // that is 10 wide and another at x 10 share no pixel.
                const bool apart = a.rect.origin.x + aw <= b.rect.origin.x || b.rect.origin.x + bw <= a.rect.origin.x ||
                                   a.rect.origin.y + ah <= b.rect.origin.y || b.rect.origin.y + bh <= a.rect.origin.y;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            }
        }

        // Through the cache, as the game loads them.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet.plist()));
        for (const auto& f : sheet.frames) {
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(f);
            ASSERT_NE(frame, nullptr) << f;
            EXPECT_GT(frame->getOriginalSize().width, 0.f) << f;
        }
        // Dropped before the next sheet, so that a frame missing there cannot be supplied by this
        // one.
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet.plist());
    }
    EXPECT_EQ(log.count("error: missing"), 0u);
}

TEST_F(AssetInventoryTest, StrictCacheNamesAFrameThatNoSheetHolds) {
    test::LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Effect10.plist"));
    // Frame numbers carry no leading zeros: the tenth frame is "effect1_00010.png".
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("effect1_00010.png"), nullptr);
    // One zero short of the real name. The lookup gives null instead of some substitute, and the
    // strict cache reports it exactly once.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("effect1_0010.png"), nullptr);
    EXPECT_EQ(log.count("error: missing sprite frame \"effect1_0010.png\""), 1u);
}

TEST_F(AssetInventoryTest, NumberedFramesFollowTheGamesFormats) {
    struct Case {
        const char* sheet;
        const char* frame;
    };
    const Case cases[] = {
        {"MySpRamAnimate", "MySprite1_30.png"},    {"MySpRamAnimate", "MySprite3_28.png"},
        {"MySpRamAnimate", "MySpriteFall4_14.png"}, {"MySpRamAnimate", "prompt0_16.png"},
        {"prop3RandomEffect", "random2_00020.png"}, {"halo", "halo_54.png"},
        {"shovel", "shovel_00035.png"},            {"clearOneRowAni", "feng_00053.png"},
        {"clearOneRowAni2", "fengtexiao_00015.png"}, {"SpecialSpAnimate", "jd1_00049.png"},
        {"SpecialSpAnimate", "sgj_00027.png"},     {"AddSpNumAnition", "effect9_00011.png"},
        {"Season", "rupture06.png"},               {"MainDynamic", "select04.png"},
        {"MainGame", "stjz_00013.png"},
    };
    std::map<std::string, std::set<std::string>> bySheet;
    // Gathers the frames by sheet name; sheets with the same name would be merged.
    for (const auto& s : assetgen::sheetInventory()) bySheet[s.name].insert(s.frames.begin(), s.frames.end());
    // Looking up an unknown sheet name creates an empty set, so a wrong sheet fails as a missing
    // frame and the message names both.
    for (const auto& c : cases) EXPECT_TRUE(bySheet[c.sheet].count(c.frame)) << c.sheet << " " << c.frame;
    // The terms add up to 107 + 75 + 85 = 267. Since the set holds distinct names, a frame listed
    // twice would not make up for one that is absent.
    EXPECT_EQ(bySheet["MySpRamAnimate"].size(), size_t(15 + 31 + 15 + 29 + 17 + 5 * 15 + 5 * 17));
}

TEST_F(AssetInventoryTest, ImageFilesDecodeAtTheirSize) {
    for (const auto& spec : assetgen::imageInventory()) {
        Image img;
        ASSERT_TRUE(img.initWithFile(spec.name)) << spec.name;
        EXPECT_EQ(img.width(), spec.width) << spec.name;
        EXPECT_EQ(img.height(), spec.height) << spec.name;
        // The same file must also load through the texture cache, the way sprites reach it.
        EXPECT_NE(TextureCache::getInstance()->addImage(spec.name), nullptr) << spec.name;
    }
}

TEST_F(AssetInventoryTest, NumberAtlasesHaveTheirCellGridAndInkOnlyWhereTheyDraw) {
    for (const auto& a : assetgen::atlasInventory()) {
        SCOPED_TRACE(a.name);
        Image img;
        ASSERT_TRUE(img.initWithFile(a.name));
        // Both ends are included, hence the 1: an atlas from '0' to '9' has 10 cells.
        const int cells = a.last - a.first + 1;
        EXPECT_EQ(img.width(), cells * a.itemWidth);
        EXPECT_EQ(img.height(), a.itemHeight);
        for (char c = a.first; c <= a.last; ++c) {
            const bool inked = a.inked.find(c) != std::string::npos;
            // Works both ways: a character said to have ink must show at least one visible pixel,
            // and any other must be fully transparent. With 16-pixel cells from '0', the cell of
            // '3' starts at 3 × 16 = 48.
            EXPECT_EQ(blankCell(img, (c - a.first) * a.itemWidth, a.itemWidth, a.itemHeight), !inked) << "'" << c << "'";
        }
    }
}

TEST_F(AssetInventoryTest, ParticleFilesDrawTheSparkAdditively) {
    Image spark;
    // All the particle files name this one texture, so it is decoded once, before the loop.
    ASSERT_TRUE(spark.initWithFile(assetgen::kParticleTexture));
    for (const auto& name : assetgen::particleInventory()) {
        SCOPED_TRACE(name);
        ParticleDef def;
        // A fresh capture for each file, so a message about a clamped value is blamed on the file
        // that caused it.
        test::LogCapture log;
        ASSERT_TRUE(particledef::load(name, def));
        EXPECT_TRUE(log.empty()) << "nothing clamped";
        EXPECT_EQ(def.textureFileName, assetgen::kParticleTexture);
        // A destination factor of one keeps what is already on screen and adds the particle to it.
        EXPECT_EQ(def.blendFuncDestination, ParticleDef::kBlendOne);
        EXPECT_GT(def.maxParticles, 0);
        EXPECT_GT(def.particleLifespan, 0.f);
        EXPECT_GT(def.duration, 0.f);
    }
}

// Looks at direct children only and returns the first match, or null. The pointer leads into the
// layout's own list, so it is good only while that layout lives unchanged.
const LayoutWidgetDef* child(const LayoutWidgetDef& w, const std::string& name) {
    for (const auto& c : w.children)
        if (c.name == name) return &c;
    return nullptr;
}
// Tags need to be unique only among siblings: in the level map, tag 2 is both the second level's
// button on the panel and the bar inside each button. Searching deeper than one level could return
// the wrong widget.
const LayoutWidgetDef* childTag(const LayoutWidgetDef& w, int tag) {
    for (const auto& c : w.children)
        if (c.tag == tag) return &c;
    return nullptr;
}

// Every picture a layout names can be loaded.
void expectImagesExist(const LayoutWidgetDef& w) {
    // Only images that come from files of their own are checked; one with any other source passes
    // without a look.
    auto check = [](const LayoutImage& im) {
        if (im.source == LayoutImage::Source::File) {
            EXPECT_TRUE(FileUtils::instance().isFileExist(im.name)) << im.name;
        }
    };
    // All of these slots are tried whatever the widget's kind, so the caller need not know which
    // ones are in use.
    check(w.image);
    check(w.button.normal);
    check(w.button.pressed);
    check(w.button.disabled);
    check(w.panel.backgroundImage);
    if (w.kind == WidgetKind::TextAtlas) {
        bool known = false;
        // The name alone is not enough. With another cell size or first character the right file
        // would still be cut into the wrong glyphs, so one atlas has to match on all four.
        for (const auto& a : assetgen::atlasInventory())
            known |= a.name == w.atlas.charMap && a.itemWidth == w.atlas.itemWidth && a.itemHeight == w.atlas.itemHeight &&
                     a.first == w.atlas.startChar;
        EXPECT_TRUE(known) << w.name << " uses " << w.atlas.charMap;
    }
    // Goes down the whole tree, so calling this on a layout's root covers each widget in it.
    for (const auto& c : w.children) expectImagesExist(c);
}

TEST_F(AssetInventoryTest, LevelMapLayoutHasEveryLevelButtonOnItsSlices) {
    LayoutDef map;
    ASSERT_TRUE(map.load("NewUI_1.json"));
    expectImagesExist(map.root());
    const LayoutWidgetDef* scroll = map.findByName("ScrollView_22");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->kind, WidgetKind::ScrollView);
    const LayoutWidgetDef* panel = child(*scroll, "Panel_1");
    ASSERT_NE(panel, nullptr);
    // The slices are stacked without gaps, so their heights together make the scrollable height.
    // The level buttons are held to the same limit further down.
    const float H = float(assetgen::kMapSlices * assetgen::kMapSliceHeight);
    EXPECT_EQ(scroll->scroll.innerSize, Size(float(assetgen::kMapSliceWidth), H));
    // The slices, "1024_0.png" at the bottom.
    for (int k = 0; k < assetgen::kMapSlices; ++k) {
        bool found = false;
        for (const auto& c : panel->children)
            if (c.kind == WidgetKind::ImageView && c.image.name == "1024_" + std::to_string(k) + ".png") {
                found = true;
                // Position refers to the anchor, so the bottom edge is y minus the anchor's share
                // of the height. With slices 100 high and an anchor of 0.5, slice 1 would sit at y
                // 150: 150 - 50 = 100.
                EXPECT_EQ(c.position.y - c.anchor.y * c.size.height, float(k * assetgen::kMapSliceHeight));
            }
        EXPECT_TRUE(found) << k;
    }
    // Holds the buttons already checked. Comparing each new one with these covers every pair once.
    std::vector<Rect> boxes;
    for (int n = 1; n <= assetgen::kLevelCount; ++n) {
        SCOPED_TRACE(n);
        // Levels are numbered from 1, and the button's tag is its level number.
        const LayoutWidgetDef* b = childTag(*panel, n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, WidgetKind::Button);
        const LayoutWidgetDef* label = child(*b, "LabelAtlas_1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->kind, WidgetKind::TextAtlas);
        const LayoutWidgetDef* bar = childTag(*b, 2);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->kind, WidgetKind::LoadingBar);
        // Works out the lower-left corner from the anchor. Buttons and slices are children of the
        // same panel, so the two can be measured in the same coordinates.
        const Rect box(b->position.x - b->anchor.x * b->size.width, b->position.y - b->anchor.y * b->size.height,
                       b->size.width, b->size.height);
        EXPECT_GE(box.minX(), 0.f);
        EXPECT_LE(box.maxX(), float(assetgen::kMapSliceWidth));
        EXPECT_GE(box.minY(), 0.f);
        EXPECT_LE(box.maxY(), H);
        for (const Rect& other : boxes) {
            const bool apart = box.maxX() <= other.minX() || other.maxX() <= box.minX() || box.maxY() <= other.minY() ||
                               other.maxY() <= box.minY();
            EXPECT_TRUE(apart) << "level button overlaps an earlier one";
        }
        boxes.push_back(box);
    }
}

TEST_F(AssetInventoryTest, OpenLevelButtonAndLevelBarHaveTheirParts) {
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, WidgetKind>> parts;
    };
    const Case cases[] = {
        {"NewBtn_1.json",
         {{"ProgressBar_1", WidgetKind::LoadingBar}, {"Image_1", WidgetKind::ImageView}, {"AtlasLabel_4", WidgetKind::TextAtlas}}},
        {"NewPass_1.json",
         {{"ImageView_1", WidgetKind::ImageView}, {"ImageView_2", WidgetKind::ImageView}, {"ImageView_3", WidgetKind::ImageView}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LayoutDef def;
        ASSERT_TRUE(def.load(c.file));
        expectImagesExist(def.root());
        // The button may be anywhere in the layout, but its parts are looked up with `child()` and
        // so must sit directly on it.
        const LayoutWidgetDef* button = def.findByName("Button_1");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->kind, WidgetKind::Button);
        for (const auto& p : c.parts) {
            const LayoutWidgetDef* w = child(*button, p.first);
            ASSERT_NE(w, nullptr) << p.first;
            // The kind matters as much as the name: a part with the right name but of another kind
            // fails here.
            EXPECT_EQ(w->kind, p.second) << p.first;
        }
    }
}

// Seconds of MPEG-1 Layer III audio in `data`, or -1 when it is not that.
double mp3Seconds(const std::vector<uint8_t>& data) {
    // Bit rates in kbit/s, indexed by the upper four bits of the third header byte. A 0 marks an
    // index with no usable rate, and such a frame makes the result -1; the sample rates below work
    // the same way.
    static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    size_t i = 0;
    // Skips a leading ID3v2 tag: a 10-byte header, then a length stored as four bytes of 7 bits
    // each. Length bytes 0, 0, 2, 1 mean 2 × 128 + 1 = 257, so the audio starts at 267.
    if (data.size() > 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3')
        i = 10 + ((data[6] & 127) << 21 | (data[7] & 127) << 14 | (data[8] & 127) << 7 | (data[9] & 127));
    long frames = 0;
    int rate = 0;
    while (i + 4 <= data.size()) {
        const uint8_t* h = &data[i];
        // Masking with 0xFE ignores the lowest bit, which says whether a checksum follows, so both
        // 0xFA and 0xFB are accepted.
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) return -1;  // sync, MPEG-1, Layer III
        const int br = kbps[h[2] >> 4], sr = rates[(h[2] >> 2) & 3];
        if (br == 0 || sr == 0) return -1;
        rate = sr;
        // Steps to the next header. At 128 kbit/s and 44100 Hz this is 144 × 128000 / 44100, cut
        // down to 417 bytes, or 418 when the padding bit is set.
        i += size_t(144 * br * 1000 / sr + ((h[2] >> 1) & 1));
        ++frames;
    }
    // The frames must end exactly where the data ends: a cut-off last frame steps past it and
    // gives -1, as do stray bytes at the end and empty data. Each frame holds 1152 samples, about
    // 26 ms at 44100 Hz. The length uses the last frame's rate, so it assumes one rate throughout.
    return frames > 0 && i == data.size() ? frames * 1152.0 / rate : -1;
}

TEST_F(AssetInventoryTest, SoundsAreMp3OfTheirLength) {
    for (const auto& s : assetgen::soundInventory()) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(FileUtils::instance().getData(s.name, data)) << s.name;
        const double secs = mp3Seconds(data);
        // A file that is not plain MP3 comes back as -1 and so falls below any minimum of zero or
        // more; no separate check is needed.
        EXPECT_GE(secs, s.minSeconds) << s.name;
        EXPECT_LE(secs, s.maxSeconds) << s.name;
    }
}

}  // namespace
