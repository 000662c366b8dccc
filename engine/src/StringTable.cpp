/*
 * Reads tables of "key = text" lines and fills the {slots} in such texts. load passes a file's
 * content to parse, which stores the entries that find looks up. parse adds to what is already
 * there: several tables can be loaded in turn, and after a fault the entries read before it
 * remain. fill and slots work on the strings they are given, not on the table.
 */
#include "engine/StringTable.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// A carriage return is cut only at the end, which lets lines ending in CR LF read like the others.
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// Length of the UTF-8 sequence at s[i], 0 when it is not one.
size_t sequenceAt(const std::string& s, size_t i, char32_t* cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t v = 0;
    if (c < 0x80) {
        n = 1;
        v = c;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the following bytes are read, so a sequence cut off by the end of the string
    // is refused.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        v = (v << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length: C1 81 decodes to 0x41, below the 0x80 that two bytes must
    // reach.
    if (v < kLeast[n] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
    if (cp) *cp = v;
    return n;
}

}  // namespace

bool StringTable::isUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequenceAt(s, i, nullptr);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::vector<char32_t> StringTable::codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = sequenceAt(s, i, &cp);
        if (n == 0) {
            // A bad byte costs one position only, so valid text after it survives: E2 41 gives
            // U+FFFD and then "A".
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

bool StringTable::parse(const std::string& text, const std::string& name) {
    size_t pos = 0, lineNo = 0;
    // Left in place, a byte order mark would become part of the first key or hide a leading '#'.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    auto fault = [&](const char* what) {
        log("texts: %s line %zu: %s; the rest of the table is not read", name.c_str(), lineNo, what);
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so the logged number matches the
        // file.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits the line: "a = b=c" has the key "a" and the text "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fault("no '=' between a key and its text");
        const std::string key = trimmed(line.substr(0, eq));
        // Trimmed before escapes are resolved, so a newline written as \n at either end stays.
        const std::string raw = trimmed(line.substr(eq + 1));
        if (key.empty()) return fault("an empty key");
        if (!isUtf8(raw) || !isUtf8(key)) return fault("not UTF-8");
        std::string value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Going byte by byte is enough, as no byte of a longer UTF-8 sequence equals a
            // backslash.
            if (raw[i] != '\\') {
                value += raw[i];
                continue;
            }
            if (i + 1 >= raw.size()) return fault("a '\\' at the end of the line");
            const char e = raw[++i];
            if (e == 'n')
                value += '\n';
            else if (e == '\\')
                value += '\\';
            else
                return fault("an unknown escape (only \\n and \\\\ are known)");
        }
        // emplace keeps the first text and reports the repeat, also for a key from a table loaded
        // earlier.
        if (!m_entries.emplace(key, value).second) return fault(("the key " + key + " twice").c_str());
    }
    return true;
}

bool StringTable::load(const std::string& file) {
    std::string text;
    if (!FileUtils::instance().getString(file, text)) {
        log("texts: cannot read %s", file.c_str());
        return false;
    }
    return parse(text, file);
}

// Null means the key is missing; an empty text still gives a pointer.
const std::string* StringTable::find(const std::string& key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

// With n = 3, "{n} of {max}" becomes "3 of {max}": unknown slots stay as written. Inserted values
// are not searched again, so braces in them are plain text.
std::string StringTable::fill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string slot = text.substr(open + 1, close - open - 1);
        // The search runs to the end, so the last of several pairs with the same name counts.
        const std::string* value = nullptr;
        for (const auto& v : values)
            if (v.first == slot) value = &v.second;
        out += value ? *value : text.substr(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

std::vector<std::string> StringTable::slots(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while ((i = text.find('{', i)) != std::string::npos) {
        const size_t close = text.find('}', i);
        if (close == std::string::npos) break;
        // Repeats are kept in order: "{a} {b} {a}" gives a, b, a.
        out.push_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return out;
}

}  // namespace engine
