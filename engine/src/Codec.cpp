/*
 * Converts bytes to and from base64, and packs and unpacks zlib or gzip data held in memory.
 * Unpacking comes in three forms: the whole stream into a vector up to a limit, just its first
 * bytes, or piece by piece through Inflater, whose read, skip and atEnd advance one shared zlib
 * stream and share one stop reason. The functions that fill a vector empty it when they fail, so a
 * caller is not left with half a result.
 */
#include "engine/Codec.h"

#include <zlib.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace codec {
namespace {

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }

}  // namespace

// Whitespace is skipped and padding may be left out, but once a '=' is seen only more '=' or
// whitespace may follow. Example: "TWE=" gives the values 19, 22 and 4, which is 18 bits; they
// yield the bytes 0x4D and 0x61, and the 2 bits left over are dropped.
bool base64Decode(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding > 0) {
            log("base64: invalid character 0x%02x at offset %zu", c, i);
            out.clear();
            return false;
        }
        // Old bits simply fall off the top of acc. At most 12 of its low bits still matter here:
        // up to 6 carried over and 6 new ones.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // 6 leftover bits can never come from whole bytes.
    if (bits >= 6 || padding > 2) {
        log("base64: truncated input (%d stray bits)", bits);
        out.clear();
        return false;
    }
    return true;
}

std::string base64Encode(const uint8_t* data, size_t length) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    s.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        // Three bytes fill 24 bits, read out as four 6-bit indexes; bytes past the end count as
        // zero and their characters become '='. A lone 0x4D gives the indexes 19 and 16, so
        // "TQ==".
        uint32_t n = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < length) n |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < length) n |= data[i + 2];
        s.push_back(alphabet[(n >> 18) & 63]);
        s.push_back(alphabet[(n >> 12) & 63]);
        s.push_back(i + 1 < length ? alphabet[(n >> 6) & 63] : '=');
        s.push_back(i + 2 < length ? alphabet[n & 63] : '=');
    }
    return s;
}

// Unpacks up to the first end of stream; input after that point is ignored. Output of exactly
// maxOutput bytes is accepted.
bool inflate(const uint8_t* data, size_t length, Wrapper wrapper, size_t maxOutput,
             std::vector<uint8_t>& out, const char* what) {
    out.clear();
    z_stream zs{};
    // zlib takes the wrapper through this number: 15 expects a zlib header, 31 a gzip header, and
    // 47 accepts either.
    int windowBits = wrapper == Wrapper::Zlib ? 15 : wrapper == Wrapper::Gzip ? 15 + 16 : 15 + 32;
    if (inflateInit2(&zs, windowBits) != Z_OK) {
        log("inflate: cannot start zlib for %s", what);
        return false;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(length);
    if (length > 0xFFFFFFFFu) {
        inflateEnd(&zs);
        log("inflate: %s is too large", what);
        return false;
    }
    uint8_t chunk[64 * 1024];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            log("inflate: %s is not a valid %s stream (%s)", what,
                wrapper == Wrapper::Gzip ? "gzip" : "zlib", zs.msg ? zs.msg : "truncated");
            inflateEnd(&zs);
            out.clear();
            return false;
        }
        size_t produced = sizeof chunk - zs.avail_out;
        // Checked before the chunk is appended, so out stays within maxOutput however far a small
        // input expands; the excess is at most one chunk on the stack.
        if (out.size() + produced > maxOutput) {
            log("inflate: %s grows past its limit of %zu bytes", what, maxOutput);
            inflateEnd(&zs);
            out.clear();
            return false;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            log("inflate: %s is truncated", what);
            inflateEnd(&zs);
            out.clear();
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// Succeeds only when all of the first want bytes could be produced. The rest of the stream is not
// read, so damage further on, or a wrong checksum, goes unnoticed.
bool inflatePrefix(const uint8_t* data, size_t length, Wrapper wrapper, size_t want, std::vector<uint8_t>& out,
                   const char* what) {
    out.assign(want, 0);
    z_stream zs{};
    int windowBits = wrapper == Wrapper::Zlib ? 15 : wrapper == Wrapper::Gzip ? 15 + 16 : 15 + 32;
    if (length > 0xFFFFFFFFu || want > 0xFFFFFFFFu || inflateInit2(&zs, windowBits) != Z_OK) {
        log("inflate: cannot start zlib for %s", what);
        out.clear();
        return false;
    }
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(length);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(want);
    int rc = Z_OK;
    while (zs.avail_out > 0 && rc == Z_OK) rc = ::inflate(&zs, Z_NO_FLUSH);  // Z_BUF_ERROR: out of input
    const bool ok = zs.avail_out == 0;
    if (!ok)
        log("inflate: %s ends before its first %zu bytes (%s)", what, want, zs.msg ? zs.msg : "truncated");
    inflateEnd(&zs);
    if (!ok) out.clear();
    return ok;
}

struct Inflater::State {
    z_stream zs{};
};

// The input is not copied: zlib reads from data during later calls, so the caller must keep it
// alive and unchanged while this object is in use. If zlib cannot start, m_state stays null and
// m_stop is already Broken, which makes the other methods return before they touch it.
Inflater::Inflater(const uint8_t* data, size_t length, Wrapper wrapper, const char* what) : m_what(what) {
    m_state = new State();
    const int windowBits = wrapper == Wrapper::Zlib ? 15 : wrapper == Wrapper::Gzip ? 15 + 16 : 15 + 32;
    if (length > 0xFFFFFFFFu || inflateInit2(&m_state->zs, windowBits) != Z_OK) {
        log("inflate: cannot start zlib for %s", what);
        delete m_state;
        m_state = nullptr;
        m_stop = Stop::Broken;
        return;
    }
    m_state->zs.next_in = const_cast<Bytef*>(data);
    m_state->zs.avail_in = static_cast<uInt>(length);
}

Inflater::~Inflater() {
    if (!m_state) return;
    inflateEnd(&m_state->zs);
    delete m_state;
}

// Records why reading stopped; the reason sticks, so later calls fail at once. Only Broken is
// logged, since Ended and More say that the data has another length than the caller expected.
// Needs a live m_state for Broken.
bool Inflater::fail(Stop why) {
    if (why == Stop::Broken) {
        const z_stream& zs = m_state->zs;
        if (zs.msg) {
            log("inflate: %s is not a valid stream (%s)", m_what, zs.msg);
        } else {
            log("inflate: %s is truncated", m_what);
        }
    }
    m_stop = why;
    return false;
}

// Shared by read and skip; skipped bytes must still be unpacked, so they go to scratch. On
// failure, out may already hold the bytes that came before the stop.
bool Inflater::pull(uint8_t* out, size_t n, bool keep) {
    if (m_stop != Stop::None) return false;
    z_stream& zs = m_state->zs;
    uint8_t scratch[16 * 1024];
    while (n > 0) {
        if (m_ended) return fail(Stop::Ended);
        // avail_out is only 32 bits wide, so a large read is done in steps of at most 1 GiB, and a
        // skip in steps of the scratch buffer.
        const size_t want = std::min<size_t>(n, keep ? 0x40000000u : sizeof scratch);
        zs.next_out = keep ? out : scratch;
        zs.avail_out = static_cast<uInt>(want);
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const size_t got = want - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && got > 0)) return fail(Stop::Broken);
        if (rc == Z_STREAM_END) m_ended = true;
        if (got == 0 && rc != Z_STREAM_END && zs.avail_in == 0) return fail(Stop::Broken);  // the input is cut short
        m_produced += got;
        n -= got;
        if (keep) out += got;
    }
    return true;
}

bool Inflater::read(uint8_t* out, size_t n) { return pull(out, n, true); }

bool Inflater::skip(size_t n) { return pull(nullptr, n, false); }

// True only once zlib has reached the end of the stream, checksum included. Reading the last data
// byte is not enough for that, so one more byte is asked for. If a byte does come, it is used up
// and the reader stops with More, so call this only when no further data is wanted.
bool Inflater::atEnd() {
    if (m_stop != Stop::None) return false;
    if (m_ended) return true;
    // The stream may still have its end (its checksum) to give, or more bytes.
    uint8_t probe;
    z_stream& zs = m_state->zs;
    zs.next_out = &probe;
    zs.avail_out = 1;
    const int rc = ::inflate(&zs, Z_NO_FLUSH);
    if (zs.avail_out == 0) return fail(Stop::More);
    if (rc == Z_STREAM_END) {
        m_ended = true;
        return true;
    }
    return fail(Stop::Broken);
}

bool deflateZlib(const uint8_t* data, size_t length, std::vector<uint8_t>& out, int level) {
    // bound goes in as the room available and comes back as the size used, hence the second resize
    // below.
    uLongf bound = compressBound(static_cast<uLong>(length));
    out.resize(bound);
    if (compress2(out.data(), &bound, data, static_cast<uLong>(length), level) != Z_OK) {
        out.clear();
        log("deflate: compression failed");
        return false;
    }
    out.resize(bound);
    return true;
}

}  // namespace codec
}  // namespace engine
