#include "PlayerState.h"

#include <cstdint>
#include <limits>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

using engine::KeyValueStore;

namespace PlayerState {

namespace {

// What the game ever writes under a key, for the keys whose readers do sums or
// tests on them without a check of their own. A stored value outside it (a
// damaged or hand-edited store, an older bug) is put back in range the moment it
// is read: negative hearts would take a day to come back to zero, negative
// coins would make every price look paid. Keys whose readers check them already
// (the latest level, the countdown, the recharges, the time mark) are theirs.
struct Range {
    const char* pattern;  // "%d" stands for a level or prop number
    double low, high;
    double belowLow, aboveHigh;  // what an out-of-range value becomes (a NaN: belowLow)
};

constexpr double kNoLimit = 1e300;
constexpr Range kRanges[] = {
    {"heartNumName", 0, kNoLimit, 0, 0},  // above five is the heart timer's to set back
    {"cornNumName", 0, kNoLimit, 0, 0},
    {"diamondNumName", 0, kNoLimit, 0, 0},
    {"prop%dKeyName", 0, kNoLimit, 0, 0},
    {"MyLevel%dStar", -1, 100, -1, 100},  // -1: never finished; progress tops out at 100
};

// The existence tests' sentinel: a stored one has always read as absent.
constexpr double kAbsentSentinel = -10;

bool matches(const char* pattern, const char* key) {
    while (*pattern) {
        if (pattern[0] == '%' && pattern[1] == 'd') {
            if (*key < '0' || *key > '9') return false;
            while (*key >= '0' && *key <= '9') ++key;
            pattern += 2;
        } else if (*pattern++ != *key++) {
            return false;
        }
    }
    return *key == '\0';
}

const Range* rangeOf(const char* key) {
    for (const Range& r : kRanges)
        if (matches(r.pattern, key)) return &r;
    return nullptr;
}

// The value to use instead of a stored `v` that is out of range, or none.
bool repaired(const char* key, double v, double& fixed) {
    const Range* r = rangeOf(key);
    if (!r || (v >= r->low && v <= r->high) || v == kAbsentSentinel) return false;  // a NaN fails both tests
    // The caller's default is out of range too when the key is absent: nothing to repair then.
    if (!KeyValueStore::shared().hasKey(key)) return false;
    fixed = v > r->high ? r->aboveHigh : r->belowLow;
    engine::log("store: \"%s\" held %g, which the game never stores; repaired to %g", key, v, fixed);
    return true;
}

}  // namespace

int readInt(const char* key, int defaultValue) {
    const int v = KeyValueStore::shared().getIntegerForKey(key, defaultValue);
    double fixed;
    if (!repaired(key, v, fixed)) return v;
    writeInt(key, static_cast<int>(fixed));
    return static_cast<int>(fixed);
}

float readFloat(const char* key, float defaultValue) {
    const float v = KeyValueStore::shared().getFloatForKey(key, defaultValue);
    double fixed;
    if (!repaired(key, static_cast<double>(v), fixed)) return v;
    writeFloat(key, static_cast<float>(fixed));
    return static_cast<float>(fixed);
}

double readDouble(const char* key, double defaultValue) {
    const double v = KeyValueStore::shared().getDoubleForKey(key, defaultValue);
    double fixed;
    if (!repaired(key, v, fixed)) return v;
    writeDouble(key, fixed);
    return fixed;
}

namespace {
int g_oneCommitDepth = 0;

void flushUnlessOneCommit() {
    if (g_oneCommitDepth == 0) KeyValueStore::shared().flush();
}
}  // namespace

OneCommit::OneCommit() { ++g_oneCommitDepth; }

OneCommit::~OneCommit() {
    // A store with nothing waiting makes no disk access here.
    if (--g_oneCommitDepth == 0) KeyValueStore::shared().flush();
}

bool OneCommit::open() { return g_oneCommitDepth > 0; }

void writeInt(const char* key, int value) {
    KeyValueStore::shared().setIntegerForKey(key, value);
    flushUnlessOneCommit();
}

void writeFloat(const char* key, float value) {
    KeyValueStore::shared().setFloatForKey(key, value);
    flushUnlessOneCommit();
}

void writeDouble(const char* key, double value) {
    KeyValueStore::shared().setDoubleForKey(key, value);
    flushUnlessOneCommit();
}

bool writeIntsTogether(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& v : values) writeIntUncommitted(v.first, v.second);
    return commitTogether();
}

void writeIntUncommitted(const char* key, int value) { KeyValueStore::shared().setIntegerForKey(key, value); }

void writeFloatUncommitted(const char* key, float value) { KeyValueStore::shared().setFloatForKey(key, value); }

void writeDoubleUncommitted(const char* key, double value) { KeyValueStore::shared().setDoubleForKey(key, value); }

bool commitTogether() {
    KeyValueStore& store = KeyValueStore::shared();
    const bool committed = store.flush();
    return committed && !store.isInMemory();
}

int addClamped(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

bool intKeyExists(const char* key) { return readInt(key, -10) != -10; }

bool floatKeyExists(const char* key) { return readFloat(key, -10.0f) != -10.0f; }

bool levelPassed(int level) {
    KeyName<32> key("MyLevel%dStar", level);
    const float star = readFloat(key, -1.0f);
    return star != -1.0f && star > 0.f;
}

}  // namespace PlayerState
