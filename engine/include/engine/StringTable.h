#pragma once
// A table of the texts a player reads, one file per language:
//
//   # comment
//   key = text
//   title.tagline = Swap, match and bloom!
//
// One entry per line; the key runs to the first '=', both sides are trimmed.
// In a text "\n" is a line break and "\\" a backslash; {name} is a slot that
// the caller fills (see fill()). Blank lines and lines starting with '#' are
// skipped. Files are UTF-8 (a byte-order mark is skipped).
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class StringTable {
public:
    // Reads a table from its text; false (and one log line naming `name`, the
    // line and what is wrong) on a line without '=', an empty key, a key given
    // twice, a text that is not UTF-8 or an unknown escape. The entries read
    // before the fault are kept, so a damaged table still says what it can.
    bool parse(const std::string& text, const std::string& name);
    // Reads the file through FileUtils' search paths; false (logged) when it
    // cannot be read or parsed.
    bool load(const std::string& file);

    // The text of `key`, or null when the table has none.
    const std::string* find(const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }
    const std::map<std::string, std::string>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // `text` with each {name} replaced by its value; a slot without a value
    // stays as it is written, so a mistake shows instead of vanishing.
    static std::string fill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);
    // The slot names in `text`, in order ("{a} or {b}" gives a, b).
    static std::vector<std::string> slots(const std::string& text);
    // Whether `s` is well-formed UTF-8.
    static bool isUtf8(const std::string& s);
    // The code points of a UTF-8 text (an invalid byte gives U+FFFD).
    static std::vector<char32_t> codePoints(const std::string& s);

private:
    std::map<std::string, std::string> m_entries;
};

}  // namespace engine
