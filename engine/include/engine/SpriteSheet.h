#pragma once
// Sprite-sheet plists as plain data: which texture, and where each named frame
// sits in it. The sprite-frame cache turns this into frames; the asset
// generator writes it.
//
// Reads formats 0 to 3. Coordinates are atlas pixels with the origin at the
// texture's top-left corner, y down, except `offset`, which is y up.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Plist.h"
#include "engine/Types.h"

namespace engine {

struct SpriteFrameInfo {
    std::string name;
    // Top-left corner of the frame in the atlas, and its size as drawn (before
    // the 90° turn when rotated). Note: unlike Rect's usual meaning, origin is
    // the top-left corner here.
    Rect rect;
    // Stored turned 90° clockwise: it covers rect.size.height × rect.size.width
    // pixels of the atlas.
    bool rotated = false;
    // Centre of the trimmed rect minus centre of the original, y up.
    Vec2 offset;
    // Size of the untrimmed original.
    Size originalSize;
    // Where the trimmed pixels sit inside the original (top-left origin, y down).
    Rect sourceColorRect;
    // Other names for the same frame (format 3).
    std::vector<std::string> aliases;

    bool operator==(const SpriteFrameInfo& o) const {
        return name == o.name && rect == o.rect && rotated == o.rotated && offset == o.offset &&
               originalSize == o.originalSize && sourceColorRect == o.sourceColorRect && aliases == o.aliases;
    }
};

struct SpriteSheetInfo {
    int format = 3;
    std::string textureFileName;   // as written in the sheet, "" when it names none
    Size textureSize;              // 0 × 0 when the sheet gives none
    std::string pixelFormat;       // e.g. "RGBA4444"; "" when absent
    bool premultiplyAlpha = false;
    std::vector<SpriteFrameInfo> frames;  // in file order

    // The frame with this name, or nullptr (aliases are not searched).
    const SpriteFrameInfo* find(const std::string& name) const;
};

namespace spritesheet {

// Turns a parsed plist into sheet data. A file whose structure is broken (root
// not a dict, no "frames" dict, metadata not a dict, an unknown format, a
// garbled metadata size) fails with one log line. A single bad frame (missing
// or garbled rect, negative or non-finite size, lying outside the texture size
// when the metadata gives one) is skipped with one log line and the rest load.
// Without metadata the format is guessed from the first frame's keys.
bool fromPlist(const PlistValue& root, SpriteSheetInfo& out, const char* what = "sprite sheet");
bool parse(const char* xml, size_t length, SpriteSheetInfo& out, const char* what = "sprite sheet");
// Through the FileUtils search paths.
bool load(const std::string& name, SpriteSheetInfo& out);

// The plist for `info` in format 3 or 2 (info.format is ignored). False (one
// log line) for any other format. Format 2 has no place for aliases; they are
// left out.
bool toPlist(const SpriteSheetInfo& info, int format, PlistValue& out);
bool write(const SpriteSheetInfo& info, int format, std::string& out);
bool save(const SpriteSheetInfo& info, int format, const std::string& path);

// The trimmed rect's place inside the original, from the frame size, the
// original size and the offset (what formats 0, 1 and 3 leave out).
Rect sourceColorRectFor(const Size& frameSize, const Size& originalSize, const Vec2& offset);

}  // namespace spritesheet
}  // namespace engine
