/*
 * Converts XML property lists to a PlistValue tree and back, and reads and writes points, sizes
 * and rectangles as brace strings such as {1,2}. On the way in, load checks the file's size and
 * fetches its bytes, parse has pugixml build a node tree, and Reader walks that tree to build the
 * values. On the way out, write rebuilds a node tree through writeValue and tidies the serialized
 * text, which save puts in a file. Both directions count depth from 1 at the top value, so one
 * Limits means the same to each. A failed parse leaves the caller with a null value, never a
 * partial tree.
 */
#include "engine/Plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "CNumber.h"
#include "engine/Codec.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Compares characters directly rather than asking the C locale, so the bytes of a multi-byte UTF-8
// character never count as blank.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters and must not outlive them. Blank input gives
// an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Folds only A to Z: "TRUE" matches "true", but accented letters have to agree byte for byte.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whole-string number parses, the same in every locale: integers through
// from_chars, reals in the C spelling.
template <class T>
bool parseWhole(std::string_view s, T& out) {
    // from_chars accepts a leading minus but not a plus, so one plus is dropped by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping before the end is a failure: "0x1F" yields 0, stops at the x and is refused. So is
    // a number outside T's range. Since out is assigned only after this test, a failed parse
    // leaves it alone.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}
template <>
bool parseWhole(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return parseCDouble(s.data(), s.data() + s.size(), out);
}
template <>
bool parseWhole(std::string_view s, float& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return parseCFloat(s.data(), s.data() + s.size(), out);
}

bool parseReal(std::string_view s, double& out) {
    // Some writers spell the infinities out in full with a sign.
    if (equalsNoCase(s, "+infinity") || equalsNoCase(s, "infinity")) {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    return parseWhole(s, out);
}

bool isBase64Symbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Mirrors what codec::base64Decode refuses, so that a bad <data> gets our one
// line (with the plist's name) rather than the codec's.
const char* base64Problem(std::string_view s) {
    size_t symbols = 0, padding = 0;
    for (char c : s) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (!isBase64Symbol(c)) return "a character outside the base64 alphabet";
        // Padding may only close the text, so a symbol after the first '=' means two runs were
        // joined or the text is damaged.
        if (padding > 0) return "base64 text after '=' padding";
        ++symbols;
    }
    // A symbol carries 6 bits, so a last group of 2 or 3 still yields 1 or 2 bytes, but a single
    // one cannot fill a byte. Missing padding is let through here: "QUI" has 3 symbols and no '='
    // and passes, while 5 symbols fail.
    if (symbols % 4 == 1 || padding > 2) return "truncated base64";
    return nullptr;
}

const char* kDoctype =
    "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// Serves one document: the element count runs on through the whole walk and is not reset. Methods
// return false at the first problem and callers pass that straight up, so the stored message
// describes the first error met. The limits are held by reference and must outlive the Reader.
class Reader {
public:
    Reader(const plist::Limits& limits) : m_limits(limits) {}

    bool document(const pugi::xml_document& doc, PlistValue& out) {
        pugi::xml_node root;
        for (pugi::xml_node child : doc.children()) {
            if (!skippable(child, "outside the root element")) return false;
            if (child.type() != pugi::node_element) continue;
            // pugixml does not insist on a single root element, so that XML rule is enforced here.
            if (root) return fail(child.offset_debug(), "more than one root element");
            root = child;
        }
        if (!root) return fail(0, "no root element");
        if (std::strcmp(root.name(), "plist") != 0)
            return fail(root.offset_debug(), "root element is <%.40s>, not <plist>", root.name());
        pugi::xml_node only;
        for (pugi::xml_node child : root.children()) {
            if (!skippable(child, "inside <plist>")) return false;
            if (child.type() != pugi::node_element) continue;
            if (only) return fail(child.offset_debug(), "<plist> holds more than one value");
            only = child;
        }
        if (!only) return fail(root.offset_debug(), "<plist> holds no value");
        // The top value sits at depth 1; <plist> itself counts neither as a level nor as an
        // element.
        return value(only, 1, out);
    }

    const std::string& error() const { return m_error; }

private:
    // Returning false lets a caller report and leave in one statement. The format attribute says 3
    // and 4 because the implicit this is argument 1. vsnprintf cuts a message longer than the
    // buffer, and callers cap quoted document text with widths such as %.40s.
    bool fail(ptrdiff_t offset, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char buf[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        char where[48];
        std::snprintf(where, sizeof where, " (at byte %lld)", static_cast<long long>(offset));
        m_error = std::string(buf) + where;
        return false;
    }

    // Text nodes between elements must be blank.
    bool skippable(pugi::xml_node node, const char* where) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            if (!trim(node.value()).empty()) return fail(node.offset_debug(), "stray text %s", where);
        }
        // Elements pass too, as do nodes that are neither text nor elements; callers sort them out
        // by type afterwards.
        return true;
    }

    // The text of a leaf element; nested elements are an error.
    bool leafText(pugi::xml_node node, std::string& out) {
        // Clearing first lets dict reuse one string for key after key.
        out.clear();
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                // Text can arrive in several nodes, so the pieces are joined: a<![CDATA[b]]>c
                // gives "abc".
                out += child.value();
            } else if (child.type() == pugi::node_element) {
                return fail(child.offset_debug(), "unexpected <%.40s> inside <%s>", child.name(), node.name());
            }
        }
        return true;
    }

    // Dispatches on the element name. Containers recurse through dict and array, which call back
    // here with depth + 1; the other names are leaves whose text is collected first and then
    // converted.
    bool value(pugi::xml_node node, size_t depth, PlistValue& out) {
        // Counts containers and leaves here, while dict adds its keys.
        // <dict><key>a</key><true/></dict> therefore costs 3.
        if (++m_elements > m_limits.maxElements)
            return fail(node.offset_debug(), "more than %zu elements", m_limits.maxElements);
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0) {
            // Only containers are checked, which bounds the recursion. With maxDepth 2, a dict
            // inside a dict is accepted along with its leaves at depth 3, but a third nested
            // container is refused.
            if (depth > m_limits.maxDepth)
                return fail(node.offset_debug(), "nested deeper than %zu levels", m_limits.maxDepth);
            // The name is already known to be "dict" or "array", so its first letter is enough.
            return name[0] == 'd' ? dict(node, depth, out) : array(node, depth, out);
        }
        std::string text;
        if (!leafText(node, text)) return false;
        if (std::strcmp(name, "string") == 0) {
            // Kept untrimmed, since blanks in a string are part of its value.
            out = PlistValue::string(std::move(text));
        } else if (std::strcmp(name, "integer") == 0) {
            std::string_view t = trim(text);
            int64_t v = 0;
            // An empty or blank <integer> reads as 0 instead of failing; <real> below follows the
            // same rule. Anything else must be a number from end to end.
            if (!t.empty() && !parseWhole(t, v))
                return fail(node.offset_debug(), "bad integer \"%.40s\"", text.c_str());
            out = PlistValue::integer(v);
        } else if (std::strcmp(name, "real") == 0) {
            std::string_view t = trim(text);
            double v = 0;
            if (!t.empty() && !parseReal(t, v)) return fail(node.offset_debug(), "bad real \"%.40s\"", text.c_str());
            out = PlistValue::real(v);
        } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            // Blank text is tolerated, so <true> split over two lines still reads as true.
            if (!trim(text).empty()) return fail(node.offset_debug(), "<%s> holds text", name);
            out = PlistValue::boolean(name[0] == 't');
        } else if (std::strcmp(name, "data") == 0) {
            if (const char* problem = base64Problem(text)) return fail(node.offset_debug(), "bad <data>: %s", problem);
            std::vector<uint8_t> bytes;
            // Second line of defence: if the decoder refuses something base64Problem accepted, the
            // document still fails, with a less specific message.
            if (!codec::base64Decode(text, bytes)) return fail(node.offset_debug(), "bad <data>");
            out = PlistValue::data(std::move(bytes));
        } else if (std::strcmp(name, "date") == 0) {
            // The date stays text: it is trimmed but not checked or converted.
            out = PlistValue::date(std::string(trim(text)));
        } else if (std::strcmp(name, "key") == 0) {
            // dict consumes its own keys, so a <key> that gets this far stands directly in <plist>
            // or in an <array>.
            return fail(node.offset_debug(), "<key> outside a <dict>");
        } else {
            return fail(node.offset_debug(), "unknown element <%.40s>", name);
        }
        return true;
    }

    // Children must alternate between <key> and value. haveKey records which one is due, and
    // keyOffset remembers where the pending key began, so that a missing value is reported at its
    // key and not at whatever follows.
    bool dict(pugi::xml_node node, size_t depth, PlistValue& out) {
        PlistValue::Dict entries;
        std::unordered_set<std::string> seen;
        std::string key;
        bool haveKey = false;
        ptrdiff_t keyOffset = 0;
        for (pugi::xml_node child : node.children()) {
            if (!skippable(child, "inside <dict>")) return false;
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") == 0) {
                if (haveKey) return fail(keyOffset, "key \"%.60s\" has no value", key.c_str());
                if (++m_elements > m_limits.maxElements)
                    return fail(child.offset_debug(), "more than %zu elements", m_limits.maxElements);
                if (!leafText(child, key)) return false;
                // Repeats are refused here because PlistValue::dict would silently merge them.
                if (!seen.insert(key).second) return fail(child.offset_debug(), "duplicate key \"%.60s\"", key.c_str());
                haveKey = true;
                keyOffset = child.offset_debug();
                continue;
            }
            if (!haveKey) return fail(child.offset_debug(), "<%.40s> in a <dict> has no key", child.name());
            PlistValue v;
            if (!value(child, depth + 1, v)) return false;
            // The key is copied, not moved, because the same string receives the next key.
            entries.push_back(PlistEntry{key, std::move(v)});
            haveKey = false;
        }
        // The loop ended while a key was still waiting for its value.
        if (haveKey) return fail(keyOffset, "key \"%.60s\" has no value", key.c_str());
        out = PlistValue::dict(std::move(entries));
        return true;
    }

    // Fills out in place, so a failure part way leaves the items read so far. That stays hidden
    // from users of parse, which reads into a local value.
    bool array(pugi::xml_node node, size_t depth, PlistValue& out) {
        out = PlistValue::array();
        for (pugi::xml_node child : node.children()) {
            if (!skippable(child, "inside <array>")) return false;
            if (child.type() != pugi::node_element) continue;
            PlistValue v;
            if (!value(child, depth + 1, v)) return false;
            out.push(std::move(v));
        }
        return true;
    }

    const plist::Limits& m_limits;
    size_t m_elements = 0;
    std::string m_error;
};

// Appends v under parent and recurses for containers. On failure the nodes already added stay in
// the document, so the caller has to discard it, as write does.
bool writeValue(pugi::xml_node parent, const PlistValue& v, size_t depth, const plist::Limits& limits) {
    using Type = PlistValue::Type;
    switch (v.type()) {
        case Type::Null:
            // A property list has no element for null, so a single null anywhere in the tree fails
            // the whole write.
            log("plist: cannot write a null value");
            return false;
        case Type::Dict:
        case Type::Array: {
            if (depth > limits.maxDepth) {
                log("plist: cannot write a tree nested deeper than %zu levels", limits.maxDepth);
                return false;
            }
            pugi::xml_node node = parent.append_child(v.isDict() ? "dict" : "array");
            if (v.isDict()) {
                for (const PlistEntry& e : v.entries()) {
                    // The key goes in just before its value; that order alone pairs them when the
                    // text is read back.
                    node.append_child("key").text().set(e.key.c_str());
                    if (!writeValue(node, e.value, depth + 1, limits)) return false;
                }
            } else {
                for (const PlistValue& item : v.items()) {
                    if (!writeValue(node, item, depth + 1, limits)) return false;
                }
            }
            return true;
        }
        case Type::String: parent.append_child("string").text().set(v.text().c_str()); return true;
        case Type::Date: parent.append_child("date").text().set(v.text().c_str()); return true;
        case Type::Integer:
            parent.append_child("integer").text().set(std::to_string(v.toInt()).c_str());
            return true;
        // formatNumber gives the shortest text that reads back as the same double, so a finite
        // real survives a round trip.
        case Type::Real: parent.append_child("real").text().set(plist::formatNumber(v.toDouble()).c_str()); return true;
        case Type::Boolean: parent.append_child(v.toBool() ? "true" : "false"); return true;
        case Type::Data: {
            std::string text = codec::base64Encode(v.bytes().data(), v.bytes().size());
            parent.append_child("data").text().set(text.c_str());
            return true;
        }
    }
    return false;
}

// ---- brace strings ----------------------------------------------------------------

class BraceCursor {
public:
    // Scans left to right without backing up: each step skips blanks, then consumes what it
    // matched. After a failure the position may already have moved, so the cursor is not meant for
    // a second try. It views the string, which must outlive it.
    explicit BraceCursor(std::string_view s) : m_s(s) {}
    void skipSpace() {
        while (m_pos < m_s.size() && isSpace(m_s[m_pos])) ++m_pos;
    }
    bool expect(char c) {
        skipSpace();
        if (m_pos >= m_s.size() || m_s[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    bool number(float& out) {
        skipSpace();
        size_t start = m_pos;
        // Takes everything up to a blank, comma or brace as one token, then parses it whole. In
        // "{1.5x,2}" the token is "1.5x", which is refused instead of being read as 1.5.
        while (m_pos < m_s.size() && !isSpace(m_s[m_pos]) && m_s[m_pos] != ',' && m_s[m_pos] != '}' &&
               m_s[m_pos] != '{')
            ++m_pos;
        float v = 0;
        // An empty token fails too, so "{,2}" is no pair. Infinities and NaN are turned away as
        // they make no usable coordinate.
        if (!parseWhole(m_s.substr(start, m_pos - start), v) || !std::isfinite(v)) return false;
        out = v;
        return true;
    }
    // The && chain fixes the order of the steps and stops at the first that fails; a may then be
    // set while b is not.
    bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
    bool atEnd() {
        skipSpace();
        return m_pos == m_s.size();
    }

private:
    std::string_view m_s;
    size_t m_pos = 0;
};

// to_chars without a precision writes the shortest text that restores the same float, in any
// locale: 0.1f gives "0.1". Such text is far shorter than 32 characters, so the error code needs
// no check.
std::string formatFloat(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// ---- PlistValue ---------------------------------------------------------------------

PlistValue PlistValue::dict() {
    PlistValue v;
    v.m_type = Type::Dict;
    return v;
}
// Keeps keys unique: a repeated key takes the last value but the first position, so a=1, b=2, a=3
// becomes a=3, b=2. The map goes from key to position in m_dict, which spares a scan for each
// entry.
PlistValue PlistValue::dict(Dict entries) {
    PlistValue v;
    v.m_type = Type::Dict;
    std::unordered_map<std::string, size_t> index;
    index.reserve(entries.size());
    for (PlistEntry& e : entries) {
        // emplace copies the key before the entry is moved from below.
        auto [it, fresh] = index.emplace(e.key, v.m_dict.size());
        if (fresh) {
            v.m_dict.push_back(std::move(e));
        } else {
            v.m_dict[it->second].value = std::move(e.value);
        }
    }
    return v;
}
PlistValue PlistValue::array() {
    PlistValue v;
    v.m_type = Type::Array;
    return v;
}
PlistValue PlistValue::string(std::string s) {
    PlistValue v;
    v.m_type = Type::String;
    v.m_text = std::move(s);
    return v;
}
PlistValue PlistValue::integer(int64_t i) {
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_int = i;
    return v;
}
PlistValue PlistValue::real(double d) {
    PlistValue v;
    v.m_type = Type::Real;
    v.m_real = d;
    return v;
}
PlistValue PlistValue::realFromFloat(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    // Plain widening would turn 0.1f into 0.10000000149011612. Going through the shortest float
    // text, "0.1", gives the double 0.1, so the written file shows the short number. The widened
    // value is just the starting point.
    double d = double(f);
    parseCDouble(buf, r.ptr, d);
    return real(d);
}
PlistValue PlistValue::boolean(bool b) {
    PlistValue v;
    v.m_type = Type::Boolean;
    v.m_bool = b;
    return v;
}
PlistValue PlistValue::data(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.m_type = Type::Data;
    v.m_bytes = std::move(bytes);
    return v;
}
PlistValue PlistValue::date(std::string iso8601) {
    PlistValue v;
    v.m_type = Type::Date;
    v.m_text = std::move(iso8601);
    return v;
}

// Strings are trimmed and must be a number as a whole, so "12px" gives the fallback. Null, dates,
// data and containers do as well.
double PlistValue::toDouble(double fallback) const {
    switch (m_type) {
        case Type::Integer: return double(m_int);
        case Type::Real: return m_real;
        case Type::Boolean: return m_bool ? 1.0 : 0.0;
        case Type::String: {
            double v = 0;
            return parseReal(trim(m_text), v) ? v : fallback;
        }
        default: return fallback;
    }
}

int64_t PlistValue::toInt(int64_t fallback) const {
    if (m_type == Type::Integer) return m_int;
    if (m_type == Type::String) {
        // Integer text is tried first because a double cannot hold every 64-bit integer:
        // "9007199254740993" would come back as ...992.
        int64_t i = 0;
        if (parseWhole(trim(m_text), i)) return i;
    }
    // NaN stands for "no number", so it leads to the fallback, as does a real that is itself NaN.
    // Text such as "12.7" arrives here and is cut toward zero to 12; "1e30" saturates.
    double d = toDouble(std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(d)) return fallback;
    // 2^63 as a double; anything at or past it saturates.
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    // These two tests must come before the cast, since converting an out-of-range double to
    // int64_t is undefined.
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

bool PlistValue::toBool(bool fallback) const {
    switch (m_type) {
        case Type::Boolean: return m_bool;
        case Type::Integer: return m_int != 0;
        case Type::Real: return m_real != 0.0;
        case Type::String: {
            std::string_view t = trim(m_text);
            if (equalsNoCase(t, "true") || equalsNoCase(t, "yes")) return true;
            if (equalsNoCase(t, "false") || equalsNoCase(t, "no")) return false;
            double d = 0;
            // Numeric text counts as well: "0" and "0.0" are false, "2" is true, and other words
            // give the fallback.
            return parseReal(t, d) ? d != 0.0 : fallback;
        }
        default: return fallback;
    }
}

const std::string& PlistValue::text() const {
    // The function returns a reference, so the empty string has to outlive the call. items and
    // entries use the same device for a value of another type.
    static const std::string empty;
    return m_type == Type::String || m_type == Type::Date ? m_text : empty;
}

const PlistValue::Array& PlistValue::items() const {
    static const Array empty;
    return m_type == Type::Array ? m_array : empty;
}

PlistValue::Array& PlistValue::items() {
    // A null value becomes an array on first mutable access, so a fresh PlistValue can be filled
    // directly. set and push adopt their container type in the same way.
    if (m_type == Type::Null) m_type = Type::Array;
    return m_array;
}

const PlistValue::Dict& PlistValue::entries() const {
    static const Dict empty;
    return m_type == Type::Dict ? m_dict : empty;
}

size_t PlistValue::size() const {
    if (m_type == Type::Dict) return m_dict.size();
    if (m_type == Type::Array) return m_array.size();
    return 0;
}

// Linear search in entry order. The pointer leads into this value, so do not keep it across
// changes to the dictionary.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (m_type != Type::Dict) return nullptr;
    for (const PlistEntry& e : m_dict) {
        if (e.key == key) return &e.value;
    }
    return nullptr;
}

const PlistValue* PlistValue::findCaseInsensitive(const std::string& key) const {
    // An exact match wins over an earlier one that differs in case. With keys "Name" and "NAME",
    // asking for "NAME" finds the second, while "name" finds the first.
    if (const PlistValue* exact = find(key)) return exact;
    if (m_type != Type::Dict) return nullptr;
    for (const PlistEntry& e : m_dict) {
        if (equalsNoCase(e.key, key)) return &e.value;
    }
    return nullptr;
}

// Replaces the value in place, keeping the entry's position, or appends a new entry at the end.
// Use the returned reference before the next insertion, which can move the entries.
PlistValue& PlistValue::set(const std::string& key, PlistValue value) {
    if (m_type == Type::Null) m_type = Type::Dict;
    for (PlistEntry& e : m_dict) {
        if (e.key == key) {
            e.value = std::move(value);
            return e.value;
        }
    }
    m_dict.push_back(PlistEntry{key, std::move(value)});
    return m_dict.back().value;
}

PlistValue& PlistValue::push(PlistValue value) {
    if (m_type == Type::Null) m_type = Type::Array;
    m_array.push_back(std::move(value));
    return m_array.back();
}

bool PlistValue::operator==(const PlistValue& o) const {
    // Types must agree first, so integer 1 and real 1.0 are different values.
    if (m_type != o.m_type) return false;
    switch (m_type) {
        case Type::Null: return true;
        case Type::Dict: return m_dict == o.m_dict;
        case Type::Array: return m_array == o.m_array;
        case Type::String:
        case Type::Date: return m_text == o.m_text;
        case Type::Integer: return m_int == o.m_int;
        // NaN compares unequal to itself, so two NaNs are matched explicitly; otherwise a tree
        // holding one would not equal its own copy.
        case Type::Real: return m_real == o.m_real || (std::isnan(m_real) && std::isnan(o.m_real));
        case Type::Boolean: return m_bool == o.m_bool;
        case Type::Data: return m_bytes == o.m_bytes;
    }
    return false;
}

// ---- reading and writing --------------------------------------------------------------

namespace plist {

bool parse(const char* xml, size_t length, PlistValue& out, const char* what, const Limits& limits) {
    out = PlistValue();
    if (!what) what = "plist";
    // A null pointer is treated as empty input, which pugixml rejects for having no document
    // element.
    if (!xml) length = 0;
    if (length > limits.maxBytes) {
        log("plist: %s is %zu bytes, more than the %zu allowed", what, length, limits.maxBytes);
        return false;
    }
    pugi::xml_document doc;
    // parse_ws_pcdata_single keeps blank text when it is an element's only child. Without it
    // <string> </string> would lose its space and read as an empty string.
    pugi::xml_parse_result result =
        doc.load_buffer(xml, length, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!result) {
        log("plist: %s is not well-formed XML: %s (at byte %lld)", what, result.description(),
            static_cast<long long>(result.offset));
        return false;
    }
    Reader reader(limits);
    // Read into a local so that out stays null unless the whole document is accepted.
    PlistValue root;
    if (!reader.document(doc, root)) {
        log("plist: %s: %s", what, reader.error().c_str());
        return false;
    }
    out = std::move(root);
    return true;
}

bool load(const std::string& name, PlistValue& out, const Limits& limits) {
    out = PlistValue();
    // Refuse before reading a huge file into memory.
    const long long size = FileUtils::instance().fileSize(name);
    // A negative size skips this check and leaves it to getData to succeed or fail. parse tests
    // the limit again on the bytes actually read.
    if (size >= 0 && static_cast<unsigned long long>(size) > limits.maxBytes) {
        log("plist: %s is %lld bytes, more than the %zu allowed", name.c_str(), size, limits.maxBytes);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::instance().getData(name, bytes)) return false;  // FileUtils said why
    return parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out, name.c_str(), limits);
}

bool write(const PlistValue& root, std::string& out, const Limits& limits) {
    out.clear();
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    // XML fixes this order: declaration, then doctype, then the root element.
    doc.append_child(pugi::node_doctype).set_value(kDoctype);
    pugi::xml_node top = doc.append_child("plist");
    top.append_attribute("version") = "1.0";
    // Returning before anything is serialized leaves out empty on failure.
    if (!writeValue(top, root, 1, limits)) return false;

    struct StringWriter : pugi::xml_writer {
        std::string* s;
        // pugixml delivers the text in several chunks, so each is appended.
        void write(const void* data, size_t size) override { s->append(static_cast<const char*>(data), size); }
    } writer;
    writer.s = &out;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    // pugixml leaves carriage returns raw, and every XML reader turns those into
    // '\n'; a reference keeps them. Raw ones can only be text: the layout uses '\n'.
    // And "<true />" -> "<true/>", the spelling other plist tools write (text
    // cannot hold " />" since '>' is escaped there).
    std::string fixed;
    fixed.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') {
            fixed += "&#13;";
        } else if (out[i] == ' ' && out.compare(i, 3, " />") == 0) {
            // Drops only the blank; the "/>" after it is copied by the next two rounds.
            continue;
        } else {
            fixed += out[i];
        }
    }
    out.swap(fixed);
    return true;
}

bool save(const PlistValue& root, const std::string& path) {
    std::string text;
    // The text is complete before the file is opened, so a tree that cannot be written does not
    // truncate an existing file.
    if (!write(root, text)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log("plist: cannot create \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that the file is closed even after a short fwrite.
    // Its result counts because buffered bytes may reach the disk only now.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) log("plist: short write on \"%s\"", path.c_str());
    return ok;
}

bool parseVec2(const std::string& s, Vec2& out) {
    BraceCursor c(s);
    float x = 0, y = 0;
    // atEnd refuses trailing text, so "{1,2}3" fails; blanks around the parts are fine. out is
    // untouched on failure.
    if (!c.pair(x, y) || !c.atEnd()) return false;
    out = {x, y};
    return true;
}

bool parseSize(const std::string& s, Size& out) {
    Vec2 v;
    if (!parseVec2(s, v)) return false;
    out = {v.x, v.y};
    return true;
}

// Expects two pairs in an outer brace, origin then size: "{{1,2},{3,4}}" gives x 1, y 2, width 3,
// height 4.
bool parseRect(const std::string& s, Rect& out) {
    BraceCursor c(s);
    float x = 0, y = 0, w = 0, h = 0;
    if (!c.expect('{') || !c.pair(x, y) || !c.expect(',') || !c.pair(w, h) || !c.expect('}') || !c.atEnd())
        return false;
    out = {x, y, w, h};
    return true;
}

std::string formatVec2(const Vec2& v) { return "{" + formatFloat(v.x) + "," + formatFloat(v.y) + "}"; }
std::string formatSize(const Size& s) { return "{" + formatFloat(s.width) + "," + formatFloat(s.height) + "}"; }
// Builds the nested form parseRect reads, such as "{{1,2},{3,4.5}}".
std::string formatRect(const Rect& r) { return "{" + formatVec2(r.origin) + "," + formatSize(r.size) + "}"; }

// The shortest form carries no forced decimal point, so 1.0 becomes "1"; the <real> element around
// it preserves the type.
std::string formatNumber(double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace plist
}  // namespace engine
