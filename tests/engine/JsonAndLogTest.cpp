// What goes out of the game as text: JSON that is always UTF-8, JSON read
// within a size and without recursion, and log messages of one line each.
#include <gtest/gtest.h>

#include <string>

#include "engine/Json.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

namespace {

TEST(JsonText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"pr\xC3\xA9" "f \xE2\x98\x85 \xF0\x9F\x8D\x84", "pr\xC3\xA9" "f \xE2\x98\x85 \xF0\x9F\x8D\x84"},  // kept as they are
        {"a\xFF" "b", "a" + r + "b"},                      // a byte no UTF-8 has
        {"\xC3", r},                                        // cut at the end
        {"\xE2\x82x", r + r + "x"},                         // cut in the middle
        {"\xC0\xAF", r + r},                                // overlong '/'
        {"\xED\xA0\x80", r + r + r},                        // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},                // above U+10FFFF
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},  // a NUL is text (the writer escapes it)
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::json::validUtf8(in), out) << in;
}

TEST(JsonText, ReadingIsBoundedBySizeAndNotByTheStack) {
    rapidjson::Document doc;
    std::string why;
    EXPECT_TRUE(engine::json::parse("{\"a\": [1, 2]}", 13, 100, doc, why));
    EXPECT_TRUE(doc.IsObject());

    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    EXPECT_TRUE(engine::json::parse(deep.data(), deep.size(), deep.size(), doc, why)) << why;

    EXPECT_FALSE(engine::json::parse("{\"a\": 1}", 8, 7, doc, why));
    EXPECT_EQ(why, "is 8 bytes, more than the 7 allowed");
    EXPECT_FALSE(engine::json::parse("{\"a\": NaN}", 10, 100, doc, why));
    EXPECT_NE(why.find("not valid JSON"), std::string::npos) << why;
    EXPECT_FALSE(engine::json::parse("[\"\xFF\"]", 5, 100, doc, why, /*validateUtf8=*/true));
}

TEST(LogLines, AMessageIsOneLineWhateverItCarries) {
    test::LogCapture logs;
    engine::log("=======changePropsNum=%d\n", 3);
    engine::log("store: damaged (%s)", "*** in database main ***\nPage 5: never used\r\nPage 6: never used\n\n");
    engine::log("plain");
    ASSERT_EQ(logs.lines().size(), 3u);
    EXPECT_EQ(logs.lines()[0], "=======changePropsNum=3");
    EXPECT_EQ(logs.lines()[1], "store: damaged (*** in database main ***; Page 5: never used; Page 6: never used; )");
    EXPECT_EQ(logs.lines()[2], "plain");
}

}  // namespace
