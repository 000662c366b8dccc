// Reading a string table: entries, comments, escapes and slots, and one clear
// line for each kind of damage, keeping what came before it.
#include <gtest/gtest.h>

#include "engine/StringTable.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

TEST(StringTable, ReadsKeysAndTextsWithTheirEscapes) {
    StringTable t;
    ASSERT_TRUE(
        t.parse("\xEF\xBB\xBF# a comment\n\n  title = Well done!  \r\nquit = You will lose\\none heart.\n"
                "path = a\\\\b\nsum = 2 = 1 + 1\nempty =\n",
                "test"));
    // The comment and the blank line add nothing, while the key without a text counts as an entry.
    // The byte order mark must be skipped, or the first line would not begin with '#'.
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(*t.find("title"), "Well done!");
    // The file holds a backslash and an n here, two characters, which the parser turns into a line
    // break.
    EXPECT_EQ(*t.find("quit"), "You will lose\none heart.");
    EXPECT_EQ(*t.find("path"), "a\\b");
    EXPECT_EQ(*t.find("sum"), "2 = 1 + 1") << "the key ends at the first '='";
    EXPECT_EQ(*t.find("empty"), "");
    EXPECT_EQ(t.find("# a comment"), nullptr);
}

TEST(StringTable, DamageIsReportedOnceWithItsLineAndWhatCameBeforeStays) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"a = 1\nno equals sign\nb = 2\n", "line 2: no '='"}, {"a = 1\n = orphan\n", "line 2: an empty key"},
        {"a = 1\na = 2\n", "line 2: the key a twice"},        {"a = 1\nb = \xC3(\n", "line 2: not UTF-8"},
        {"a = 1\nb = \xE0\x80\x80\n", "line 2: not UTF-8"},  // an overlong form
        {"a = 1\nb = tab\\t\n", "line 2: an unknown escape"}, {"a = 1\nb = ends\\\n", "line 2: a '\\' at the end"},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        StringTable t;
        EXPECT_FALSE(t.parse(c.text, "de.txt")) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].find(std::string("de.txt ") + c.says), std::string::npos) << log.lines()[0];
        // For the key given twice this also shows that the first text stays.
        EXPECT_EQ(*t.find("a"), "1") << "the entries before the damage are kept";
        EXPECT_FALSE(t.has("b"));
    }
}

TEST(StringTable, SlotsAreFilledByNameInAnyOrder) {
    // The arguments come in another order than the slots, as a translation may need.
    EXPECT_EQ(StringTable::fill("{price} karşılığında {diamonds}", {{"diamonds", "52 elmas"}, {"price", "₺34,99"}}),
              "₺34,99 karşılığında 52 elmas");
    EXPECT_EQ(StringTable::fill("{n} of {n}", {{"n", "3"}}), "3 of 3");
    EXPECT_EQ(StringTable::fill("{missing} stays", {}), "{missing} stays") << "a mistake shows";
    EXPECT_EQ(StringTable::fill("open { brace", {{"x", "y"}}), "open { brace");
    // Listed in the order of the text, with repeats kept.
    EXPECT_EQ(StringTable::slots("{a} or {b}, {a}"), (std::vector<std::string>{"a", "b", "a"}));
}

TEST(StringTable, CodePointsOfUtf8) {
    // One, two, three and four bytes long: ten bytes give four code points.
    EXPECT_EQ(StringTable::codePoints("aé日😀"), (std::vector<char32_t>{U'a', U'é', U'日', U'😀'}));
    // A byte that cannot be decoded becomes U+FFFD, the replacement character, and is not dropped.
    EXPECT_EQ(StringTable::codePoints("a\xFF"), (std::vector<char32_t>{U'a', 0xFFFD}));
    EXPECT_TRUE(StringTable::isUtf8("İstanbul ı"));
    EXPECT_FALSE(StringTable::isUtf8("\xED\xA0\x80"));  // a surrogate
}

}  // namespace
