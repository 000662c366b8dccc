// Every screen of the gallery (`meadow --gallery`), set up as a player meets it
// and drawn with the generated art, passes the layout check: no text leaves the
// screen or its panel, none overlaps or runs into another, and every one stands
// out from the picture under it. Runs once the asset generator has made the art.
//
// With MEADOW_TEST_PICTURES=DIR each screen's picture is written there too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Gallery.h"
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

class GalleryTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const std::string built = std::string(MEADOW_BINARY_DIR) + "/assets";
        if (!fileExists(built + "/MainGame.plist")) GTEST_SKIP() << "no generated art in build/assets";
        Director::getInstance()->reset();
        savedPaths = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({built, std::string(MEADOW_SOURCE_DIR) + "/assets"});
    }
    void TearDown() override { test::forgetTheGame(savedPaths); }
    std::vector<std::string> savedPaths;
    test::TempDir scratch;
};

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

INSTANTIATE_TEST_SUITE_P(EveryScreen, GalleryTest, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
