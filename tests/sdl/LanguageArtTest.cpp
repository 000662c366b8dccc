// The art of the player's language, drawn by assetgen into build/assets/lang:
// once the language changes, sheets and images load from its folder, even
// while a picture of the language before is still on screen; English comes
// from the folder above. Each language's table of the texts painted into its
// art stands beside that art.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "GameTexts.h"
#include "LayoutCheck.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "sdl/SdlFixture.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The pixels of a frame's rectangle in its texture, as the texture holds them.
std::vector<uint8_t> pixelsOf(SpriteFrame* frame) {
    Texture2D* t = frame->getTexture();
    const Rect r = frame->getRect();
    std::vector<uint8_t> out;
    const std::vector<uint8_t>& px = t->getData();
    const int w = t->getPixelsWide();
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
        for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x)
            for (int c = 0; c < 4; ++c) out.push_back(px[(static_cast<size_t>(y) * w + x) * 4 + c]);
    return out;
}

class LanguageArtTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        built = std::string(MEADOW_BINARY_DIR) + "/assets";
        if (!exists(built + "/MainGame.plist")) GTEST_SKIP() << "no generated art in build/assets";
        // The generated art without its languages is a fault, not a reason to skip.
        ASSERT_TRUE(exists(built + "/lang/de/mapStart.png")) << "no German art in build/assets/lang/de";
        saved = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({built, std::string(MEADOW_SOURCE_DIR) + "/assets"});
        GameTexts::forget();
    }
    void TearDown() override {
        GameTexts::forget();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::instance().setSearchPaths(saved);
        EngineTest::TearDown();
    }
    SpriteFrame* frame(const char* name) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile("MainGame.plist");
        return frames->getSpriteFrameByName(name);
    }
    std::string built;
    std::vector<std::string> saved;
};

TEST_F(LanguageArtTest, AFrameWithWordsComesFromTheLanguageInUseEvenWhileTheOldOneIsShown) {
    GameTexts::use(0);
    RefPtr<Sprite> shown(Sprite::createWithSpriteFrame(frame("MainGameTopBg.png")));  // "Goals" on screen
    const std::vector<uint8_t> english = pixelsOf(frame("MainGameTopBg.png"));
    const std::vector<uint8_t> plainEnglish = pixelsOf(frame("ice.png"));

    GameTexts::use(GameTexts::indexOf("de"));
    SpriteFrame* german = frame("MainGameTopBg.png");
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german->getTexture(), shown->getSpriteFrame()->getTexture()) << "the English sheet came back";
    EXPECT_NE(pixelsOf(german), english) << "\"Ziele\" is not \"Goals\"";
    EXPECT_EQ(pixelsOf(frame("ice.png")), plainEnglish) << "art without words is the same in every language";

    GameTexts::use(0);
    EXPECT_EQ(pixelsOf(frame("MainGameTopBg.png")), english) << "and back";
}

TEST_F(LanguageArtTest, AnImageWithWordsComesFromTheLanguageInUse) {
    GameTexts::use(GameTexts::indexOf("ja"));
    Texture2D* japanese = TextureCache::getInstance()->addImage("mapStart.png");
    ASSERT_NE(japanese, nullptr);
    const std::vector<uint8_t> ja = japanese->getData();
    RefPtr<Texture2D> keep(japanese);
    GameTexts::use(GameTexts::indexOf("ru"));
    Texture2D* russian = TextureCache::getInstance()->addImage("mapStart.png");
    ASSERT_NE(russian, nullptr);
    EXPECT_NE(russian->getData(), ja) << "スタート is not Старт";
}

TEST_F(LanguageArtTest, EachLanguagesPaintedTextsAreItsOwnWhereItsArtHasWords) {
    auto table = [](const std::string& file) {
        layout::PaintedTexts t;
        EXPECT_TRUE(layout::readPaintedTexts(FileUtils::instance().getStringFromFile(file), &t)) << file;
        return t;
    };
    const layout::PaintedTexts english = table(built + "/paintedTexts.json");
    const layout::PaintedTexts german = table(built + "/lang/de/paintedTexts.json");
    const layout::PaintedTexts japanese = table(built + "/lang/ja/paintedTexts.json");
    auto words = [](const layout::PaintedTexts& t, const char* picture) {
        std::vector<std::string> out;
        auto it = t.find(picture);
        if (it != t.end())
            for (const layout::PaintedText& p : it->second) out.push_back(p.text);
        return out;
    };
    EXPECT_EQ(words(english, "bonusBg.png"), (std::vector<std::string>{"Bonus moves!", "Every line you clear now scores extra"}));
    EXPECT_EQ(words(german, "bonusBg.png"), (std::vector<std::string>{"Bonuszüge!", "Jede Reihe bringt jetzt Extrapunkte"}));
    EXPECT_EQ(words(japanese, "askCancel00.png"), std::vector<std::string>{"キャンセル"});
    // Every picture is in every table; one without words, such as a speed's "2x", reads the same.
    ASSERT_EQ(german.size(), english.size());
    for (const auto& e : english) EXPECT_TRUE(german.count(e.first)) << e.first;
    EXPECT_EQ(words(german, "speed2x00.png"), words(english, "speed2x00.png"));
    EXPECT_FALSE(words(english, "speed2x00.png").empty());
}

}  // namespace
