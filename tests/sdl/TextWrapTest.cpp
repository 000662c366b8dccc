// Lines of a text label as the desktop backend breaks them: English after its
// spaces, Japanese and Chinese between their characters (never before a closing
// mark nor after an opening one), Korean after its spaces, each line within
// the width unless one piece alone is wider, and as even as their count allows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/StringTable.h"
#include "engine/sdl/SdlFonts.h"

using namespace engine;

namespace {

struct WrapCase {
    const char* name;
    const char* font;
    const char* text;
    int width;
    bool spaced;  // breaks only where the text has spaces
};

const WrapCase kCases[] = {
    {"english", "Arial", "The robber mouse steals pieces as it walks. Clear a line next to it to catch it!", 300, true},
    {"japanese", "fonts/NotoSansCJKjp-Meadow.otf",
     "どろぼうネズミは歩きながらピースをぬすみます。となりで列を消してつかまえよう！", 280, false},
    {"chinese", "fonts/NotoSansCJKsc-Meadow.otf", "小偷老鼠边走边偷方块。在它旁边消除一行就能抓住它！", 250, false},
    {"korean", "fonts/NotoSansCJKkr-Meadow.otf", "도둑 쥐는 걸어 다니며 조각을 훔쳐요. 옆에서 줄을 맞춰 잡아 보세요!",
     260, true},
};

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string joined(const std::vector<std::string>& lines, const char* with) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? with : "") + lines[i];
    return s;
}

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {
protected:
    void SetUp() override {
        saved = FileUtils::instance().searchPaths();
        const std::string built = std::string(MEADOW_BINARY_DIR) + "/assets";
        if (!exists(built + "/fonts/NotoSansCJKjp-Meadow.otf")) GTEST_SKIP() << "no generated fonts in build/assets";
        FileUtils::instance().setSearchPaths({built});
    }
    void TearDown() override { FileUtils::instance().setSearchPaths(saved); }
    std::vector<std::string> saved;
};

TEST_P(TextWrapTest, LinesBreakWhereTheLanguageAllowsAndFitTheirWidth) {
    const WrapCase& c = GetParam();
    SdlFonts fonts;
    ASSERT_TRUE(fonts.ok());
    const std::vector<std::string> lines = fonts.lines(c.text, c.font, 24, c.width);
    ASSERT_GE(lines.size(), 2u) << "the text is wider than its box";
    // Nothing lost or added: the breaks only take the spaces they stand on.
    EXPECT_EQ(joined(lines, c.spaced ? " " : ""), c.text);
    const std::u32string closing = U"、。，！？）」ー…!?.,";
    for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        const std::vector<char32_t> cps = StringTable::codePoints(line);
        EXPECT_EQ(closing.find(cps.front()), std::u32string::npos) << "a line starts with a closing mark: " << line;
        EXPECT_NE(cps.back(), U'「') << line;
        // Each line fits, or is one piece that cannot be broken.
        const std::vector<std::string> again = fonts.lines(line, c.font, 24, c.width);
        EXPECT_EQ(again.size(), 1u) << line;
    }
    // Even lines: a little narrower than the widest would take another line, and
    // the last is no stub of a word or two under a full paragraph.
    size_t widest = 0, shortest = SIZE_MAX;
    int widestPixels = 0;
    for (const std::string& line : lines) {
        const size_t n = StringTable::codePoints(line).size();
        widest = std::max(widest, n);
        shortest = std::min(shortest, n);
        widestPixels = std::max(widestPixels, static_cast<int>(fonts.measure(line, c.font, 24).width));
    }
    EXPECT_GT(fonts.lines(c.text, c.font, 24, widestPixels - 1).size(), lines.size())
        << "narrower lines would have held it: the breaks are not as even as they can be";
    EXPECT_GE(shortest * 2, widest) << "a line of " << shortest << " characters under one of " << widest << ": "
                                    << joined(lines, " | ");
}

// A paragraph whose last word would stand alone: the lines even out instead.
TEST(TextWrap, AParagraphDoesNotEndOnALoneWord) {
    const std::vector<std::string> saved = FileUtils::instance().searchPaths();
    SdlFonts fonts;
    ASSERT_TRUE(fonts.ok());
    const std::string text = "Ice holds a piece where it is. Clear a line through it to break the ice.";
    const std::vector<std::string> full = fonts.lines(text, "Arial", 24, 10000);
    ASSERT_EQ(full.size(), 1u);
    // Every width that takes two lines: the second is never a word or two.
    for (int width = 420; width < 760; width += 11) {
        const std::vector<std::string> lines = fonts.lines(text, "Arial", 24, width);
        if (lines.size() != 2) continue;
        EXPECT_GE(lines[1].size() * 3, lines[0].size()) << width << ": " << joined(lines, " | ");
        EXPECT_EQ(joined(lines, " "), text);
    }
    FileUtils::instance().setSearchPaths(saved);
}

TEST(TextWrap, AnOpeningMarkStaysWithWhatFollowsIt) {
    const std::string built = std::string(MEADOW_BINARY_DIR) + "/assets";
    if (!exists(built + "/fonts/NotoSansCJKjp-Meadow.otf")) GTEST_SKIP() << "no generated fonts in build/assets";
    const std::vector<std::string> saved = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({built});
    SdlFonts fonts;
    // Every width from two characters up: no line may end on the opening mark.
    const std::string text = "ピースを「入れかえ」よう。";
    for (int width = 50; width < 300; width += 7)
        for (const std::string& line : fonts.lines(text, "fonts/NotoSansCJKjp-Meadow.otf", 24, width)) {
            const std::vector<char32_t> cps = StringTable::codePoints(line);
            EXPECT_NE(cps.back(), U'「') << width << ": " << line;
            EXPECT_NE(cps.front(), U'」') << width << ": " << line;
            EXPECT_NE(cps.front(), U'。') << width << ": " << line;
        }
    FileUtils::instance().setSearchPaths(saved);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextWrapTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

}  // namespace
