// Feeds arbitrary bytes to the image decoder (PNG, PVR v3, CCZ). What decodes
// must survive conversion and re-encoding.
//
// Random bytes rarely get past checksums, so each input is also tried in a
// repaired form: a PNG with every chunk CRC recomputed, and a CCZ whose payload
// is taken as the raw PVR and deflated properly. That way the mutations reach
// the header checks and pixel expansion behind the checksums.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Codec.h"
#include "engine/Image.h"
#include "engine/Log.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::vector<uint8_t> withFixedPngCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> b(data, data + size);
    size_t at = 8;
    while (at + 12 <= b.size()) {
        uint32_t len = be32(&b[at]);
        if (len > b.size() - at - 12) break;
        uint32_t crc = uint32_t(crc32(0, &b[at + 4], len + 4));
        for (int i = 0; i < 4; ++i) b[at + 8 + len + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + size_t(len);
    }
    return b;
}

std::vector<uint8_t> withDeflatedCczPayload(const uint8_t* data, size_t size) {
    std::vector<uint8_t> packed;
    if (!engine::codec::deflateZlib(data + 16, size - 16, packed, 1)) return {};
    std::vector<uint8_t> b(data, data + 16);
    // Keep the header's own length claim on odd inputs, so lies stay reachable.
    if ((data[15] & 1) == 0) {
        uint32_t len = uint32_t(size - 16);
        for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(len >> (24 - 8 * i));
    }
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
}

void decodeAndCheck(const uint8_t* data, size_t size) {
    using namespace engine;
    Image img;
    if (!img.initWithData(data, size, "fuzz")) {
        check(img.empty());
        return;
    }
    check(img.width() > 0 && img.height() > 0);
    check(img.width() <= Image::kMaxDimension && img.height() <= Image::kMaxDimension);
    check(img.data().size() == img.rowBytes() * size_t(img.height()));
    (void)img.pixelAt(img.width() - 1, img.height() - 1);

    std::vector<uint8_t> pvr;
    check(img.encodePvr(pvr));
    Image back;
    check(back.initWithData(pvr.data(), pvr.size(), "fuzz pvr"));
    check(back.data() == img.data() && back.pixelFormat() == img.pixelFormat());

    // Only small pictures: deflating big ones would slow the run without finding more.
    if (size_t(img.width()) * img.height() <= 4096) {
        Image other = img.convertedTo(img.pixelFormat() == PixelFormat::RGBA8888 ? PixelFormat::RGBA4444
                                                                                 : PixelFormat::RGBA8888);
        other.premultiplyAlpha();
        std::vector<uint8_t> ccz, png;
        check(other.encodePvrCcz(ccz));
        check(back.initWithData(ccz.data(), ccz.size(), "fuzz ccz"));
        check(back.data() == other.data());
        check(img.encodePng(png));
        check(back.initWithData(png.data(), png.size(), "fuzz png"));
        check(back.width() == img.width() && back.height() == img.height());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    static bool quiet = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    decodeAndCheck(data, size);
    switch (sniffImageKind(data, size)) {
        case ImageFileKind::Png: {
            std::vector<uint8_t> fixed = withFixedPngCrcs(data, size);
            decodeAndCheck(fixed.data(), fixed.size());
            break;
        }
        case ImageFileKind::PvrCcz:
            if (size >= 16) {
                std::vector<uint8_t> fixed = withDeflatedCczPayload(data, size);
                if (!fixed.empty()) decodeAndCheck(fixed.data(), fixed.size());
            }
            break;
        default: break;
    }
    return 0;
}
