/*
 * Tests the texture cache, the sprite frame cache built on it, and the sprites, labels and
 * particle systems that draw from both. Each test writes its pictures and sheets into a temporary
 * directory on the search path, loads them by bare name, and then checks pointers, sizes, formats
 * or captured log lines. The caches are process-wide singletons, so the fixture empties them
 * before and after each test. Asynchronous loads, the release of pooled objects and particle
 * lifetimes advance only as the test steps the host's frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Action.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class ResourceCacheTest : public test::EngineTest {
protected:
    // The base fixture comes up first. The search paths are saved before the temporary directory
    // is added, so that TearDown can put back exactly what was there.
    void SetUp() override {
        EngineTest::SetUp();
        savedPaths = FileUtils::instance().searchPaths();
        FileUtils::instance().addSearchPath(dir.path(), true);
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    // Undoes SetUp in reverse, with the base fixture last. The default pixel format is reset here
    // because tests change it and leave it so; the strict, decoding and premultiplied switches are
    // not, so a test that sets one has to put it back itself.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        TextureCache::getInstance()->setDefaultPixelFormat(PixelFormat::RGBA8888);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FileUtils::instance().setSearchPaths(savedPaths);
        EngineTest::TearDown();
    }
    // A w × h picture whose pixel (x, y) encodes its coordinates.
    static Image picture(int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Four bytes per pixel, row by row: in a picture 8 wide, pixel (3, 2) starts at (2
                // * 8 + 3) * 4 = 76. Coordinates are cut to a byte, so they repeat after 256
                // pixels.
                uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 128;
                p[3] = 255;
            }
        Image img;
        img.initWithPixels(w, h, PixelFormat::RGBA8888, px);
        return img;
    }
    // A failed ASSERT here returns from this helper only. The test is marked as failed but its
    // body goes on.
    void writePng(const std::string& name, int w, int h) { ASSERT_TRUE(picture(w, h).saveToFile(dir.file(name))); }

    // Holds the files of one test. Tests write through dir.file(), then load by name alone, which
    // works because SetUp put this directory on the search path.
    test::TempDir dir;
    std::vector<std::string> savedPaths;
};

TEST_F(ResourceCacheTest, LoadsOnceAndRemovesByName) {
    writePng("a.png", 8, 4);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* t = cache->addImage("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 8);
    EXPECT_EQ(t->getPixelsHigh(), 4);
    // The same pointer shows that the second request was answered from the cache.
    EXPECT_EQ(cache->addImage("a.png"), t);
    EXPECT_EQ(cache->getTextureForKey("a.png"), t);
    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);

    test::LogCapture logs;
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // Counted before Sprite::create asks for the same file, so the one line belongs to addImage
    // alone.
    EXPECT_EQ(logs.count("missing.png"), 1u);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
}

TEST_F(ResourceCacheTest, DefaultPixelFormatHalvesTextureMemory) {
    writePng("big.png", 256, 128);
    TextureCache* cache = TextureCache::getInstance();
    const size_t full = cache->addImage("big.png")->getMemoryBytes();
    // The texture has to go before the format changes: a second addImage of a cached name would
    // return the old RGBA8888 one.
    cache->removeTextureForKey("big.png");
    cache->setDefaultPixelFormat(PixelFormat::RGBA4444);
    Texture2D* small = cache->addImage("big.png");
    EXPECT_EQ(full, 256u * 128u * 4u);
    EXPECT_EQ(small->getMemoryBytes() * 2, full);
    EXPECT_EQ(small->getPixelFormat(), PixelFormat::RGBA4444);
    // 256 * 128 * 4 is 131072 bytes, and two bytes per pixel make 65536. The total can equal this
    // single texture because SetUp emptied the cache and the first copy was removed.
    EXPECT_EQ(cache->totalMemoryBytes(), full / 2);
}

TEST_F(ResourceCacheTest, CompressedTexturesKeepTheirFormatAndPremultipliedFlag) {
    Image img = picture(16, 16).convertedTo(PixelFormat::RGBA4444);
    ASSERT_TRUE(img.saveToFile(dir.file("sheet.pvr.ccz")));
    TextureCache* cache = TextureCache::getInstance();
    // Set to a format other than the file's, so that finding RGBA4444 below shows the file's own
    // format won over the default.
    cache->setDefaultPixelFormat(PixelFormat::RGBA8888);
    cache->setPvrImagesHavePremultipliedAlpha(true);
    Texture2D* t = cache->addImage("sheet.pvr.ccz");
    // Put back before the ASSERT, which could otherwise leave the test with the switch still on
    // for later tests. The texture keeps the flag it was loaded with.
    cache->setPvrImagesHavePremultipliedAlpha(false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
}

// Loads the same two files with decoding on and then off, and compares what the textures report.
// Size, format and alpha flag must agree, and only the memory differs: more than 0 bytes against
// 0.
TEST_F(ResourceCacheTest, WithoutDecodingTexturesKeepSizeFormatAndAlphaButNoPixels) {
    writePng("plain.png", 12, 5);
    ASSERT_TRUE(picture(16, 8).convertedTo(PixelFormat::RGBA4444).saveToFile(dir.file("sheet.pvr.ccz")));
    TextureCache* cache = TextureCache::getInstance();
    cache->setDefaultPixelFormat(PixelFormat::RGBA4444);
    cache->setPvrImagesHavePremultipliedAlpha(true);
    struct Seen {
        int w, h;
        PixelFormat format;
        bool premultiplied;
        size_t bytes;
    };
    // Copies the facts out and then drops the texture, so the next call for the same name really
    // loads again under the current switches. The values are copied since the pointer should not
    // be used after the removal.
    auto load = [&](const char* name) {
        Texture2D* t = cache->addImage(name);
        EXPECT_NE(t, nullptr) << name;
        Seen s{t->getPixelsWide(), t->getPixelsHigh(), t->getPixelFormat(), t->hasPremultipliedAlpha(),
               t->getMemoryBytes()};
        cache->removeTextureForKey(name);
        return s;
    };
    const Seen png = load("plain.png"), pvr = load("sheet.pvr.ccz");
    cache->setDecodePixels(false);
    const Seen png0 = load("plain.png"), pvr0 = load("sheet.pvr.ccz");
    test::LogCapture logs;
    // With decoding off the file still has to be found: a missing one gives null and one log line,
    // as it does when decoding.
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    cache->setDecodePixels(true);
    cache->setPvrImagesHavePremultipliedAlpha(false);
    EXPECT_EQ(logs.count("missing.png"), 1u);

    for (auto [decoded, sized] : {std::pair{png, png0}, std::pair{pvr, pvr0}}) {
        EXPECT_EQ(sized.w, decoded.w);
        EXPECT_EQ(sized.h, decoded.h);
        EXPECT_EQ(sized.format, decoded.format);
        EXPECT_EQ(sized.premultiplied, decoded.premultiplied);
        EXPECT_GT(decoded.bytes, 0u);
        EXPECT_EQ(sized.bytes, 0u);
    }
    // The PNG takes the default format even when no pixels are decoded.
    EXPECT_EQ(png0.format, PixelFormat::RGBA4444);
    EXPECT_TRUE(pvr0.premultiplied);
}

// Requests go out one per frame, and a callback records its name in done. The test then steps
// until done has caught up with requested, or a limit is reached.
TEST_F(ResourceCacheTest, AsyncLoadsCompleteOnTheMainThreadInALaterFrame) {
    std::set<std::string> requested, done;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "slice" + std::to_string(i) + ".png";
        writePng(name, 32, 32);
    }
    writePng("cached.png", 4, 4);
    TextureCache* cache = TextureCache::getInstance();
    cache->addImage("cached.png");
    const std::thread::id mainThread = std::this_thread::get_id();
    int frame = 0;
    int requestFrame = -1;
    bool sameFrame = false;
    auto request = [&](const std::string& name) {
        requested.insert(name);
        // The name is captured by value: the callback runs after request has returned, when the
        // caller's temporary string is gone. The other captures are references to locals of the
        // test, so callbacks must arrive before it ends.
        cache->addImageAsync(name, [&, name](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_NE(t, nullptr) << name;
            sameFrame |= frame == requestFrame;
            done.insert(name);
        });
    };
    // One request per frame, as the title scene does.
    for (frame = 0; frame < 12; ++frame) {
        requestFrame = frame;
        request("slice" + std::to_string(frame) + ".png");
        host.step();
    }
    // The slice loop has left frame at 12, a frame number in which nothing has been requested yet.
    requestFrame = frame;
    request("cached.png");
    EXPECT_FALSE(done.count("cached.png")) << "even a cached image answers in a later frame";
    // The limit of 600 steps turns a lost callback into a failed comparison below instead of a
    // hang. The frame number rises before the step, so a callback made in it sees a later frame
    // than the request's.
    for (int i = 0; i < 600 && done.size() < requested.size(); ++i) {
        ++frame;
        host.step();
        // Gives the loading a millisecond of real time, since the steps alone may run faster than
        // files can be read.
        if (done.size() < requested.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done, requested);
    EXPECT_FALSE(sameFrame);
    EXPECT_EQ(cache->pendingAsyncLoads(), 0u);
    for (int i = 0; i < 12; ++i) EXPECT_NE(cache->getTextureForKey("slice" + std::to_string(i) + ".png"), nullptr);
}

TEST_F(ResourceCacheTest, AsyncLoadOfAMissingImageReportsNull) {
    test::LogCapture logs;
    bool called = false;
    TextureCache::getInstance()->addImageAsync("nowhere.png", [&](Texture2D* t) {
        called = true;
        EXPECT_EQ(t, nullptr);
    });
    // The load needs both steps and real time to finish; the bound of 500 lets the test fail if no
    // answer comes.
    for (int i = 0; i < 500 && !called; ++i) {
        host.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(called);
}

// A sheet with a plain and a rotated frame, written with our own writer.
void writeSheet(const std::string& path, const std::string& texture, const std::string& prefix = "") {
    SpriteSheetInfo info;
    info.textureFileName = texture;
    info.textureSize = Size(64, 64);
    SpriteFrameInfo plain;
    plain.name = prefix + "plain.png";
    plain.rect = Rect(0, 0, 20, 10);
    // Trimmed: the atlas holds 20 x 10 of a picture that was 24 x 12, and the offset tells where
    // the kept part sits in it.
    plain.originalSize = Size(24, 12);
    plain.offset = Vec2(1, -1);
    // A second name for the same frame. It takes the prefix too, so sheets loaded side by side do
    // not claim each other's names.
    plain.aliases = {prefix + "plain-alias.png"};
    SpriteFrameInfo turned;
    turned.name = prefix + "turned.png";
    // The rectangle's size is given unturned. In the atlas the frame covers x 30 to 40 and y 0 to
    // 20, clear of the plain one, which ends at x 20.
    turned.rect = Rect(30, 0, 20, 10);  // 10 wide, 20 tall in the atlas
    turned.rotated = true;
    turned.originalSize = Size(20, 10);
    info.frames = {plain, turned};
    ASSERT_TRUE(spritesheet::save(info, 3, path));
}

TEST_F(ResourceCacheTest, SheetFramesComeWithTheTextureTheSheetNames) {
    writePng("atlas.png", 64, 64);
    writeSheet(dir.file("Atlas.plist"), "atlas.png");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("Atlas.plist"));
    SpriteFrame* plain = frames->getSpriteFrameByName("plain.png");
    SpriteFrame* turned = frames->getSpriteFrameByName("turned.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(turned, nullptr);
    // An alias leads to the very same frame object and not to a copy.
    EXPECT_EQ(frames->getSpriteFrameByName("plain-alias.png"), plain);
    // The test never loads atlas.png itself, so finding it in the texture cache shows that loading
    // the sheet brought it in.
    EXPECT_EQ(plain->getTexture(), TextureCache::getInstance()->getTextureForKey("atlas.png"));
    EXPECT_EQ(plain->getOriginalSize(), Size(24, 12));
    EXPECT_EQ(plain->getOffset(), Vec2(1, -1));
    EXPECT_TRUE(turned->isRotated());
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(s, nullptr);
    // The sprite has the upright size, 20 x 10, although its pixels lie turned, 10 x 20, in the
    // atlas.
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->getDisplayName(), "turned.png");

    frames->removeSpriteFramesFromFile("Atlas.plist");
    EXPECT_FALSE(frames->hasSpriteFrame("plain.png"));
    // Removing by file must take the aliases along with the names, or a lookup would still find a
    // frame of the removed sheet.
    EXPECT_FALSE(frames->hasSpriteFrame("plain-alias.png"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("Atlas.plist"));
}

// Memory is short: what a sprite shows stays, the rest goes and comes back when asked for.
TEST_F(ResourceCacheTest, LowMemoryDropsOnlyWhatNothingUsesAndDroppedFramesLoadAgain) {
    // Five textures with different claims on them: a.png is shown through a frame and held.png
    // directly, while b.png, c.png and loose.png are loaded but shown by no sprite. Only the last
    // three may go.
    for (const char* png : {"a.png", "b.png", "c.png", "loose.png", "held.png"}) writePng(png, 64, 64);
    writeSheet(dir.file("A.plist"), "a.png", "a-");
    writeSheet(dir.file("B.plist"), "b.png", "b-");
    writeSheet(dir.file("C.plist"), "not-there.png", "c-");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("A.plist"));
    ASSERT_TRUE(frames->addSpriteFramesWithFile("B.plist"));
    // The plist names a file that does not exist, so c.png is known only from this call. The
    // reload at the end of the test depends on it being remembered.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("C.plist", "c.png"));
    ASSERT_NE(textures->addImage("loose.png"), nullptr);
    scene->addChild(Sprite::createWithSpriteFrameName("a-turned.png"));
    scene->addChild(Sprite::createWithTexture(textures->addImage("held.png")));
    host.step();  // the pool lets go of what only it held

    // The return value is the memory freed: three textures of 64 * 64 * 4 = 16384 bytes, 49152 in
    // all.
    EXPECT_EQ(Director::getInstance()->purgeCachedData(), 3u * 64 * 64 * 4) << "b.png, c.png and loose.png";
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("A.plist")) << "a sprite shows one of its frames";
    EXPECT_NE(textures->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(textures->getTextureForKey("held.png"), nullptr);
    for (const char* gone : {"b.png", "c.png", "loose.png"}) EXPECT_EQ(textures->getTextureForKey(gone), nullptr) << gone;
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("B.plist"));
    // Purging is weaker than removing: the sheet no longer counts as loaded, yet its names,
    // aliases included, stay known so that a lookup can bring it back.
    EXPECT_TRUE(frames->hasSpriteFrame("b-plain-alias.png")) << "still known by name";

    // Asking by alias is enough to reload the whole sheet; the other frame below then shares the
    // same new texture.
    SpriteFrame* again = frames->getSpriteFrameByName("b-plain-alias.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), textures->getTextureForKey("b.png")) << "its sheet and texture are back";
    EXPECT_EQ(frames->getSpriteFrameByName("b-turned.png")->getTexture(), again->getTexture());
    SpriteFrame* explicitTexture = frames->getSpriteFrameByName("c-plain.png");
    ASSERT_NE(explicitTexture, nullptr) << "a sheet loaded with its own texture file comes back with it";
    EXPECT_EQ(explicitTexture->getTexture(), textures->getTextureForKey("c.png"));
}

TEST_F(ResourceCacheTest, SheetWithAnExplicitTextureAndBrokenSheets) {
    Image img = picture(64, 64).convertedTo(PixelFormat::RGBA4444);
    ASSERT_TRUE(img.saveToFile(dir.file("Other.pvr.ccz")));
    writeSheet(dir.file("Other.plist"), "not-there.png");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("Other.plist", "Other.pvr.ccz"));
    // The pixel format tells which file was used: RGBA4444 is that of Other.pvr.ccz, while the
    // plist's own texture is missing.
    EXPECT_EQ(frames->getSpriteFrameByName("plain.png")->getTexture()->getPixelFormat(), PixelFormat::RGBA4444);

    // Starts after the good sheet has loaded, so the lines counted at the end come from the three
    // failures.
    test::LogCapture logs;
    writeSheet(dir.file("NoTexture.plist"), "not-there.png");
    // This plist is sound and was just written; the load fails only because its texture is missing
    // and no other was given.
    EXPECT_FALSE(frames->addSpriteFramesWithFile("NoTexture.plist"));
    EXPECT_FALSE(frames->addSpriteFramesWithFile("NoSuchSheet.plist"));
    FILE* f = std::fopen(dir.file("Broken.plist").c_str(), "w");
    // Stops in the middle of the dictionary, with none of its tags but the key closed.
    std::fputs("<plist><dict><key>frames</key>", f);
    std::fclose(f);
    EXPECT_FALSE(frames->addSpriteFramesWithFile("Broken.plist"));
    EXPECT_GE(logs.lines().size(), 3u);
}

// Pictures a sheet holds whole are drawn from it by their file names: number
// labels, sprites of the file, sparks and tileset images then batch with the
// sheet. A frame of that name that is trimmed or turned is no such picture.
TEST_F(ResourceCacheTest, PicturesASheetHoldsWholeComeFromItsTexture) {
    writePng("sheet.png", 64, 64);
    writePng("digits.png", 30, 8);
    writePng("cut.png", 20, 10);
    SpriteSheetInfo info;
    info.textureFileName = "sheet.png";
    info.textureSize = Size(64, 64);
    SpriteFrameInfo digits;
    digits.name = "digits.png";
    // The frame is as large as the original, with no offset and no turn, so it stands for the
    // whole picture file.
    digits.rect = Rect(4, 40, 30, 8);  // ten 3 x 8 cells
    digits.originalSize = Size(30, 8);
    SpriteFrameInfo cut;
    cut.name = "cut.png";
    // Two of the 20 columns are trimmed away, which makes this frame unfit to replace cut.png.
    cut.rect = Rect(0, 0, 18, 10);
    cut.originalSize = Size(20, 10);
    cut.offset = Vec2(-1, 0);
    info.frames = {digits, cut};
    ASSERT_TRUE(spritesheet::save(info, 3, dir.file("Pictures.plist")));

    // Before the sheet is loaded the files serve.
    LabelAtlas* before = LabelAtlas::create("7", "digits.png", 3, 8, '0');
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getTexture(), TextureCache::getInstance()->getTextureForKey("digits.png"));

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Pictures.plist"));
    Texture2D* sheet = TextureCache::getInstance()->getTextureForKey("sheet.png");
    // The digits.png texture has been loaded for the label above, yet a label made now takes the
    // sheet's instead.
    LabelAtlas* label = LabelAtlas::create("07", "digits.png", 3, 8, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTexture(), sheet);
    Rect seven;
    ASSERT_TRUE(label->glyphRect('7', &seven));
    // '7' is cell 7 counted from '0', so it starts 7 * 3 = 21 to the right of the picture's corner
    // at x 4, y 40.
    EXPECT_EQ(seven, Rect(4 + 21, 40, 3, 8));
    // ':' follows '9' and would be cell 10, at x 34 to 37. That is inside the 64 wide sheet but
    // past the picture, which ends at 34, so the bound must come from the frame.
    EXPECT_FALSE(label->glyphRect(':', nullptr)) << "past the atlas's ten cells, not the sheet's width";

    Sprite* picture = Sprite::create("digits.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture(), sheet);
    EXPECT_EQ(picture->getContentSize(), Size(30, 8));
    EXPECT_EQ(picture->getDisplayName(), "digits.png");
    Sprite* trimmed = Sprite::create("cut.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_NE(trimmed->getTexture(), sheet) << "a trimmed frame is not the whole picture: the file is";
    // The full 20 columns of the file, not the 18 that the sheet keeps.
    EXPECT_EQ(trimmed->getContentSize(), Size(20, 10));
}

// Sheets drawn together share one texture, which their plists name; a texture
// asked for by a sheet's own name that was never written gives way to it.
TEST_F(ResourceCacheTest, SheetsThatShareATextureLoadIt) {
    writePng("shared.png", 64, 64);
    writeSheet(dir.file("First.plist"), "shared.png", "first-");
    writeSheet(dir.file("Second.plist"), "shared.png", "second-");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // First.png and Second.png are never written, so each load has to fall back on the texture its
    // plist names.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("First.plist", "First.png"));
    ASSERT_TRUE(frames->addSpriteFramesWithFile("Second.plist", "Second.png"));
    Texture2D* shared = TextureCache::getInstance()->getTextureForKey("shared.png");
    ASSERT_NE(shared, nullptr);
    // Both sheets must point at one texture object, since two copies of it could not be drawn as
    // one batch.
    EXPECT_EQ(frames->getSpriteFrameByName("first-plain.png")->getTexture(), shared);
    EXPECT_EQ(frames->getSpriteFrameByName("second-plain.png")->getTexture(), shared);
    // A texture that is there is still the one used, as asked.
    writePng("own.png", 64, 64);
    // This plist names shared.png, which is even loaded already, but own.png exists and was asked
    // for, so it wins.
    writeSheet(dir.file("Third.plist"), "shared.png", "third-");
    ASSERT_TRUE(frames->addSpriteFramesWithFile("Third.plist", "own.png"));
    EXPECT_EQ(frames->getSpriteFrameByName("third-plain.png")->getTexture(),
              TextureCache::getInstance()->getTextureForKey("own.png"));
}

TEST_F(ResourceCacheTest, PngTexturesArePremultipliedLikeTheSheets) {
    std::vector<uint8_t> px = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255, 255, 0, 0, 1};
    Image straight;
    ASSERT_TRUE(straight.initWithPixels(2, 2, PixelFormat::RGBA8888, px));
    ASSERT_TRUE(straight.saveToFile(dir.file("half.png")));
    Texture2D* t = TextureCache::getInstance()->addImage("half.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // Each colour is multiplied by alpha / 255: 200 * 128 / 255 is 100.4 and becomes 100. Alpha 0
    // clears the colour, 255 leaves it as it was, and alpha 1 turns 255 into 1.
    const std::vector<uint8_t> want = {100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255, 1, 0, 0, 1};
    EXPECT_EQ(t->getData(), want);
    Sprite* s = Sprite::createWithTexture(t);
    // The blend mode has to match the pixels: multiplying by alpha again while drawing would
    // darken half-clear edges.
    EXPECT_EQ(s->getBlendMode(), BlendMode::Premultiplied);
}

TEST_F(ResourceCacheTest, StrictCachesReportMissingArtByName) {
    test::LogCapture logs;
    SpriteFrameCache::getInstance()->setStrict(true);
    TextureCache::getInstance()->setStrict(true);
    SpriteFrameCache::getInstance()->getSpriteFrameByName("ghost.png");
    TextureCache::getInstance()->addImage("ghost-image.png");
    // Both switches belong to shared caches and are put back before the checks. What the lookups
    // return is ignored; only the log lines matter here.
    SpriteFrameCache::getInstance()->setStrict(false);
    TextureCache::getInstance()->setStrict(false);
    EXPECT_EQ(logs.count("error: missing sprite frame \"ghost.png\""), 1u);
    EXPECT_EQ(logs.count("error: missing image \"ghost-image.png\""), 1u);
}

// ---- particles --------------------------------------------------------------

ParticleDef burst(float duration) {
    // The particles live 0.5 seconds, and the tests choose their waiting times from that. A
    // duration of -1 makes a system that does not end by itself.
    ParticleDef d;
    d.maxParticles = 40;
    d.particleLifespan = 0.5f;
    d.duration = duration;
    d.speed = 100;
    d.angle = 90;
    d.angleVariance = 30;
    d.startParticleSize = 10;
    d.startColor = Color4F(1, 1, 1, 1);
    d.finishColor = Color4F(1, 1, 1, 0);
    // Source alpha with a destination factor of one adds the particle to what is behind it; the
    // system reports this pair as Additive.
    d.blendFuncSource = ParticleDef::kBlendSrcAlpha;
    d.blendFuncDestination = ParticleDef::kBlendOne;
    return d;
}

// Follows a one-second system through three moments: emitting at 0.5 s, finished but still showing
// particles at 1.05 s, and gone from the scene at 1.65 s, when the last half-second lives are
// over.
TEST_F(ResourceCacheTest, ParticleSystemEmitsForItsDurationThenRemovesItself) {
    ParticleSystem* p = ParticleSystem::createWithDef(burst(1.0f), solidTexture());
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    EXPECT_EQ(p->getBlendMode(), BlendMode::Additive);
    host.advance(0.5);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 30u);
    EXPECT_LE(p->getParticleCount(), 40u);
    // Particles move up (angle 90).
    float sumY = 0;
    // Angles run from 60 to 120 degrees, all with an upward part, so the heights must add up to
    // more than zero.
    for (const auto& part : p->particles()) sumY += part.pos.y;
    EXPECT_GT(sumY, 0);
    host.advance(0.55);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "still showing its last particles";
    host.advance(0.6);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ResourceCacheTest, ParticleSystemForeverAndFromFile) {
    ParticleDef d = burst(-1);
    d.textureFileName = "spark.png";
    writePng("spark.png", 8, 8);
    ASSERT_TRUE(particledef::save(d, dir.file("spark.plist")));
    ParticleSystem* p = ParticleSystem::create("spark.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->getTexture(), nullptr);
    scene->addChild(p);
    // Five seconds is ten particle lifetimes, long enough for a system with an end to have run
    // out.
    host.advance(5.0);
    EXPECT_TRUE(p->isActive());
    Director::getInstance()->buildRenderQueue();
    // Each particle is drawn as two triangles, six vertices. The queue is built without a step in
    // between, so the count still belongs to the same moment.
    EXPECT_EQ(Director::getInstance()->getRenderQueue().vertices().size(), p->getParticleCount() * 6);
    p->stopSystem();
    // Stopping ends the emission only; the particles already out live on for up to 0.5 seconds, so
    // one second clears them.
    host.advance(1.0);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "no auto-remove asked";
    test::LogCapture logs;
    EXPECT_EQ(ParticleSystem::create("no-such.plist"), nullptr);
    EXPECT_FALSE(logs.empty());
}

}  // namespace
