/*
 * Reads JSON within a size limit, giving either a document or a reason worded to follow the name
 * of the input. Separately, it repairs text that may hold malformed UTF-8.
 */
#include "engine/Json.h"

#include <rapidjson/error/en.h>

namespace engine {
namespace json {

bool parse(const char* text, size_t length, size_t maxBytes, rapidjson::Document& doc, std::string& why,
           bool validateUtf8) {
    // A text refused for its size thus leaves a null document, not earlier contents.
    doc.SetNull();
    if (length > maxBytes) {
        why = "is " + std::to_string(length) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        return false;
    }
    if (validateUtf8) {
        // The iterative parser keeps its state off the call stack, so deep nesting cannot overflow
        // it.
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text, length);
    } else {
        doc.Parse<rapidjson::kParseIterativeFlag>(text, length);
    }
    if (!doc.HasParseError()) return true;
    why = std::string("is not valid JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
          std::to_string(doc.GetErrorOffset()) + ")";
    return false;
}

namespace {
// Length of the well-formed UTF-8 sequence at `p` (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0.
size_t sequenceAt(const unsigned char* p, size_t left) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 80 to E0 9F would be overlong, and ED A0 to ED BF would be surrogates.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a cut-off sequence is not read past its end.
    if (left < n || p[1] < lo || p[1] > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return n;
}
}  // namespace

std::string validUtf8(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        const size_t n = sequenceAt(p + i, length - i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte, not the whole broken sequence: E2 82 41 becomes two replacement
            // characters and then "A".
            ++i;
            continue;
        }
        out.append(text + i, n);
        i += n;
    }
    return out;
}

}  // namespace json
}  // namespace engine
