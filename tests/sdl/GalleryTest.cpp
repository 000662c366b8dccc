// Every screen of the gallery (`meadow --gallery`), set up as a player meets it
// and drawn with the generated art, passes the layout check: no text leaves the
// screen or its panel, none overlaps or runs into another, and every one stands
// out from the picture under it. Runs once the asset generator has made the art.
//
// With MEADOW_TEST_PICTURES=DIR each screen's picture is written there too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Gallery.h"
#include "GameTexts.h"
#include "MyLevelDone.h"
#include "MyStoreLayer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "sdl/SdlFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> screenNames() {
    std::vector<std::string> names;
    for (const gallery::Screen& s : gallery::screens()) names.push_back(s.name);
    return names;
}

// The gallery over the generated art in build/assets (skipped without it), with
// the game forgotten afterwards.
template <class Param>
class GalleryFixture : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!fileExists(built() + "/MainGame.plist")) GTEST_SKIP() << "no generated art in build/assets";
        Director::getInstance()->reset();
        savedPaths = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({built(), std::string(MEADOW_SOURCE_DIR) + "/assets"});
    }
    void TearDown() override { test::forgetTheGame(savedPaths); }
    static std::string built() { return std::string(MEADOW_BINARY_DIR) + "/assets"; }
    std::vector<std::string> savedPaths;
    test::TempDir scratch;
};

class GalleryTest : public GalleryFixture<std::string> {};

TEST_P(GalleryTest, EveryTextIsOnItsPanelApartAndStandsOut) {
    const gallery::Screen* screen = nullptr;
    for (const gallery::Screen& s : gallery::screens())
        if (s.name == GetParam()) screen = &s;
    ASSERT_NE(screen, nullptr);
    HostOptions options;
    options.frame = Size(720, 1280);
    gallery::Stage stage(options, scratch.path());
    ASSERT_TRUE(stage.open());
    ASSERT_TRUE(stage.stage(*screen)) << "the screen could not be set up";
    test::keepForLooking(stage.picture());
    std::string faults;
    for (const layout::Fault& f : stage.check()) faults += "\n  \"" + f.text + "\" " + f.problem;
    EXPECT_TRUE(faults.empty()) << GetParam() << ":" << faults;
}

// Every screen in one language at one shape: one test per language and shape,
// so that ctest runs the languages side by side.
struct Speech {
    std::string code;
    int height;  // at 720 points wide: 1280 a phone (9:16), 960 a tablet (3:4)
};

std::vector<Speech> everyLanguageAndShape() {
    std::vector<Speech> all;
    for (const GameTexts::Language& l : GameTexts::languages())
        for (int height : {1280, 960}) all.push_back({l.code, height});
    return all;
}

class GalleryInLanguage : public GalleryFixture<Speech> {
protected:
    void SetUp() override {
        GalleryFixture::SetUp();
        if (IsSkipped()) return;
        // The generated art without its languages is a fault, not a reason to skip.
        ASSERT_TRUE(fileExists(built() + "/lang/de/mapStart.png")) << "no German art in build/assets/lang/de";
    }
};

TEST_P(GalleryInLanguage, EveryScreenPassesTheLayoutCheck) {
    const Speech& speech = GetParam();
    HostOptions options;
    options.frame = Size(720, static_cast<float>(speech.height));
    gallery::Stage stage(options, scratch.path());
    ASSERT_TRUE(stage.open());
    stage.setLanguage(speech.code);
    std::string faults;
    for (const gallery::Screen& screen : gallery::screens()) {
        if (!stage.stage(screen)) {
            faults += "\n" + screen.name + ": could not be set up";
            continue;
        }
        // The screen speaks its language: its table is the one in use.
        EXPECT_EQ(GameTexts::currentLanguage().code, speech.code) << screen.name;
        for (const layout::Fault& f : stage.check()) faults += "\n" + screen.name + ": \"" + f.text + "\" " + f.problem;
    }
    EXPECT_TRUE(faults.empty()) << speech.code << " at 720x" << speech.height << ":" << faults;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, GalleryInLanguage, ::testing::ValuesIn(everyLanguageAndShape()),
                         [](const ::testing::TestParamInfo<Speech>& info) {
                             std::string name = info.param.code + (info.param.height == 1280 ? "_9x16" : "_3x4");
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(EveryScreen, GalleryTest, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
