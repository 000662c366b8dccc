#pragma once
// The player's stored state: thin helpers over the engine's key-value store
// that keep the game's rules in one place. Key names go through zeroed
// fixed-size buffers; every write is flushed at once, but for the few that say
// why they can wait for the next flush.
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace PlayerState {

// A zeroed key-name buffer filled with a printf format ("MyLevel%dStar", level).
template <size_t N = 32>
struct KeyName {
    char text[N] = {};
    KeyName() = default;
    explicit KeyName(const char* name) { std::snprintf(text, N, "%s", name); }
    template <class... Args>
    explicit KeyName(const char* format, Args... args) {
        std::snprintf(text, N, format, args...);
    }
    operator char*() { return text; }
    operator const char*() const { return text; }
};

// Reads; an absent key gives the default. A stored value that the game never
// writes under that key (negative hearts, coins, diamonds or prop counts, a
// star outside -1 to 100) is repaired: one log line, the nearest value the
// game uses stored and flushed, and returned.
int readInt(const char* key, int defaultValue = 0);
float readFloat(const char* key, float defaultValue = 0.f);
double readDouble(const char* key, double defaultValue = 0.0);

// Write, then flush (inside a OneCommit: at its end).
void writeInt(const char* key, int value);
void writeFloat(const char* key, float value);
void writeDouble(const char* key, double value);

// Several integers that only make sense together (both sides of a purchase),
// written and flushed as one commit. True when they reached the store's file;
// false when the commit failed or the store only lives in memory this run.
bool writeIntsTogether(std::initializer_list<std::pair<const char*, int>> values);

// The two halves of writeIntsTogether, for a caller with a step between them:
// writes that wait for the next commit, and that commit. commitTogether() with
// nothing waiting says whether everything written so far is on disk (and makes
// no disk access).
// Writes that wait are seen by every read at once and reach the disk with the
// next commit, whoever makes it: besides the halves of a purchase, only values
// that a crash may take back to their last committed state without the player
// losing anything (state that follows from a stored time mark, or that a
// commit soon after makes good).
void writeIntUncommitted(const char* key, int value);
void writeFloatUncommitted(const char* key, float value);
void writeDoubleUncommitted(const char* key, double value);
bool commitTogether();

// While one lives, writeInt/Float/Double do not flush each value: the writes
// are committed together, durably, when the outermost one ends. For a screen
// that is built in one go and writes a burst of first-run values (the play
// scene on a fresh store writes a dozen): nothing runs between its writes and
// its end, no frame is drawn and no touch answered, so the one commit loses
// nothing a flush per write would have kept, and costs one sync instead of one
// per value. A commitTogether() inside it commits at once, as always (a
// purchase needs its answer). Main thread only; scopes nest.
class OneCommit {
public:
    OneCommit();
    ~OneCommit();
    OneCommit(const OneCommit&) = delete;
    OneCommit& operator=(const OneCommit&) = delete;
    // Whether one is open now.
    static bool open();
};

// "diamondNumName" before the wallet bar first stored it: the first value it stores.
constexpr int kFirstDiamonds = 30;

// a + b without overflowing: clamped to the int range (wallet amounts).
int addClamped(int a, int b);

// The existence tests: a read with the sentinel -10 / -10.0 that does not return it.
bool intKeyExists(const char* key);
bool floatKeyExists(const char* key);

// A level counts as passed when its star value is present (not -1.0) and above 0.
bool levelPassed(int level);

}  // namespace PlayerState
