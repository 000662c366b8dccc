#pragma once
// Turning drawn frames into a sheet: trim the transparent border, pack the
// trimmed rectangles into one texture, write the plist and the .pvr.ccz.
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/SpriteSheet.h"

namespace assetgen {

struct DrawnFrame {
    std::string name;
    engine::Image image;  // RGBA8888, premultiplied
};

struct PackedSheet {
    engine::SpriteSheetInfo info;
    engine::Image texture;
};

// Packs the frames (kept in the given order in the plist). Never fails for
// frames that fit kMaxDimension; returns false with a log line otherwise.
bool packSheet(const std::string& textureName, const std::vector<DrawnFrame>& frames, PackedSheet& out);

}  // namespace assetgen
