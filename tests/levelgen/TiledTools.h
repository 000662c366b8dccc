#pragma once
// Running Tiled's command-line tools in a test: without a display, and with
// their settings kept in the test's own folder instead of the user's home.
#include <string>

namespace test {

inline std::string tiledEnvironment(const std::string& home) {
    return "QT_QPA_PLATFORM=offscreen HOME=" + home + " XDG_CONFIG_HOME=" + home + " XDG_RUNTIME_DIR=" + home + " ";
}

}  // namespace test
