#pragma once
// What a measurement of a level was taken on: its map file's text, less the
// hard mark (which the measurement itself decides), and its record in the goals
// file. tools/autoplay stamps this print on every level it measures; levelgen
// compares it with the level it writes, so a measurement of a level that has
// changed since is never shown as the level's own.
#include <cstdint>
#include <cstdio>
#include <string>

namespace levelprint {

// The map property that marks a level hard, exactly as levelgen writes it
// (right after the <map> line).
constexpr const char* kHardMark =
    " <properties>\n  <property name=\"hard\" type=\"bool\" value=\"true\"/>\n </properties>\n";

inline std::string withoutHardMark(std::string tmx) {
    const size_t at = tmx.find(kHardMark);
    if (at != std::string::npos) tmx.erase(at, std::char_traits<char>::length(kHardMark));
    return tmx;
}

// `record`: moves, the five goals and the season (elements 1 to 7 of the level's array).
inline std::string print(const std::string& tmx, const int (&record)[7]) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
    auto eat = [&h](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    };
    eat(withoutHardMark(tmx));
    for (int v : record) eat("," + std::to_string(v));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace levelprint
