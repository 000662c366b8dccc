#pragma once
// JSON in and out, the same way everywhere: files and platform texts are read
// iteratively (no nesting can exhaust the stack) within a size the caller
// names, and every text written into JSON is valid UTF-8.
#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace engine {
namespace json {

// Parses `length` bytes of `text` into `doc`. False with a short reason in
// `why` ("is 5000000 bytes, more than the 1048576 allowed", "is not valid JSON
// (Missing a comma ... at byte 17)") when it is larger than `maxBytes` (it is
// then not read at all) or does not parse. With `validateUtf8`, text that is
// not UTF-8 does not parse either.
bool parse(const char* text, size_t length, size_t maxBytes, rapidjson::Document& doc, std::string& why,
           bool validateUtf8 = false);

// `text` as valid UTF-8: every byte that is not part of a well-formed UTF-8
// sequence (a stray byte, a cut or overlong sequence, a surrogate) becomes
// U+FFFD. What any JSON the game prints must hold, whatever a key, a token or
// a label brought in.
std::string validUtf8(const char* text, size_t length);
inline std::string validUtf8(const std::string& text) { return validUtf8(text.data(), text.size()); }

}  // namespace json
}  // namespace engine
