/*
 * Packs drawn frames into one texture and describes where each went. packSheet trims the frames,
 * has shelfPack lay the rectangles out at several widths, copies the pixels of the smallest layout
 * and fills in the sheet info. The trims, the placements and the frames are tied together by
 * index, so the packing order never shows in the result. sheetOf runs afterwards on that result
 * and picks named frames from it, which lets several plists describe one texture.
 */
#include "Pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/Log.h"

namespace assetgen {

namespace {

struct Trim {
    int x = 0, y = 0, w = 1, h = 1;
};

Trim trimOf(const engine::Image& img) {
    const int w = img.width(), h = img.height();
    const uint8_t* px = img.data().data();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            // Any alpha above zero counts as ink, so faint soft edges survive the trim.
            if (row[x * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    Trim t;
    if (x1 < 0) return t;  // blank: keep one transparent pixel
    t.x = x0;
    t.y = y0;
    // Both bounds are inclusive, hence the + 1: ink in columns 3 to 7 is 5 wide.
    t.w = x1 - x0 + 1;
    t.h = y1 - y0 + 1;
    return t;
}

struct Placed {
    int index;
    int x, y;
};

// Shelf packing, tallest first, into a texture `width` wide; returns the height used.
int shelfPack(const std::vector<Trim>& trims, int width, int pad, std::vector<Placed>& out) {
    std::vector<int> order(trims.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal sizes keep their input order, so the same frames always give the same layout.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (trims[a].h != trims[b].h) return trims[a].h > trims[b].h;
        return trims[a].w > trims[b].w;
    });
    out.clear();
    int x = pad, y = pad, shelfH = 0;
    for (int i : order) {
        const Trim& t = trims[i];
        // At width 100 and pad 2, a 60 wide rectangle moves x to 64; a 40 wide one would then need
        // 106, so it starts a new shelf. The x > pad test keeps an oversized rectangle from
        // opening a shelf below an empty one.
        if (x + t.w + pad > width && x > pad) {
            y += shelfH + pad;
            x = pad;
            shelfH = 0;
        }
        out.push_back({i, x, y});
        x += t.w + pad;
        shelfH = std::max(shelfH, t.h);
    }
    return y + shelfH + pad;
}

}  // namespace

bool packSheet(const std::string& textureName, const std::vector<DrawnFrame>& frames, PackedSheet& out) {
    const int pad = 2;
    std::vector<Trim> trims;
    long long area = 0;
    int widest = 1;
    for (const auto& f : frames) {
        trims.push_back(f.whole ? Trim{0, 0, f.image.width(), f.image.height()} : trimOf(f.image));
        area += (long long)(trims.back().w + pad) * (trims.back().h + pad);
        // Lower limit for the widths tried below: the widest rectangle must fit with a pad on both
        // sides.
        widest = std::max(widest, trims.back().w + 2 * pad);
    }
    // Try a few widths around the square root of the area and keep the smallest texture.
    int bestW = 0, bestH = 0;
    std::vector<Placed> best, tmp;
    const int side = int(std::ceil(std::sqrt(double(area))));
    for (int k = 0; k < 12; ++k) {
        // Tries 0.8 to 1.35 times the side, in steps of 0.05.
        const int w = std::max(widest, int(side * (0.8 + 0.05 * k)));
        const int h = shelfPack(trims, w, pad, tmp);
        // On a tie the earlier, narrower layout stays.
        if (bestW == 0 || (long long)w * h < (long long)bestW * bestH) {
            bestW = w;
            bestH = h;
            best = tmp;
        }
    }
    if (bestW > engine::Image::kMaxDimension || bestH > engine::Image::kMaxDimension) {
        engine::log("assetgen: sheet %s does not fit in %d pixels", textureName.c_str(), engine::Image::kMaxDimension);
        return false;
    }
    // Starts fully transparent, so the gaps between frames stay empty.
    std::vector<uint8_t> px(size_t(bestW) * bestH * 4, 0);
    out.info = engine::SpriteSheetInfo();
    out.info.format = 3;
    out.info.textureFileName = textureName;
    out.info.textureSize = engine::Size(float(bestW), float(bestH));
    out.info.pixelFormat = "RGBA8888";
    out.info.premultiplyAlpha = true;
    // Sized up front because best runs tallest first, while each entry must land at its frame's
    // input index.
    out.info.frames.resize(frames.size());
    for (const Placed& p : best) {
        const Trim& t = trims[p.index];
        const engine::Image& src = frames[p.index].image;
        for (int row = 0; row < t.h; ++row) {
            std::memcpy(&px[(size_t(p.y + row) * bestW + p.x) * 4],
                        &src.data()[(size_t(t.y + row) * src.width() + t.x) * 4], size_t(t.w) * 4);
        }
        engine::SpriteFrameInfo& fi = out.info.frames[p.index];
        fi.name = frames[p.index].name;
        fi.rect = engine::Rect(float(p.x), float(p.y), float(t.w), float(t.h));
        fi.rotated = false;
        // A 100x80 picture trimmed to 40x30 at (10, 20) gets the offset (-20, 5).
        fi.originalSize = engine::Size(float(src.width()), float(src.height()));
        // Centre of the trimmed rect minus centre of the original, y up.
        fi.offset = engine::Vec2(float(t.x + t.w * 0.5 - src.width() * 0.5), float(src.height() * 0.5 - (t.y + t.h * 0.5)));
        fi.sourceColorRect = engine::Rect(float(t.x), float(t.y), float(t.w), float(t.h));
    }
    out.texture = engine::Image();
    if (!out.texture.initWithPixels(bestW, bestH, engine::PixelFormat::RGBA8888, std::move(px), true)) return false;
    return true;
}

bool sheetOf(const PackedSheet& packed, const std::vector<std::string>& names, engine::SpriteSheetInfo& out) {
    // Keeps the shared texture's name, size and format; only the frame list is rebuilt.
    out = packed.info;
    out.frames.clear();
    for (const std::string& n : names) {
        auto it = std::find_if(packed.info.frames.begin(), packed.info.frames.end(),
                               [&n](const engine::SpriteFrameInfo& f) { return f.name == n; });
        if (it == packed.info.frames.end()) {
            engine::log("assetgen: %s has no frame %s", packed.info.textureFileName.c_str(), n.c_str());
            return false;
        }
        out.frames.push_back(*it);
    }
    return true;
}

}  // namespace assetgen
