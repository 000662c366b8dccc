#pragma once
// Files through SDL's file abstraction. SDL_RWFromFile reads plain files on the
// desktop and, on Android, the assets packed inside the app for relative paths
// (the search path "" is the assets' root). Installed into FileUtils by the
// start-up path, so every read of the engine and the game goes through it.
#include "engine/FileUtils.h"

namespace engine {

class SdlFileSource : public FileSource {
public:
    bool isFile(const std::string& path) const override;
    long long size(const std::string& path) const override;
    bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) const override;
};

}  // namespace engine
