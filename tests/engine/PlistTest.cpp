/*
 * Exercises the plist reader and writer, loading and saving through the search paths, and the
 * brace strings that hold points, sizes and rectangles. Reading tests wrap a fragment in a full
 * document and hand it to plist::parse, and failures go through one shared helper that also checks
 * the log and the cleared output. Writing tests feed what plist::write produced back into the
 * parser, so they depend on reading being right. The file test changes the search paths of the
 * shared FileUtils instance and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Plist.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// The body goes in unescaped, so callers write entities such as &lt; themselves and can also pass
// broken markup on purpose. An empty body gives a <plist> element with nothing in it.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// Uses EXPECT_TRUE because gtest's ASSERT macros return void and cannot be used in a function that
// returns a value. After a failed parse the caller therefore still runs, which is why tests check
// the root's type or size before going into it.
PlistValue parseOk(const std::string& xml) {
    PlistValue v;
    EXPECT_TRUE(plist::parse(xml, v)) << xml;
    return v;
}

// Depth counts the arrays alone and the leaf comes on top: nested(2) gives
// <array><array><true/></array></array>. The test at the limit relies on this, since 64 arrays
// around a <true/> must still load.
std::string nested(size_t depth, const char* leaf = "<true/>") {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += "<array>";
    s += leaf;
    for (size_t i = 0; i < depth; ++i) s += "</array>";
    return s;
}

// Checks the whole contract of a failed parse: false is returned, the output is reset to null, and
// exactly one line is logged that holds both the source name and the needle. The needle pins down
// which check refused the document, so a case cannot pass by failing for another reason.
void expectParseFails(const std::string& xml, const std::string& needle, const std::string& name,
                      const plist::Limits& limits = plist::Limits()) {
    test::LogCapture logs;
    // Starts from a real value, so that the null check below proves parse cleared it and did not
    // merely leave a fresh value untouched.
    PlistValue v = PlistValue::string("stale");
    EXPECT_FALSE(plist::parse(xml, v, "t.plist", limits)) << name;
    EXPECT_TRUE(v.isNull()) << name;
    // Must be an ASSERT, because the lines below index the first log line. It leaves just this
    // helper, so a table of cases goes on with its next entry.
    ASSERT_EQ(logs.lines().size(), 1u) << name;
    EXPECT_NE(logs.lines()[0].find("t.plist"), std::string::npos) << logs.lines()[0];
    EXPECT_NE(logs.lines()[0].find(needle), std::string::npos) << name << ": " << logs.lines()[0];
}

}  // namespace

// ---- reading -------------------------------------------------------------------------------

TEST(PlistRead, EveryValueTypeWithKeyOrderKept) {
    // The indentation between elements is text to an XML reader and must be skipped inside <dict>,
    // while the same kind of whitespace inside <string> has to be kept.
    PlistValue root = parseOk(wrap(R"(
        <dict>
            <key>zeta</key><string>a &lt;b&gt; &amp; "c"</string>
            <key>alpha</key><integer>-42</integer>
            <key>plus</key><integer> +7 </integer>
            <key>pi</key><real>3.25</real>
            <key>big</key><real>1e3</real>
            <key>emptyReal</key><real></real>
            <key>emptyInt</key><integer/>
            <key>yes</key><true/>
            <key>no</key><false/>
            <key>bytes</key><data>
                AAEC
                /w==
            </data>
            <key>when</key><date>2024-05-01T10:00:00Z</date>
            <key>blank</key><string> </string>
            <key>empty</key><string/>
            <key>cdata</key><string><![CDATA[<raw>]]></string>
            <key>list</key><array><integer>1</integer><string>two</string><array/></array>
            <key>sub</key><dict><key>k</key><string>v</string></dict>
        </dict>)"));
    ASSERT_TRUE(root.isDict());
    std::vector<std::string> keys;
    for (const PlistEntry& e : root.entries()) keys.push_back(e.key);
    // The keys are deliberately not in alphabetical order: a dict that sorted them would put
    // "alpha" before "zeta" and fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "plus", "pi", "big", "emptyReal", "emptyInt", "yes",
                                              "no", "bytes", "when", "blank", "empty", "cdata", "list", "sub"}));
    EXPECT_EQ(root.find("zeta")->text(), "a <b> & \"c\"");
    EXPECT_EQ(root.find("alpha")->type(), PlistValue::Type::Integer);
    EXPECT_EQ(root.find("alpha")->toInt(), -42);
    EXPECT_EQ(root.find("plus")->toInt(), 7);
    EXPECT_EQ(root.find("pi")->type(), PlistValue::Type::Real);
    EXPECT_DOUBLE_EQ(root.find("pi")->toDouble(), 3.25);
    EXPECT_DOUBLE_EQ(root.find("big")->toDouble(), 1000.0);
    // The fallback of -1 differs from the expected 0, so this tells an empty number that reads as
    // zero from one that could not be read. The toBool(true) check on <false/> below works the
    // same way.
    EXPECT_EQ(root.find("emptyReal")->toDouble(-1), 0.0);
    EXPECT_EQ(root.find("emptyInt")->toInt(-1), 0);
    EXPECT_TRUE(root.find("yes")->toBool());
    EXPECT_FALSE(root.find("no")->toBool(true));
    // The base64 text is split over two indented lines, so whitespace within it has to be skipped.
    // The padded second group adds a single byte, the final 0xFF.
    EXPECT_EQ(root.find("bytes")->bytes(), (std::vector<uint8_t>{0, 1, 2, 0xFF}));
    EXPECT_EQ(root.find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(root.find("when")->text(), "2024-05-01T10:00:00Z");
    // A lone space is content in a string, although the spaces around +7 in the integer above are
    // ignored.
    EXPECT_EQ(root.find("blank")->text(), " ");
    EXPECT_TRUE(root.find("empty")->isString());
    EXPECT_EQ(root.find("empty")->text(), "");
    EXPECT_EQ(root.find("cdata")->text(), "<raw>");
    const PlistValue& list = *root.find("list");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.items()[1].text(), "two");
    EXPECT_TRUE(list.items()[2].isArray());
    EXPECT_EQ(root.find("sub")->find("k")->text(), "v");
    EXPECT_EQ(root.find("missing"), nullptr);
}

TEST(PlistRead, IntegerAndRealReadAsEachOther) {
    PlistValue root = parseOk(wrap(R"(<array>
        <integer>3</integer><real>2.75</real><real>-2.75</real><real>1e30</real><real>-1e30</real>
        <string> 4.5 </string><string>x</string><true/><real>nan</real><real>-inf</real><real>+infinity</real>
        </array>)"));
    const auto& v = root.items();
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[0].toDouble(), 3.0);
    EXPECT_EQ(v[0].toFloat(), 3.f);
    // Conversion to an integer cuts towards zero: 2.75 gives 2 and -2.75 gives -2, where rounding
    // down would give -3.
    EXPECT_EQ(v[1].toInt(), 2);
    EXPECT_EQ(v[2].toInt(), -2);
    // 1e30 lies far outside int64_t, and a plain cast of such a double is undefined behaviour in
    // C++. The conversion has to clamp to the nearest end of the range instead.
    EXPECT_EQ(v[3].toInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(v[4].toInt(), std::numeric_limits<int64_t>::min());
    // Text that holds a number converts, spaces included, while "x" falls back to the caller's
    // default.
    EXPECT_EQ(v[5].toDouble(), 4.5);
    EXPECT_EQ(v[6].toDouble(-7), -7);
    EXPECT_EQ(v[6].toInt(-7), -7);
    EXPECT_EQ(v[7].toInt(), 1);
    EXPECT_TRUE(std::isnan(v[8].toDouble()));
    // NaN has no nearest integer to clamp to, so it yields the default, unlike the huge values
    // above.
    EXPECT_EQ(v[8].toInt(5), 5);
    EXPECT_EQ(v[9].toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[10].toDouble(), std::numeric_limits<double>::infinity());
    // isNumber goes by the stored type and not by whether a conversion would work: the string "
    // 4.5 " reads as 4.5 yet is not a number.
    EXPECT_TRUE(v[0].isNumber() && v[1].isNumber() && !v[5].isNumber());
    EXPECT_TRUE(v[1].toBool());
}

TEST(PlistRead, KeysMatchExactlyOrIgnoringCase) {
    PlistValue root = parseOk(wrap("<dict><key>Angle</key><integer>1</integer><key>angle</key><integer>2</integer>"
                                   "<key>SPEED</key><integer>3</integer></dict>"));
    EXPECT_EQ(root.find("angle")->toInt(), 2);
    EXPECT_EQ(root.find("Angle")->toInt(), 1);
    EXPECT_EQ(root.find("speed"), nullptr);
    EXPECT_EQ(root.findCaseInsensitive("speed")->toInt(), 3);
    EXPECT_EQ(root.findCaseInsensitive("ANGLE")->toInt(), 1);  // first spelling in file order
    EXPECT_EQ(root.findCaseInsensitive("angle")->toInt(), 2);  // exact match wins
    EXPECT_EQ(root.findCaseInsensitive("speeds"), nullptr);
    // A lookup on a value that is not a dict answers null, just as a missing key does, so callers
    // need one check for both.
    EXPECT_EQ(PlistValue::integer(1).find("x"), nullptr);
}

TEST(PlistRead, NestingUpToTheLimitLoadsAndDeeperFails) {
    PlistValue v;
    EXPECT_TRUE(plist::parse(wrap(nested(64)), v));
    expectParseFails(wrap(nested(65)), "nested deeper than 64", "65 levels");
    // Far deeper than any stack could recurse: refused, not crashed.
    expectParseFails(wrap(nested(200000)), "nested deeper than 64", "200000 levels");
    plist::Limits shallow;
    // The empty <array/> is the third container, after two dicts, so it breaks a limit of 2
    // although it holds nothing.
    shallow.maxDepth = 2;
    expectParseFails(wrap("<dict><key>a</key><dict><key>b</key><array/></dict></dict>"), "nested deeper than 2",
                     "dict in dict in dict", shallow);
}

TEST(PlistRead, BrokenDocumentsFailWithOneLine) {
    // Each row makes one mistake and names the words its log line must contain. Most bodies go
    // through wrap so that the fault lies in the value itself; rows about the document or its root
    // pass raw text. In the overflow row the twenty digits are all valid, but the number is above
    // the int64_t maximum of about 9.2e18.
    struct Case {
        const char* name;
        std::string xml;
        const char* needle;
    } cases[] = {
        {"empty", "", "not well-formed"},
        {"not xml", "just some words", "not well-formed"},
        {"mismatched tags", wrap("<dict><key>a</key><string>b</dict></string>"), "not well-formed"},
        {"root is not plist", "<dict><key>a</key><true/></dict>", "root element is <dict>"},
        {"empty plist", wrap(""), "holds no value"},
        {"two roots", wrap("<true/>") + "<plist><false/></plist>", "more than one root element"},
        {"two values", wrap("<true/><false/>"), "more than one value"},
        {"stray text in plist", wrap("hello<true/>"), "stray text"},
        {"unknown element", wrap("<dict><key>a</key><color>red</color></dict>"), "unknown element <color>"},
        {"key without value at the end", wrap("<dict><key>a</key><true/><key>b</key></dict>"),
         "key \"b\" has no value"},
        {"key followed by a key", wrap("<dict><key>a</key><key>b</key><true/></dict>"), "key \"a\" has no value"},
        {"value without key", wrap("<dict><true/></dict>"), "has no key"},
        {"duplicate key", wrap("<dict><key>a</key><true/><key>a</key><false/></dict>"), "duplicate key \"a\""},
        {"stray text in dict", wrap("<dict>oops<key>a</key><true/></dict>"), "stray text inside <dict>"},
        {"stray text in array", wrap("<array><true/>oops</array>"), "stray text inside <array>"},
        {"bad integer", wrap("<integer>12abc</integer>"), "bad integer"},
        {"real in integer", wrap("<integer>1.5</integer>"), "bad integer"},
        {"integer overflow", wrap("<integer>99999999999999999999</integer>"), "bad integer"},
        {"bad real", wrap("<real>1.2.3</real>"), "bad real"},
        {"text in true", wrap("<true>yes</true>"), "<true> holds text"},
        {"bad base64 character", wrap("<data>AA@A</data>"), "outside the base64 alphabet"},
        {"truncated base64", wrap("<data>QUJDR</data>"), "truncated base64"},
        {"base64 after padding", wrap("<data>QQ==QQ==</data>"), "after '=' padding"},
        {"key in array", wrap("<array><key>a</key></array>"), "<key> outside a <dict>"},
        {"element inside string", wrap("<string>a<b/>c</string>"), "unexpected <b> inside <string>"},
        {"element inside key", wrap("<dict><key>a<i/></key><true/></dict>"), "unexpected <i> inside <key>"},
    };
    for (const Case& c : cases) expectParseFails(c.xml, c.needle, c.name);
}

TEST(PlistRead, EveryTruncationFailsWithOneLine) {
    const std::string full = wrap("<dict><key>name</key><string>heng</string><key>n</key><array>"
                                  "<real>1.5</real><data>AAEC</data></array></dict>");
    PlistValue ok;
    ASSERT_TRUE(plist::parse(full, ok));
    // The offset just past </plist>. wrap adds a newline after it, so a cut at this length would
    // already be a complete document; the loop has to stop one short of it.
    size_t complete = full.rfind("</plist>") + std::string("</plist>").size();
    for (size_t n = 0; n < complete; ++n) {
        // Made anew for every prefix, so that the count below covers this one parse.
        test::LogCapture logs;
        PlistValue v;
        // Passes a pointer and a length into the full text, so the rest of the document still
        // follows in memory. A parser that looked for a terminator instead of honouring n would
        // read on and succeed.
        EXPECT_FALSE(plist::parse(full.data(), n, v)) << n;
        EXPECT_EQ(logs.lines().size(), 1u) << n;
    }
}

TEST(PlistRead, SizeAndElementLimitsHold) {
    plist::Limits few;
    // The array and its four children make exactly five, so <plist> itself is not counted. One
    // more child makes six and is refused.
    few.maxElements = 5;
    PlistValue v;
    EXPECT_TRUE(plist::parse(wrap("<array><true/><true/><true/><true/></array>"), v, "ok", few));
    expectParseFails(wrap("<array><true/><true/><true/><true/><true/></array>"), "more than 5 elements",
                     "six elements", few);
    // Counts dict, a, true, b, true and then c as the sixth. That last key also lacks a value, so
    // the expected message shows that the limit is applied before the missing value is noticed.
    expectParseFails(wrap("<dict><key>a</key><true/><key>b</key><true/><key>c</key></dict>"),
                     "more than 5 elements", "keys count too", few);
    plist::Limits small;
    small.maxBytes = 100;
    expectParseFails(wrap("<string>" + std::string(200, 'x') + "</string>"), "more than the 100 allowed",
                     "too big", small);
}

// ---- writing -------------------------------------------------------------------------------

TEST(PlistWrite, RoundTripsEveryTypeAndTheDoctype) {
    PlistValue root = PlistValue::dict();
    root.set("text", PlistValue::string("a <b> & \"c\" 'd' \xC3\xA9t\xC3\xA9"));
    root.set("blank", PlistValue::string("  "));
    // A standard XML reader turns a raw \r\n or \r into \n, so this text and its key come back
    // equal only if the writer encodes carriage returns. The control bytes must survive the trip
    // too.
    root.set("line ends\r\n", PlistValue::string("dos\r\nmac\rcontrol\x01\x7f"));
    root.set("empty", PlistValue::string(""));
    root.set("int", PlistValue::integer(std::numeric_limits<int64_t>::min()));
    root.set("tenth", PlistValue::real(0.1));
    root.set("tiny", PlistValue::real(1e-300));
    root.set("whole", PlistValue::real(12));
    root.set("inf", PlistValue::real(-std::numeric_limits<double>::infinity()));
    // Widened to double, 0.3f is about 0.3000000119. A real made from a float must still be
    // written as 0.3, and reading it back as a float must give the same 0.3f.
    root.set("floaty", PlistValue::realFromFloat(0.3f));
    root.set("yes", PlistValue::boolean(true));
    root.set("no", PlistValue::boolean(false));
    root.set("bytes", PlistValue::data({0, 1, 2, 250, 251, 252, 253}));
    root.set("when", PlistValue::date("2001-01-01T00:00:00Z"));
    PlistValue list = PlistValue::array();
    list.push(PlistValue::dict());
    list.push(PlistValue::array());
    list.push(PlistValue::integer(5)).toInt();
    root.set("list", list);
    root.set("text", PlistValue::string("replaced in place"));  // keeps its first position

    std::string xml;
    ASSERT_TRUE(plist::write(root, xml));
    EXPECT_EQ(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0u) << xml;
    EXPECT_NE(xml.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<true/>"), std::string::npos);
    EXPECT_NE(xml.find("<dict/>"), std::string::npos);
    EXPECT_NE(xml.find("<real>0.1</real>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<real>0.3</real>"), std::string::npos) << xml;
    EXPECT_EQ(root.entries().front().key, "text");

    PlistValue back;
    ASSERT_TRUE(plist::parse(xml, back));
    EXPECT_TRUE(back == root);
    EXPECT_EQ(back.find("floaty")->toFloat(), 0.3f);
    std::string again;
    ASSERT_TRUE(plist::write(back, again));
    // Equal text on the second pass shows that key order, escapes and number formatting are
    // stable, so saving a loaded file again does not change it.
    EXPECT_EQ(again, xml);
}

TEST(PlistWrite, RefusesNullValuesAndTooDeepTrees) {
    test::LogCapture logs;
    // Holds old text so that the check after the refused write proves the output is emptied and
    // not left as it was.
    std::string xml = "stale";
    PlistValue withNull = PlistValue::dict();
    withNull.set("nothing", PlistValue());
    EXPECT_FALSE(plist::write(withNull, xml));
    EXPECT_TRUE(xml.empty());
    PlistValue deep = PlistValue::array();
    // Wraps the starting array 70 times, giving 71 levels, past the 64 the reader accepts by
    // default. Moving the tree at each step avoids copying it whole, and deep gets a new value
    // before it is used again.
    for (int i = 0; i < 70; ++i) {
        PlistValue outer = PlistValue::array();
        outer.push(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_FALSE(plist::write(deep, xml));
    // Two lines in total with one match for each word: each refused write logs a single line of
    // its own.
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(logs.count("null"), 1u);
    EXPECT_EQ(logs.count("deeper"), 1u);
}

TEST(PlistFiles, SaveAndLoadThroughSearchPaths) {
    test::TempDir dir;
    auto saved = FileUtils::instance().searchPaths();
    FileUtils::instance().setSearchPaths({dir.path()});
    PlistValue root = PlistValue::dict();
    root.set("answer", PlistValue::integer(42));
    // Saving takes the full path, whereas loading below gives the bare name and has to find the
    // file through the search path set above.
    ASSERT_TRUE(plist::save(root, dir.file("a.plist")));
    PlistValue back;
    ASSERT_TRUE(plist::load("a.plist", back));
    EXPECT_TRUE(back == root);

    // Starts after the successful load, so the two lines counted below belong to the missing file
    // and the oversized one.
    test::LogCapture logs;
    EXPECT_FALSE(plist::load("absent.plist", back));
    // back still held the tree from the earlier load, so null here means a failed load clears its
    // output too.
    EXPECT_TRUE(back.isNull());
    plist::Limits tiny;
    // Ten bytes is less than the XML declaration alone, so whatever the dict holds, the file is
    // over the limit.
    tiny.maxBytes = 10;
    EXPECT_FALSE(plist::load("a.plist", back, tiny));
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(logs.count("more than the 10 allowed"), 1u);
    FileUtils::instance().setSearchPaths(saved);
}

// ---- brace strings ----------------------------------------------------------------------------

TEST(PlistBraces, LooseSpacingAndFractionsParse) {
    // Each text is read both as a point and as a size, since the two share one form. The rows
    // cover inner and outer spaces, tabs and newlines, a plus sign, an exponent and a fraction
    // without a leading zero.
    struct Case {
        const char* text;
        Vec2 expect;
    } points[] = {{"{1,2}", {1, 2}},
                  {" { 1.5 , -2.25 } ", {1.5f, -2.25f}},
                  {"{+3,4e1}", {3, 40}},
                  {"{\t0.125,\n.5}", {0.125f, 0.5f}}};
    for (const Case& c : points) {
        Vec2 v;
        ASSERT_TRUE(plist::parseVec2(c.text, v)) << c.text;
        EXPECT_EQ(v, c.expect) << c.text;
        Size s;
        ASSERT_TRUE(plist::parseSize(c.text, s)) << c.text;
        EXPECT_EQ(s, Size(c.expect.x, c.expect.y)) << c.text;
    }
    Rect r;
    ASSERT_TRUE(plist::parseRect("{{1,2},{3,4}}", r));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    ASSERT_TRUE(plist::parseRect(" { {0.5, 1} , { 10 , 20.75 } } ", r));
    EXPECT_EQ(r, Rect(0.5f, 1, 10, 20.75f));
}

TEST(PlistBraces, GarbageFailsAndLeavesTheOutputAlone) {
    // Several of these would get past a bare strtof, which accepts nan, inf and hex such as 0x10.
    // 1e99 fits a double but not a float, whose largest value is about 3.4e38, so it is refused
    // and does not become infinity.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "1,2", "{a,b}", "{1,2", "{1,2}x", "{,}", "{1 2,3}",
                            "{nan,1}", "{inf,1}", "{1e99,1}", "{{1,2},{3,4}}", "{0x10,1}"}) {
        Vec2 v(7, 7);
        EXPECT_FALSE(plist::parseVec2(bad, v)) << bad;
        EXPECT_EQ(v, Vec2(7, 7)) << bad;
    }
    // In "{{1,2},{3}}" the first pair is valid, yet the rectangle must keep all its sevens:
    // nothing may be stored until the whole text has been accepted. This differs from
    // plist::parse, which resets its output on failure.
    for (const char* bad : {"{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2}{3,4}}", "{{1,2},{3,4},{5,6}}",
                            "{{1,2},{3,4}} }", "{{1,x},{3,4}}"}) {
        Rect r(7, 7, 7, 7);
        EXPECT_FALSE(plist::parseRect(bad, r)) << bad;
        EXPECT_EQ(r, Rect(7, 7, 7, 7)) << bad;
    }
}

TEST(PlistBraces, FormattingReadsBackExactly) {
    Rect r(0.1f, 2, 3.5f, -4);
    EXPECT_EQ(plist::formatRect(r), "{{0.1,2},{3.5,-4}}");
    EXPECT_EQ(plist::formatVec2({-0.5f, 1e-3f}), "{-0.5,0.001}");
    EXPECT_EQ(plist::formatSize({1024, 512}), "{1024,512}");
    // Numbers without a short exact decimal form, such as a third, and tiny ones. Tripling and
    // dividing by 7 gives further awkward digits, so too few printed digits would make the
    // comparison below fail.
    for (float f : {0.1f, 1.0f / 3.0f, 123456.79f, -7.25f, 1e-7f}) {
        Rect in(f, -f, f * 3, f / 7), out;
        ASSERT_TRUE(plist::parseRect(plist::formatRect(in), out));
        EXPECT_EQ(out, in) << f;
    }
    EXPECT_EQ(plist::formatNumber(2.5), "2.5");
}
