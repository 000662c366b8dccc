#pragma once
// Byte codecs shared by the file readers: base64 and zlib/gzip inflation.
// Every function bounds its output so that a hostile file cannot make us
// allocate without limit; on failure they log one line and return false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace codec {

// Decodes standard base64 (RFC 4648 alphabet, '=' padding optional). Whitespace
// is skipped; any other character outside the alphabet fails.
bool base64Decode(const char* text, size_t length, std::vector<uint8_t>& out);
inline bool base64Decode(const std::string& text, std::vector<uint8_t>& out) {
    return base64Decode(text.data(), text.size(), out);
}
std::string base64Encode(const uint8_t* data, size_t length);

enum class Wrapper { Zlib, Gzip, Auto };

// Inflates a zlib (RFC 1950) or gzip (RFC 1952) stream. Fails when the stream is
// broken, truncated, or would grow past maxOutput bytes. `what` names the data
// in the log line.
bool inflate(const uint8_t* data, size_t length, Wrapper wrapper, size_t maxOutput,
             std::vector<uint8_t>& out, const char* what = "data");

// Inflates only the first `want` bytes of a stream (headers of large files).
// Fails when the stream ends or breaks before that many bytes.
bool inflatePrefix(const uint8_t* data, size_t length, Wrapper wrapper, size_t want, std::vector<uint8_t>& out,
                   const char* what = "data");

// Inflates one stream piece by piece straight into the caller's buffers, for a
// reader that knows the sizes it wants (a .pvr.ccz: its header, then the pixels
// into the image's own buffer): no chunks, no copies. A broken stream or one
// whose input is cut short is logged (once); a stream that ends sooner or
// runs longer than the caller wants is the caller's to report (see stop()).
// After any failure every call fails.
class Inflater {
public:
    enum class Stop { None, Ended, More, Broken };

    Inflater(const uint8_t* data, size_t length, Wrapper wrapper, const char* what = "data");
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Exactly n more bytes into out; false when the stream breaks or ends first.
    bool read(uint8_t* out, size_t n);
    // Reads and drops n more bytes.
    bool skip(size_t n);
    // True when the stream is complete here (checksum included) and holds nothing more.
    bool atEnd();
    // Why the last call failed: the stream ended, held more, or is broken.
    Stop stop() const { return m_stop; }
    size_t produced() const { return m_produced; }

private:
    bool pull(uint8_t* out, size_t n, bool keep);
    bool fail(Stop why);
    struct State;
    State* m_state = nullptr;
    const char* m_what;
    Stop m_stop = Stop::None;
    bool m_ended = false;
    size_t m_produced = 0;
};

// zlib-wrapped deflate at the given level (tools write .pvr.ccz and TMX with it).
bool deflateZlib(const uint8_t* data, size_t length, std::vector<uint8_t>& out, int level = 9);

}  // namespace codec
}  // namespace engine
