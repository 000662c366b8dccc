#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "CNumber.h"

using namespace engine;

namespace {

struct Case {
    const char* text;
    bool ok;
    double value;  // when ok
    bool floatOk = ok;
};

// What a level file, sheet or layout may spell, and what it must not get away with.
const Case kCases[] = {
    {"0", true, 0.0},
    {"12.5", true, 12.5},
    {"-0.25", true, -0.25},
    {".5", true, 0.5},
    {"5.", true, 5.0},
    {"-.5e+3", true, -500.0},
    {"1e-310", true, 1e-310, false},  // a denormal double, but zero as a float
    {"0.1", true, 0.1},
    {"inf", true, std::numeric_limits<double>::infinity()},
    {"-Infinity", true, -std::numeric_limits<double>::infinity()},
    {"", false, 0},
    {"-", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"+1", false, 0},  // callers take a '+' off themselves
    {"0x10", false, 0},
    {"-0X1p3", false, 0},
    {"1e", false, 0},
    {"1.5e", false, 0},
    {"1,5", false, 0},  // a decimal comma is never read, whatever the locale
    {"e5", false, 0},
    {"1e400", false, 0},
    {"1e-400", false, 0},
    {"12abc", false, 0},
};

TEST(CNumber, ReadsWholeDecimalTextsAndRefusesEverythingElse) {
    for (const Case& c : kCases) {
        double d = -7.0;
        const bool ok = parseCDouble(c.text, c.text + std::strlen(c.text), d);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(d, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(d, -7.0) << '"' << c.text << "\" changed the value it refused";
        }

        float f = -7.0f;
        EXPECT_EQ(parseCFloat(c.text, c.text + std::strlen(c.text), f), c.floatOk) << '"' << c.text << '"';
        EXPECT_EQ(f, c.floatOk ? static_cast<float>(c.value) : -7.0f) << '"' << c.text << '"';
    }
}

TEST(CNumber, NotANumberAndLongTexts) {
    double d = 0;
    ASSERT_TRUE(parseCDouble("nan", "nan" + 3, d));
    EXPECT_TRUE(std::isnan(d));

    // Longer than the parser's stack buffer: read from the heap just the same.
    std::string longText = "1." + std::string(100, '0') + "1";
    ASSERT_TRUE(parseCDouble(longText.data(), longText.data() + longText.size(), d));
    EXPECT_EQ(d, 1.0);

    // Only [begin, end) counts: digits after the end are not read.
    const char* text = "2.5999";
    ASSERT_TRUE(parseCDouble(text, text + 3, d));
    EXPECT_EQ(d, 2.5);
}

TEST(CNumber, FloatsAreRoundedOnceFromTheText) {
    // Halfway between two floats by less than a double can tell: rounding to a
    // double first would land on the midpoint and then round to even.
    const char* text = "1.000000059604644775390625000000001";
    float f = 0;
    ASSERT_TRUE(parseCFloat(text, text + std::strlen(text), f));
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(static_cast<float>(1.000000059604644775390625000000001), 1.0f);
}

}  // namespace
