#pragma once
// XML property lists: a value tree, a bounded reader and a writer.
//
// Sprite sheets, particle emitters and the asset generator's output all use this
// format. The reader is strict about structure (every problem fails the whole
// load with one log line) and loose about numbers: <integer> and <real> can both
// be read as either, and an empty number element reads as 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace engine {

struct PlistEntry;

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Boolean, Data, Date };
    using Array = std::vector<PlistValue>;
    using Dict = std::vector<PlistEntry>;  // keys in file order, no duplicates

    PlistValue() = default;
    static PlistValue dict();
    // Takes the entries in their order; for a repeated key the last value wins,
    // at the place of the first.
    static PlistValue dict(Dict entries);
    static PlistValue array();
    static PlistValue string(std::string s);
    static PlistValue integer(int64_t v);
    static PlistValue real(double v);
    // A real that writes as the float's shortest text (0.1f writes as "0.1",
    // not "0.10000000149011612") and reads back to the same float.
    static PlistValue realFromFloat(float v);
    static PlistValue boolean(bool v);
    static PlistValue data(std::vector<uint8_t> bytes);
    // Dates are kept as the text the file holds (ISO 8601).
    static PlistValue date(std::string iso8601);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isArray() const { return m_type == Type::Array; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Integer || m_type == Type::Real; }
    bool isBoolean() const { return m_type == Type::Boolean; }

    // Numbers: integer and real read as each other (a real read as an integer
    // truncates toward zero, saturating at the int64 range); booleans read as
    // 0/1; a string that holds exactly one number reads as that number. Anything
    // else gives `fallback`.
    double toDouble(double fallback = 0.0) const;
    float toFloat(float fallback = 0.f) const { return float(toDouble(fallback)); }
    int64_t toInt(int64_t fallback = 0) const;
    // Booleans as they are; numbers are true when non-zero; strings "true"/"yes"
    // (any case) or a non-zero number.
    bool toBool(bool fallback = false) const;
    // The text of a string or date; "" for anything else.
    const std::string& text() const;
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // Containers. Reading a dict/array accessor on another type gives an empty one.
    const Array& items() const;
    Array& items();                 // turns a Null value into an empty array
    const Dict& entries() const;
    size_t size() const;            // entries or items; 0 otherwise

    // Exact key lookup; nullptr when absent or when this is not a dict.
    const PlistValue* find(const std::string& key) const;
    // ASCII case-insensitive lookup; an exact match wins over other spellings.
    const PlistValue* findCaseInsensitive(const std::string& key) const;
    // Sets key to value, replacing an existing entry in place or appending.
    // A Null value becomes an empty dict first.
    PlistValue& set(const std::string& key, PlistValue value);
    // Appends to an array (a Null value becomes an empty array first).
    PlistValue& push(PlistValue value);

    bool operator==(const PlistValue& o) const;
    bool operator!=(const PlistValue& o) const { return !(*this == o); }

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_real = 0.0;
    std::string m_text;
    std::vector<uint8_t> m_bytes;
    Array m_array;
    Dict m_dict;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
    bool operator==(const PlistEntry& o) const { return key == o.key && value == o.value; }
};

namespace plist {

// What the reader accepts before giving up.
struct Limits {
    size_t maxDepth = 64;         // nested dicts/arrays, the root counting as 1
    size_t maxElements = 200000;  // keys and values in the whole file
    size_t maxBytes = 16u << 20;  // file size
};

// Parses an XML plist (<plist version="1.0"> holding one value). On failure
// `out` is Null, one line is logged naming `what`, and false is returned: bad
// XML or truncated text, an unknown element, a dict key without a value (or a
// value without a key), a duplicate key, stray text between elements, a bad
// number (<integer> takes decimal integers only), bad base64, or a limit passed.
bool parse(const char* xml, size_t length, PlistValue& out, const char* what = "plist",
           const Limits& limits = Limits());
inline bool parse(const std::string& xml, PlistValue& out, const char* what = "plist",
                  const Limits& limits = Limits()) {
    return parse(xml.data(), xml.size(), out, what, limits);
}
// Reads a file through the FileUtils search paths and parses it.
bool load(const std::string& name, PlistValue& out, const Limits& limits = Limits());

// Writes a well-formed XML plist with the standard doctype. Fails (one log
// line) when the tree holds a Null value or is nested deeper than maxDepth.
bool write(const PlistValue& root, std::string& out, const Limits& limits = Limits());
// write() into a file at `path` (not through the search paths).
bool save(const PlistValue& root, const std::string& path);

// Brace strings as sprite sheets use them: "{x,y}", "{w,h}" and
// "{{x,y},{w,h}}". Spaces around every token and decimal fractions are fine.
// They do not log: false leaves `out` untouched, the caller names the field.
bool parseVec2(const std::string& s, Vec2& out);
bool parseSize(const std::string& s, Size& out);
bool parseRect(const std::string& s, Rect& out);
// The reverse, with the shortest text that reads back to the same floats.
std::string formatVec2(const Vec2& v);
std::string formatSize(const Size& s);
std::string formatRect(const Rect& r);
// Shortest text that reads back to the same float ("0.5", "12", "-3.25").
std::string formatNumber(double v);

}  // namespace plist
}  // namespace engine
