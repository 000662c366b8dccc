#include "PlayerState.h"

#include <cstdint>
#include <limits>

#include "engine/KeyValueStore.h"

using engine::KeyValueStore;

namespace PlayerState {

int readInt(const char* key, int defaultValue) { return KeyValueStore::shared().getIntegerForKey(key, defaultValue); }

float readFloat(const char* key, float defaultValue) {
    return KeyValueStore::shared().getFloatForKey(key, defaultValue);
}

double readDouble(const char* key, double defaultValue) {
    return KeyValueStore::shared().getDoubleForKey(key, defaultValue);
}

void writeInt(const char* key, int value) {
    KeyValueStore::shared().setIntegerForKey(key, value);
    KeyValueStore::shared().flush();
}

void writeFloat(const char* key, float value) {
    KeyValueStore::shared().setFloatForKey(key, value);
    KeyValueStore::shared().flush();
}

void writeDouble(const char* key, double value) {
    KeyValueStore::shared().setDoubleForKey(key, value);
    KeyValueStore::shared().flush();
}

bool writeIntsTogether(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& v : values) writeIntUncommitted(v.first, v.second);
    return commitTogether();
}

void writeIntUncommitted(const char* key, int value) { KeyValueStore::shared().setIntegerForKey(key, value); }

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
