// Feeds arbitrary bytes to the image decoder (PNG, PVR v3, CCZ). What decodes
// must survive conversion and re-encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Log.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    static bool quiet = [] {
        setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    Image img;
    if (!img.initWithData(data, size, "fuzz")) {
        check(img.empty());
        return 0;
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
    return 0;
}
