// Lines of a text label as the desktop backend breaks them: English after its
// spaces, Japanese and Chinese between their characters (never before a closing
// mark nor after an opening one), Korean after its spaces, each line within
// the width unless one piece alone is wider.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // Greedy: a line and the first piece of the next would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string next = lines[i + 1];
        // The next line's first piece: a word, or a character with the closing marks that cling to it.
        std::string first = next.substr(0, next.find(' '));
        if (!c.spaced) {
            const std::vector<char32_t> cps = StringTable::codePoints(next);
            size_t n = 1;
            while (n < cps.size() && closing.find(cps[n]) != std::u32string::npos) ++n;
            size_t bytes = 0;
            for (size_t k = 0; k < n; ++k) bytes += cps[k] < 0x80 ? 1 : cps[k] < 0x800 ? 2 : cps[k] < 0x10000 ? 3 : 4;
            first = next.substr(0, bytes);
        }
        const std::string longer = lines[i] + (c.spaced ? " " : "") + first;
        EXPECT_GT(fonts.lines(longer, c.font, 24, c.width).size(), 1u) << "\"" << lines[i] << "\" had room for more";
    }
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
