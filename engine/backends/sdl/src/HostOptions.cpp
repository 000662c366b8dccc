/*
 * Turns the command line into a HostOptions value in one pass. Options are matched by name, values
 * go through the strict number parsers below, and the range checks sit in the same expression as
 * the parsing. Width, height and aspect are only gathered during the pass and combined into a
 * frame size after it, so their order on the command line does not matter. The first bad argument
 * ends parsing with a message in error, leaving out partly filled.
 */
#include "engine/sdl/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// The whole string has to be a number: strtod stops at the first character it cannot use, so
// "12px" leaves end at the 'p' and is refused. errno is cleared first because strtod sets it on a
// range error but does not reset it. isfinite turns away "inf" and "nan", which strtod accepts.
bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Goes through double, so "1e3" and "720.0" pass as whole numbers while "7.5" does not. The 1e9
// limit keeps the cast within a 32-bit int.
bool toInt(const std::string& s, int& out) {
    double d;
    if (!toDouble(s, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
    out = static_cast<int>(d);
    return true;
}

// "3:4", "3/4" or a plain width-to-height ratio.
bool toAspect(const std::string& s, double& ratio) {
    const size_t sep = s.find_first_of(":/");
    if (sep == std::string::npos) return toDouble(s, ratio) && ratio > 0;
    double w, h;
    if (!toDouble(s.substr(0, sep), w) || !toDouble(s.substr(sep + 1), h) || w <= 0 || h <= 0) return false;
    ratio = w / h;
    return true;
}

}  // namespace

const char* hostUsage() {
    return "usage: meadow [--width W --height H | --aspect W:H] [--assets DIR]... [--data DIR] [--lang CODE]\n"
           "              [--screenshot FILE.png [--after SECONDS] [--level N | --map]] [--replay FILE]\n";
}

bool parseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
    out = HostOptions();
    int width = 0, height = 0;
    double aspect = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i] ? argv[i] : "";
        if (opt == "--help" || opt == "-h") {
            out.help = true;
            continue;
        }
        if (opt == "--map") {
            out.map = true;
            continue;
        }
        const bool takesValue = opt == "--width" || opt == "--height" || opt == "--aspect" || opt == "--screenshot" ||
                                opt == "--after" || opt == "--level" || opt == "--assets" || opt == "--data" ||
                                opt == "--lang" || opt == "--replay";
        if (!takesValue) {
            error = "unknown option \"" + opt + "\"";
            return false;
        }
        if (i + 1 >= argc || !argv[i + 1]) {
            error = opt + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like: "--data --map" makes "--map" the
        // directory.
        const std::string value = argv[++i];
        bool ok = true;
        if (opt == "--width") {
            ok = toInt(value, width) && width >= HostOptions::kMinSide && width <= HostOptions::kMaxSide;
        } else if (opt == "--height") {
            ok = toInt(value, height) && height >= HostOptions::kMinSide && height <= HostOptions::kMaxSide;
        } else if (opt == "--aspect") {
            ok = toAspect(value, aspect) && aspect >= 0.1 && aspect <= 10;
        } else if (opt == "--lang") {
            out.language = value;
            ok = !value.empty();
        } else if (opt == "--screenshot") {
            out.screenshot = value;
        } else if (opt == "--after") {
            ok = toDouble(value, out.after) && out.after >= 0 && out.after <= HostOptions::kMaxAfter;
        } else if (opt == "--level") {
            ok = toInt(value, out.level) && out.level >= 1;
        } else if (opt == "--data") {
            out.dataDir = value;
        } else if (opt == "--replay") {
            out.replay = value;
        } else {
            out.assetDirs.push_back(value);
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + opt;
            return false;
        }
    }
    // A side still at zero counts as not given. With both sides given the aspect plays no part.
    if (width || height) {
        out.sizeGiven = true;
        // A missing side follows the aspect asked for, else the phone's 9:16.
        const double ratio = aspect > 0 ? aspect : 9.0 / 16.0;
        // 720 wide without an aspect gives 720 / 0.5625 = 1280 high. A derived side has not been
        // through the option's own range check, hence the one that follows.
        if (!width) width = static_cast<int>(std::lround(height * ratio));
        if (!height) height = static_cast<int>(std::lround(width / ratio));
        if (width < HostOptions::kMinSide || height < HostOptions::kMinSide || width > HostOptions::kMaxSide ||
            height > HostOptions::kMaxSide) {
            error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
            return false;
        }
        out.frame = Size(static_cast<float>(width), static_cast<float>(height));
    } else if (aspect > 0) {
        // An aspect alone fixes the shape, not the size: "3:4" gives 720 x 960, and sizeGiven is
        // not set.
        out.frame = Size(720.f, static_cast<float>(std::lround(720.0 / aspect)));
    }
    return true;
}

}  // namespace engine
