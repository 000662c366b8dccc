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
    bool whole = false;   // kept untrimmed (a picture the game asks for by its file name)
};

struct PackedSheet {
    engine::SpriteSheetInfo info;
    engine::Image texture;
};

// Packs the frames (kept in the given order in the plist). Never fails for
// frames that fit kMaxDimension; returns false with a log line otherwise.
bool packSheet(const std::string& textureName, const std::vector<DrawnFrame>& frames, PackedSheet& out);

// The plist of one of the sheets packed into `packed` (several sheets may share
// one texture): the named frames, in that order. False (logged) when one is not there.
bool sheetOf(const PackedSheet& packed, const std::vector<std::string>& names, engine::SpriteSheetInfo& out);

}  // namespace assetgen
