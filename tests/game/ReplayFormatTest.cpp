// The replay file: what it writes reads back exactly, and what is not a whole,
// well-formed replay within its bounds is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Replay.h"

namespace {

using engine::KeyValueStore;
using engine::TouchPhase;

// Builds one replay by hand, turns it into text and checks that parse accepts or refuses that
// text. The first test compares what is read back with this sample field by field. The second
// damages its text one way at a time and expects a fitting reason for each. Both lean on the
// values here, so a change must keep the frames in rising order, the star key on the replay's own
// level (12), and the line starts that replaceLine looks for.
Replay sample() {
    Replay r;
    r.game = "1.2.3";
    r.level = 12;
    r.files = "3f2a9c01d2e4b5a6";
    r.viewWidth = 1080;
    r.viewHeight = 2337;
    r.seed = {0x84469b4e9cd0e76dull, 0xfedcba987654ull};
    // The fraction is rounded to a float before it is widened, so the value is one a float can
    // hold. The plain double 87.53333 would not survive a trip through a float, and the exact
    // comparison below would fail.
    r.keys = {{"cornNumName", KeyValueStore::ValueType::Integer, 1234},
              {"prop3ProgressKey", KeyValueStore::ValueType::Float, static_cast<double>(87.53333f)},
              {"MyLevel12Star", KeyValueStore::ValueType::Float, -1}};
    // The second print has leading zeros, and its frame, 276, is also the frame of a touch, which
    // the order check in the first test needs.
    r.settles = {{6, 0xa6d7f3e5u}, {276, 0x0000002au}};
    // A window's mouse lands anywhere in a point: these need every digit.
    r.touches = {{240, TouchPhase::Began, 0, 360.123456f, 748.5f},
                 {240, TouchPhase::Moved, 0, 432.0009f, 748.5f},
                 {241, TouchPhase::Ended, 0, -3.25f, 1e-3f},
                 {276, TouchPhase::Began, 1000, 0, 0},
                 {300, TouchPhase::Cancelled, 1000, 719.99994f, 1279.5f}};
    r.endFrame = 720;
    r.outcome = Replay::Outcome::Won;
    r.star = 31.234567f;
    return r;
}

TEST(ReplayFormatTest, WhatIsWrittenReadsBackExactly) {
    const Replay r = sample();
    const std::string text = r.text();
    Replay back;
    std::string why;
    ASSERT_TRUE(Replay::parse(text, back, why)) << why << "\n" << text;
    EXPECT_EQ(back.game, r.game);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.files, r.files);
    EXPECT_EQ(back.viewWidth, r.viewWidth);
    EXPECT_EQ(back.viewHeight, r.viewHeight);
    EXPECT_TRUE(back.seed == r.seed);
    // The sizes are asserted, not just expected, because the loop indexes both lists; a shorter
    // list read back would otherwise be read past its end.
    ASSERT_EQ(back.keys.size(), r.keys.size());
    for (size_t k = 0; k < r.keys.size(); ++k) {
        EXPECT_EQ(back.keys[k].name, r.keys[k].name);
        EXPECT_EQ(back.keys[k].type, r.keys[k].type);
        EXPECT_EQ(back.keys[k].value, r.keys[k].value) << r.keys[k].name;
    }
    ASSERT_EQ(back.touches.size(), r.touches.size());
    for (size_t k = 0; k < r.touches.size(); ++k) {
        EXPECT_EQ(back.touches[k].frame, r.touches[k].frame);
        EXPECT_EQ(back.touches[k].phase, r.touches[k].phase);
        EXPECT_EQ(back.touches[k].id, r.touches[k].id);
        // Exact equality is meant here, with no tolerance: a place that came back even one float
        // step away would be a different touch.
        EXPECT_EQ(back.touches[k].x, r.touches[k].x) << k;
        EXPECT_EQ(back.touches[k].y, r.touches[k].y) << k;
    }
    ASSERT_EQ(back.settles.size(), r.settles.size());
    EXPECT_EQ(back.settles[1].print, r.settles[1].print);
    EXPECT_EQ(back.endFrame, r.endFrame);
    EXPECT_EQ(back.outcome, r.outcome);
    EXPECT_EQ(back.star, r.star);
    // The same replay writes the same text, and a settle comes before the touches after its frame.
    EXPECT_EQ(back.text(), text);
    EXPECT_LT(text.find("s 276 "), text.find("d 276 "));
    // Windows line ends read as well.
    std::string crlf;
    // Both arms must be strings for the conditional to have one type. Each line feed becomes two
    // characters and the rest is copied as it is.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(Replay::parse(crlf, back, why)) << why;
}

// Swaps a whole line for another, in a copy, so the caller's text stays good for the next case.
// The start is only a prefix, but everything up to the line feed goes, so the new line must be
// given in full. The search includes the line feed before the line, so the start must match some
// line after the first; to change the first line, a caller puts a line such as "x" before it and
// cuts that off again.
std::string replaceLine(std::string text, const std::string& start, const std::string& with) {
    const size_t at = text.find("\n" + start) + 1;
    const size_t end = text.find('\n', at);
    return text.replace(at, end - at, with);
}

TEST(ReplayFormatTest, RefusesWhatIsNotAWholeWellFormedReplay) {
    const std::string good = sample().text();
    std::string longLine = good;
    // Frame 700 lies between the last touch at 300 and the end at 720, so the order of frames
    // gives no reason to refuse; the line itself is 210 characters long.
    longLine.insert(longLine.find("\nend"), "\nd 700 0 " + std::string(200, '1') + " 5");
    std::string huge = good;
    // The padding alone is as long as the limit, so with the replay's own text around it the whole
    // is past the limit however short the sample is.
    huge.insert(huge.find("\nend"), std::string(Replay::kMaxBytes, ' '));
    const std::string head = good.substr(0, good.find("s 6"));
    std::string manyTouches = head;
    // The loop runs to the limit inclusive, which makes exactly one touch too many. All share
    // frame 1, which is allowed since frames may repeat but not go back.
    for (size_t k = 0; k <= Replay::kMaxTouches; ++k) manyTouches += "m 1 0 1 1\n";
    manyTouches += "end 1 left 0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason is a piece of the expected message, so the rest of its wording can change
    // freely. The numbers play against the sample: "s 5" follows touches at 241, "end 10" precedes
    // the touch at 300, and MyLevel13Star belongs to a level other than 12.
    const std::vector<Case> cases = {
        {"empty", "", "it is empty"},
        {"another file", "<?xml version=\"1.0\"?>\n", "not a replay"},
        {"a newer format", replaceLine("x\n" + good, "meadow-replay", "meadow-replay 2").substr(2), "newer version"},
        {"cut in a line", good.substr(0, good.size() - 3), "middle of a line"},
        {"cut between lines", good.substr(0, good.find("end")), "ends before the play does"},
        {"larger than a replay", huge, "more than a replay's"},
        {"a line far too long", longLine, "longer than"},
        {"a control character", replaceLine(good, "game", std::string("game 1\x01", 7)), "character"},
        {"bytes beyond ASCII", replaceLine(good, "game", "game \xc3\xa9"), "character"},
        {"a word it does not know", replaceLine(good, "s 6", "rm -rf /"), "means nothing"},
        {"a key no play reads", replaceLine(good, "key cornNumName", "key purchaseToken int 5"), "no play reads"},
        {"another level's stars", replaceLine(good, "key MyLevel12Star", "key MyLevel13Star float 100"), "no play reads"},
        {"a key given twice", replaceLine(good, "key MyLevel12Star", "key cornNumName int 5"), "twice"},
        {"a key of no type", replaceLine(good, "key cornNumName", "key cornNumName text 5"), "no known type"},
        {"a key out of range", replaceLine(good, "key cornNumName", "key cornNumName int 99999999999"), "range"},
        {"a fractional count", replaceLine(good, "key cornNumName", "key cornNumName int 1.5"), "range"},
        {"a key among the touches", replaceLine(good, "s 276", "key heartNumName int 5"), "after the play began"},
        {"frames going back", replaceLine(good, "s 276", "s 5 00000000"), "earlier than"},
        {"a touch number past the last", replaceLine(good, "d 276", "d 276 5000 0 0"), "touch number"},
        {"a touch without its place", replaceLine(good, "d 276", "d 276 1000 0"), "touch number"},
        {"not a number", replaceLine(good, "d 276", "d 276 1000 nan 0"), "touch number"},
        {"infinity", replaceLine(good, "d 276", "d 276 1000 1e999 0"), "touch number"},
        {"a hex number", replaceLine(good, "d 276", "d 276 1000 0x10 0"), "touch number"},
        {"a place far off the screen", replaceLine(good, "d 276", "d 276 1000 1e9 0"), "touch number"},
        {"a negative frame", replaceLine(good, "d 276", "d -276 1000 0 0"), "touch number"},
        {"a frame past two hours", replaceLine(good, "end", "end 99999999 won 31"), "end needs"},
        {"an end before the last touch", replaceLine(good, "end", "end 10 won 31"), "before the last touch"},
        {"an end of no kind", replaceLine(good, "end", "end 720 drawn 31"), "won, lost or left"},
        {"stars past 100", replaceLine(good, "end", "end 720 won 300"), "end needs"},
        {"text after the end", good + "d 800 0 1 1\n", "after the end"},
        {"no level", replaceLine(good, "level", "level 0"), "level number"},
        {"a seed too wide", replaceLine(good, "seed", "seed 84469b4e9cd0e76d00 1"), "randomness"},
        {"no screen", replaceLine(good, "view", "view 0 1280"), "screen's size"},
        {"lines out of order", replaceLine(good, "level", "files 3f2a9c01d2e4b5a6"), "level number"},
        {"too many touches", manyTouches, "more touches"},
    };
    for (const Case& c : cases) {
        Replay out;
        // No replay can have this level, as even 0 is refused. Many cases fail long after the
        // level line was read, so parse must leave its output alone until the whole text has
        // passed.
        out.level = -7;  // stays as it was
        std::string why;
        EXPECT_FALSE(Replay::parse(c.text, out, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(out.level, -7) << c.what;
    }
}

}  // namespace
