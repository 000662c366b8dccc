// The title scene as a player sees it: the game launched through its
// application delegate on the offscreen host, and the picture checked.
//
// Two versions: one with stand-in art made here (a sheet with the title's
// frames, the background stored rotated, in the RGBA4444 .pvr.ccz form the
// game ships), which always runs; and one with the generated art from
// build/assets, which runs once the asset generator has produced it.
//
// The play scene of a level (PlayPictureTest.cpp) is checked with the generated art.
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"
#include "engine/sdl/SdlHost.h"
#include "sdl/SdlFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr Color4B kSky{102, 187, 255, 255}, kGrass{68, 170, 68, 255}, kButton{255, 136, 0, 255};

bool near(Color4B a, Color4B b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

class TitlePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        savedPaths = FileUtils::instance().searchPaths();
    }
    void TearDown() override {
        host.reset();
        test::forgetTheGame(savedPaths);
    }
    // Launches the game on a 360 x 640 offscreen picture and lets it run a while.
    Image launchAndLook(double seconds) {
        HostOptions o;
        o.frame = Size(360, 640);
        host = std::make_unique<SdlHost>(o);
        EXPECT_TRUE(host->openOffscreen());
        EXPECT_TRUE(host->launch(app, false));
        host->advance(seconds);
        Image img;
        EXPECT_TRUE(host->renderer()->readPixels(img));
        test::keepForLooking(img);
        return img;
    }
    Color4B at(const Image& img, Vec2 world) const {
        const Vec2 p = host->renderer()->letterbox().worldToPixel(world);
        return img.pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static int blackPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixelAt(x, y) == Color4B(0, 0, 0, 255);
        return n;
    }

    AppDelegate app;
    std::unique_ptr<SdlHost> host;
    std::vector<std::string> savedPaths;
};

TEST_F(TitlePictureTest, StandInArtShowsTheSkyAboveTheGrassAndThePlayButtonLow) {
    test::TempDir assets;
    // The sheet: the 90 x 160 background turned into 160 x 90 atlas pixels, two 40 x 20 buttons.
    const int W = 256, H = 128;
    std::vector<uint8_t> px(W * H * 4, 0);
    auto put = [&](int x, int y, Color4B c) {
        uint8_t* p = &px[static_cast<size_t>((y * W + x) * 4)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 90; ++x) put(159 - y, x, y < 80 ? kSky : kGrass);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            put(170 + x, y, kButton);
            put(170 + x, 30 + y, Color4B(128, 68, 0, 255));
        }
    Image atlas;
    ASSERT_TRUE(atlas.initWithPixels(W, H, PixelFormat::RGBA8888, px));
    ASSERT_TRUE(atlas.convertedTo(PixelFormat::RGBA4444).saveToFile(assets.file("OptionsMenu.pvr.ccz")));
    SpriteSheetInfo sheet;
    sheet.textureFileName = "OptionsMenu.pvr.ccz";
    sheet.textureSize = Size(W, H);
    auto frame = [](const char* name, Rect r, bool rotated) {
        SpriteFrameInfo f;
        f.name = name;
        f.rect = r;
        f.rotated = rotated;
        f.originalSize = r.size;
        f.sourceColorRect = Rect(0, 0, r.size.width, r.size.height);
        return f;
    };
    sheet.frames = {frame("LoadingBg.png", Rect(0, 0, 90, 160), true), frame("play1.png", Rect(170, 0, 40, 20), false),
                    frame("play2.png", Rect(170, 30, 40, 20), false)};
    ASSERT_TRUE(spritesheet::save(sheet, 3, assets.file("OptionsMenu.plist")));
    FileUtils::instance().setSearchPaths({assets.path()});

    const Image img = launchAndLook(0.5);
    EXPECT_EQ(blackPixels(img), 0) << "the background covers the whole picture";
    struct Case {
        const char* what;
        Vec2 world;
        Color4B want;
    } cases[] = {
        {"sky, top left", {30, 1250}, kSky},       {"sky, above the middle", {360, 700}, kSky},
        {"grass, below the middle", {360, 580}, kGrass}, {"grass, bottom right", {690, 30}, kGrass},
        {"play button, 18% up", {360, 230}, kButton},   {"beside the button", {100, 230}, kGrass},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(at(img, c.world), c.want, 12)) << c.what;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST_F(TitlePictureTest, GeneratedArtIsNotBlankAndCoversTheScreen) {
    const std::string built = std::string(MEADOW_BINARY_DIR) + "/assets";
    if (!fileExists(built + "/OptionsMenu.plist")) {
        GTEST_SKIP() << "build/assets has no OptionsMenu.plist (the asset generator has not run): the checks of the "
                        "generated title art are skipped; the stand-in art test still checks the drawing";
    }
    FileUtils::instance().setSearchPaths({built, std::string(MEADOW_SOURCE_DIR) + "/assets"});
    const Image img = launchAndLook(1.0);
    EXPECT_EQ(blackPixels(img), 0) << "the background covers the whole picture";
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const Color4B c = img.pixelAt(x, y);
            colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
        }
    EXPECT_GT(colours.size(), 50u) << "a picture, not a fill";
    // The play button stands out from the background right beside it.
    const Color4B button = at(img, {360, 230}), beside = at(img, {40, 230});
    EXPECT_FALSE(near(button, beside, 20)) << "the play button at 18% of the height";
}

}  // namespace
