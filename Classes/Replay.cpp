/*
 * Turns a level play into lines of text and back. text() writes the sections in one fixed order,
 * and parse() walks that order with a stage counter, so a change to one has to be matched in the
 * other. parse() fills a replay of its own and hands it over after the end line. isPlayKey()
 * decides both which stored values playKeys() collects and which key lines parse() accepts.
 * filesPrint() hashes what a level is built from, so that two prints can be compared as strings.
 */
#include "Replay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LevelGoals.h"
#include "MyIntroCard.h"
#include "engine/FileUtils.h"

using engine::KeyValueStore;
using engine::TouchPhase;

namespace {

// The shortest text that reads back as exactly this number: plain decimals
// where a few places do (points on the screen are), else all the digits.
std::string shortest(double v, bool single) {
    char buf[48];
    // A float is compared as a float, not as the double it was widened to. 0.1f widened is about
    // 0.100000001, yet "0.1" is accepted at one place because strtof gives the same float back.
    auto same = [&] { return single ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v; };
    // The limit keeps the plain form inside buf: at most a sign, eight digits, the point and six
    // places. Larger values, and a NaN, for which the test is false, take the exponent-capable
    // form below.
    if (std::fabs(v) < 1e7)
        for (int places = 0; places <= 6; ++places) {
            std::snprintf(buf, sizeof buf, "%.*f", places, v);
            if (same()) return buf;
        }
    // Nine significant digits are enough to bring back any float, seventeen any double.
    std::snprintf(buf, sizeof buf, single ? "%.9g" : "%.17g", v);
    return buf;
}
std::string shortest(float v) { return shortest(static_cast<double>(v), true); }
std::string shortest(double v) { return shortest(v, false); }

// The letters parse() turns back into phases. A value outside the enum gives '?', which parse()
// refuses as an unknown word.
char phaseLetter(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return 'd';
        case TouchPhase::Moved: return 'm';
        case TouchPhase::Ended: return 'u';
        case TouchPhase::Cancelled: return 'c';
    }
    return '?';
}

const char* typeName(KeyValueStore::ValueType t) {
    switch (t) {
        case KeyValueStore::ValueType::Integer: return "int";
        case KeyValueStore::ValueType::Float: return "float";
        case KeyValueStore::ValueType::Double: return "double";
    }
    return "?";
}

// ---- reading, strictly ------------------------------------------------------------

bool allDigits(const std::string& s) {
    // Ten digits at most keep the value below 10^10, so the conversion to 64 bits in readUint()
    // cannot overflow.
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The digit check comes first because strtoull alone would accept "-1" and wrap it to a huge
// number. `out` is written even when the value is above `max`, so it counts only after a true
// result.
bool readUint(const std::string& s, uint64_t max, uint64_t& out) {
    if (!allDigits(s)) return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return out <= max;
}

// Takes lower-case digits without a "0x". `maxDigits` is also the range check: 8 digits fit the 32
// bits of a settle's print, and 16 fill `out`.
bool readHex(const std::string& s, size_t maxDigits, uint64_t& out) {
    if (s.empty() || s.size() > maxDigits) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    out = std::strtoull(s.c_str(), nullptr, 16);
    return true;
}

// A decimal number in the C locale's own form; nothing else (no "nan", "inf", hex).
bool readNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The character check above still lets through "1-2" or a lone "-". strtod stops early on
    // those, so `end` is not at the terminator. "1e999" is read to its end but becomes infinite,
    // and isfinite refuses it.
    return end && *end == '\0' && std::isfinite(out);
}

// The limit is tested on the double, before the text is read a second time as a float, so a number
// too large for a float is refused first.
bool readFloat(const std::string& s, float limit, float& out) {
    double d = 0;
    if (!readNumber(s, d) || std::fabs(d) > limit) return false;
    out = std::strtof(s.c_str(), nullptr);  // exactly the float that was written
    return true;
}

// A run of spaces separates like a single one, and spaces at either end add no empty word. A line
// of nothing but spaces therefore gives an empty list, which parse() reports as an empty line.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> w;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at == line.size()) break;
        const size_t end = line.find(' ', at);
        w.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return w;
}

// FNV-1a: xor the byte in, then multiply. `h` goes in and comes out, so calls chain, and hashing
// "ab" equals hashing "a" and then "b". The bytes are taken as unsigned because a signed char
// above 0x7f would also flip the high bits of `h`.
uint64_t fnv(uint64_t h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

const char* Replay::outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        case Outcome::Left: return "left";
    }
    return "left";
}

std::string Replay::text() const {
    std::string t;
    char line[160];
    std::snprintf(line, sizeof line, "%s %d\n", kMagic, kVersion);
    t += line;
    t += "game " + (game.empty() ? std::string("?") : game) + "\n";
    t += "level " + std::to_string(level) + "\n";
    // The placeholders "?" and "0" keep this line and the game line at two words, without which
    // parse() would refuse them. "0" can never equal a print from filesPrint(), which has sixteen
    // digits, so such a replay is readable but refused for playing.
    t += "files " + (files.empty() ? std::string("0") : files) + "\n";
    t += "view " + shortest(viewWidth) + " " + shortest(viewHeight) + "\n";
    std::snprintf(line, sizeof line, "seed %016llx %llx\n", static_cast<unsigned long long>(seed.source32),
                  static_cast<unsigned long long>(seed.state48));
    t += line;
    // Keys have to come before the touches and settles: parse() refuses a key once the first of
    // those has been read.
    for (const Key& k : keys)
        t += "key " + k.name + " " + typeName(k.type) + " " +
             (k.type == KeyValueStore::ValueType::Integer ? std::to_string(static_cast<long long>(k.value))
              : k.type == KeyValueStore::ValueType::Float ? shortest(static_cast<float>(k.value))
                                                          : shortest(k.value)) +
             "\n";
    // In the order things happened: a settle of frame k ran before the touches that came after frame k.
    size_t ti = 0, si = 0;
    // Merges two lists that are each in frame order already. With a touch at 190, a settle at 262
    // and a touch at 262, the lines come out as 190, the settle, then the second touch, because a
    // tie goes to the settle. Testing for the end of `touches` first keeps the comparison from
    // reading past it.
    while (ti < touches.size() || si < settles.size()) {
        if (si < settles.size() && (ti == touches.size() || settles[si].frame <= touches[ti].frame)) {
            std::snprintf(line, sizeof line, "s %u %08x\n", settles[si].frame, settles[si].print);
            ++si;
        } else {
            const Touch& e = touches[ti++];
            std::snprintf(line, sizeof line, "%c %u %d %s %s\n", phaseLetter(e.phase), e.frame, e.id,
                          shortest(e.x).c_str(), shortest(e.y).c_str());
        }
        t += line;
    }
    t += "end " + std::to_string(endFrame) + " " + outcomeName(outcome) + " " + shortest(star) + "\n";
    return t;
}

bool Replay::parse(const std::string& text, Replay& out, std::string& why) {
    if (text.size() > kMaxBytes) {
        why = "the file is " + std::to_string(text.size()) + " bytes, more than a replay's " +
              std::to_string(kMaxBytes);
        return false;
    }
    // Everything is read into `r`, and `out` is assigned after the last check, so each early
    // return leaves the caller's replay as it was.
    Replay r;
    enum class Stage { Magic, Game, Level, Files, View, Seed, Body, Done };
    Stage stage = Stage::Magic;
    size_t at = 0;
    int lineNo = 0;
    // Shared by touches and settles, so the two kinds of line have to be in frame order together.
    // Equal frames are allowed: after a settle at 262 a touch at 262 passes and one at 261 is
    // refused.
    uint32_t lastFrame = 0;
    auto failAt = [&](const std::string& what) {
        why = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (at < text.size()) {
        ++lineNo;
        size_t end = text.find('\n', at);
        // Even the last line needs its newline. Otherwise "end 2050 won 87.5" cut down to "end
        // 2050 won 8" would pass as a whole replay with a star progress of 8.
        if (end == std::string::npos) return failAt("the file ends in the middle of a line (cut short?)");
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // A file with Windows line ends is accepted. The '\r' has to go before the character
        // check, which refuses everything below a space, tabs included.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineBytes) return failAt("a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7e) return failAt("a character that no replay holds");
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty()) return failAt("an empty line");
        if (stage == Stage::Done) return failAt("text after the end line");
        const std::string& word = w[0];
        uint64_t u = 0;
        // Each header stage accepts one kind of line, moves to the next stage and continues with
        // the next line. What gets past the switch is a body line, since text after the end was
        // refused above.
        switch (stage) {
            case Stage::Magic: {
                // The version may be far above kVersion here, so that "meadow-replay 2" gets the
                // message about a newer format rather than the one saying it is no replay.
                if (w.size() != 2 || word != kMagic || !readUint(w[1], 1000000, u))
                    return failAt("this is not a replay of the game");
                if (u > static_cast<uint64_t>(kVersion))
                    return failAt("a replay of format " + w[1] + ", made by a newer version of the game");
                if (u < 1) return failAt("no replay has format " + w[1]);
                stage = Stage::Game;
                continue;
            }
            case Stage::Game:
                if (w.size() != 2 || word != "game") return failAt("the game's version should come here");
                r.game = w[1];
                stage = Stage::Level;
                continue;
            case Stage::Level:
                // The level has to be known before any key line, because isPlayKey() accepts the
                // star value of this level alone.
                if (w.size() != 2 || word != "level" || !readUint(w[1], 9999, u) || u < 1)
                    return failAt("a level number should come here");
                r.level = static_cast<int>(u);
                stage = Stage::Files;
                continue;
            case Stage::Files:
                if (w.size() != 2 || word != "files" || !readHex(w[1], 16, u))
                    return failAt("the print of the level's files should come here");
                r.files = w[1];
                stage = Stage::View;
                continue;
            case Stage::View:
                if (w.size() != 3 || word != "view" || !readFloat(w[1], 100000.f, r.viewWidth) ||
                    !readFloat(w[2], 100000.f, r.viewHeight) || r.viewWidth < 1 || r.viewHeight < 1)
                    return failAt("the screen's size should come here");
                stage = Stage::Seed;
                continue;
            case Stage::Seed: {
                uint64_t a = 0, b = 0;
                if (w.size() != 3 || word != "seed" || !readHex(w[1], 16, a) || !readHex(w[2], 12, b))
                    return failAt("the state of the randomness should come here");
                r.seed.source32 = a;
                r.seed.state48 = b;
                stage = Stage::Body;
                continue;
            }
            case Stage::Body:
            case Stage::Done:
                break;
        }
        if (word == "key") {
            if (!r.touches.empty() || !r.settles.empty()) return failAt("a stored value after the play began");
            if (r.keys.size() >= kMaxKeys) return failAt("more stored values than a play reads");
            KeyValueStore::ValueType expected;
            double v = 0;
            if (w.size() != 4 || !isPlayKey(w[1], r.level, expected)) return failAt("a stored value no play reads");
            Key k;
            k.name = w[1];
            if (w[2] == "int") {
                k.type = KeyValueStore::ValueType::Integer;
            } else if (w[2] == "float") {
                k.type = KeyValueStore::ValueType::Float;
            } else if (w[2] == "double") {
                k.type = KeyValueStore::ValueType::Double;
            } else {
                return failAt("a stored value of no known type");
            }
            // The bound of 1e9 keeps an integer value inside a 32-bit int, to which the player
            // casts it. "500" and "5e2" both pass as integers; "500.5" does not equal its floor
            // and is refused.
            if (!readNumber(w[3], v) || std::fabs(v) > 1e9 ||
                (k.type == KeyValueStore::ValueType::Integer && v != std::floor(v)))
                return failAt("a stored value out of its range");
            // A float is read from its text directly, not rounded from the double, and then
            // widened without loss. text() can cast it back and write the same digits.
            k.value = k.type == KeyValueStore::ValueType::Float ? static_cast<double>(std::strtof(w[3].c_str(), nullptr)) : v;
            // A plain search is enough, as the list holds at most kMaxKeys entries.
            for (const Key& seen : r.keys)
                if (seen.name == k.name) return failAt("a stored value given twice");
            r.keys.push_back(k);
            continue;
        }
        if (word == "s") {
            uint64_t f = 0, p = 0;
            if (w.size() != 3 || !readUint(w[1], kMaxFrames, f) || !readHex(w[2], 8, p))
                return failAt("a settle needs a frame and a print");
            if (f < lastFrame) return failAt("a frame earlier than the one before");
            if (r.settles.size() >= kMaxSettles) return failAt("more moves than a replay holds");
            lastFrame = static_cast<uint32_t>(f);
            r.settles.push_back({lastFrame, static_cast<uint32_t>(p)});
            continue;
        }
        if (word == "d" || word == "m" || word == "u" || word == "c") {
            uint64_t f = 0, id = 0;
            Touch e;
            if (w.size() != 5 || !readUint(w[1], kMaxFrames, f) || !readUint(w[2], kMaxTouchId, id) ||
                !readFloat(w[3], kMaxCoordinate, e.x) || !readFloat(w[4], kMaxCoordinate, e.y))
                return failAt("a touch needs a frame, a touch number and a place on the screen");
            if (f < lastFrame) return failAt("a frame earlier than the one before");
            if (r.touches.size() >= kMaxTouches) return failAt("more touches than a replay holds");
            lastFrame = static_cast<uint32_t>(f);
            e.frame = lastFrame;
            e.id = static_cast<int>(id);
            e.phase = word == "d" ? TouchPhase::Began
                      : word == "m" ? TouchPhase::Moved
                      : word == "u" ? TouchPhase::Ended
                                    : TouchPhase::Cancelled;
            r.touches.push_back(e);
            continue;
        }
        if (word == "end") {
            uint64_t f = 0;
            if (w.size() != 4 || !readUint(w[1], kMaxFrames, f) || !readFloat(w[3], 100.f, r.star) || r.star < 0)
                return failAt("the end needs its frame, how the play ended and its stars");
            // The end may share its frame with the last touch or settle, but may not come before
            // it.
            if (f < lastFrame) return failAt("the end comes before the last touch");
            if (w[2] == "won") {
                r.outcome = Outcome::Won;
            } else if (w[2] == "lost") {
                r.outcome = Outcome::Lost;
            } else if (w[2] == "left") {
                r.outcome = Outcome::Left;
            } else {
                return failAt("a play can end won, lost or left");
            }
            r.endFrame = static_cast<uint32_t>(f);
            stage = Stage::Done;
            continue;
        }
        return failAt("\"" + word.substr(0, 16) + "\" means nothing in a replay");
    }
    if (stage != Stage::Done) {
        ++lineNo;
        return failAt(stage == Stage::Magic ? "this is not a replay of the game (it is empty)"
                                            : "the file ends before the play does (cut short?)");
    }
    out = std::move(r);
    return true;
}

namespace {
const char* const kIntKeys[] = {"heartNumName", "cornNumName", "diamondNumName", "prop1KeyName", "prop2KeyName",
                                "prop3KeyName", "prop4KeyName", "prop5KeyName"};
const char* const kFloatKeys[] = {"prop1ProgressKey", "prop2ProgressKey", "prop3ProgressKey", "prop4ProgressKey",
                                  "prop5ProgressKey"};
}  // namespace

// `type` is set before each group of names is tried, so it means something only when the result is
// true. For level 12 "MyLevel12Star" is accepted and "MyLevel11Star" is not.
bool Replay::isPlayKey(const std::string& name, int level, KeyValueStore::ValueType& type) {
    type = KeyValueStore::ValueType::Integer;
    for (const char* k : kIntKeys)
        if (name == k) return true;
    // Every card the play met or not (one can come mid-level: the numbers').
    for (MyIntroCard::Topic t : MyIntroCard::allTopics())
        if (name == MyIntroCard::seenKey(t)) return true;
    type = KeyValueStore::ValueType::Float;
    for (const char* k : kFloatKeys)
        if (name == k) return true;
    return name == "MyLevel" + std::to_string(level) + "Star";
}

// Goes through what the store holds, not through the list of names, so a value that was never
// stored is left out of the recording rather than written as zero. The type is the entry's own.
std::vector<Replay::Key> Replay::playKeys(int level) {
    std::vector<Key> keys;
    KeyValueStore::ValueType type;
    for (const KeyValueStore::Entry& e : KeyValueStore::shared().entries())
        if (isPlayKey(e.key, level, type)) keys.push_back({e.key, e.type, e.value});
    return keys;
}

std::string Replay::filesPrint(int level) {
    engine::FileUtils& files = engine::FileUtils::instance();
    char name[32];
    std::snprintf(name, sizeof name, "map%d.tmx", level);
    std::string map, goals;
    if (!files.getString(name, map) || !files.getString("tollgate.json", goals)) return "";
    // Only this level's record goes into the print, so a change to another level's goals leaves
    // the print, and the replays of this level, valid.
    LevelGoals::Record record;
    if (!LevelGoals::parse(goals.data(), goals.size(), level, record)) return "";
    uint64_t h = fnv(0xcbf29ce484222325ull, map);
    // The tilesets the map names decide what its tiles are.
    for (size_t at = map.find("<tileset"); at != std::string::npos; at = map.find("<tileset", at + 1)) {
        const size_t close = map.find('>', at);
        const size_t src = map.find("source=\"", at);
        // A "source" found beyond the tag's '>' belongs to a later element. This tileset is then
        // written out inside the map, whose whole text has been hashed already.
        if (src == std::string::npos || src > close) continue;
        // The 8 is the length of `source="`, so the name runs from there up to the next quote.
        const size_t q = map.find('"', src + 8);
        if (q == std::string::npos) return "";
        std::string tileset;
        if (!files.getString(map.substr(src + 8, q - src - 8), tileset)) return "";
        // The label marks where one file's text stops and the next begins. The tilesets are hashed
        // in the map's order, so reordering them changes the print too.
        h = fnv(h, "\ntileset\n" + tileset);
    }
    std::string rec = "\ngoals";
    // The commas keep neighbouring numbers apart: 1 and 23 would otherwise hash the same as 12 and
    // 3.
    rec += "," + std::to_string(record.moves);
    for (int g : record.goals) rec += "," + std::to_string(g);
    rec += "," + std::to_string(record.season);
    h = fnv(h, rec);
    char out[17];
    // Padded to sixteen digits, which with the terminator fills `out`. The fixed width lets prints
    // be compared as strings and stays within what parse() accepts.
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}
