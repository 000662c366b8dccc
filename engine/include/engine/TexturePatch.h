#pragma once
// A texture patch: rectangles of pixels laid over a texture when it loads.
// A language's art differs from English only in the pictures with words, so
// it ships as a patch of those rectangles ("<texture>.patch" beside the words'
// language) instead of a whole texture: the same sheets, frames and draws in
// every language, at a fraction of the size.
//
// The file: a zlib stream (RFC 1950) of little-endian u32 words "MPAT" magic,
// version 1, the texture's width and height, the number of rectangles, then
// x, y, width, height of each, then the RGBA8888 pixels of each rectangle row
// by row, one rectangle after the other.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TexturePatch {
    struct Piece {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> pixels;  // width * height * 4, RGBA8888
    };
    int textureWidth = 0, textureHeight = 0;
    std::vector<Piece> pieces;

    // The file's bytes; false (logged, naming `what`) for a file that is not
    // a patch, is damaged or names a rectangle outside its texture.
    bool parse(const std::vector<uint8_t>& bytes, const std::string& what);
    // The file's bytes for this patch.
    std::vector<uint8_t> serialize() const;
    // Lays the pieces over RGBA8888 pixels of a texture; false (logged) and
    // nothing changed when the texture is not the size the patch was made for.
    bool apply(std::vector<uint8_t>& rgba, int width, int height, const std::string& what) const;
};

}  // namespace engine
