/*
 * Translates between property lists and sprite sheet descriptions. parse and load build a plist
 * tree and hand it to fromPlist, which settles the format, reads the metadata and passes each
 * entry to readFrame; write and save go the other way through toPlist. A bad root, frames dict or
 * metadata size rejects the sheet, while a bad frame is logged and skipped. Formats 0 to 3 can be
 * read, 2 and 3 written.
 */
#include "engine/SpriteSheet.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {

// Frames may end a hair past the texture edge when a packer rounds fractions.
constexpr float kEdgeSlack = 0.01f;

bool finite(float v) { return std::isfinite(v); }

// A brace-string field; absent leaves `out` as it is. False when present but garbled.
template <class T, bool (*Parse)(const std::string&, T&)>
bool braceField(const PlistValue& frame, const char* key, T& out, bool& present) {
    const PlistValue* v = frame.find(key);
    // Set even when the text is garbled, so that readFrame can tell a missing field, which may
    // have a default, from a broken one.
    present = v != nullptr;
    if (!v) return true;
    return v->isString() && Parse(v->text(), out);
}

bool rectField(const PlistValue& f, const char* key, Rect& out, bool& present) {
    return braceField<Rect, plist::parseRect>(f, key, out, present);
}
bool vecField(const PlistValue& f, const char* key, Vec2& out, bool& present) {
    return braceField<Vec2, plist::parseVec2>(f, key, out, present);
}
bool sizeField(const PlistValue& f, const char* key, Size& out, bool& present) {
    return braceField<Size, plist::parseSize>(f, key, out, present);
}

// The first entry with a telling key decides for the whole sheet: "textureRect" means 3, "frame"
// with "rotated" or "sourceColorRect" 2, "frame" alone 1, "x" 0. With no such entry the answer is
// 0.
int guessFormat(const PlistValue& frames) {
    for (const PlistEntry& e : frames.entries()) {
        const PlistValue& f = e.value;
        if (f.find("textureRect")) return 3;
        if (f.find("frame")) return f.find("rotated") || f.find("sourceColorRect") ? 2 : 1;
        if (f.find("x")) return 0;
    }
    return 0;
}

// Reads one frame in the given format; on failure `why` says what is wrong.
bool readFrame(const PlistValue& f, int format, SpriteFrameInfo& out, const char*& why) {
    bool present = false;
    bool haveOriginal = false;
    bool haveColorRect = false;
    if (!f.isDict()) {
        why = "is not a dict";
        return false;
    }
    if (format == 0) {
        const char* keys[] = {"x", "y", "width", "height"};
        float v[4];
        // All four must be present and numeric, or the frame is lost.
        for (int i = 0; i < 4; ++i) {
            const PlistValue* n = f.find(keys[i]);
            if (!n || !n->isNumber()) {
                why = "has no numeric x, y, width and height";
                return false;
            }
            v[i] = n->toFloat();
        }
        out.rect = {v[0], v[1], v[2], v[3]};
        const PlistValue* ox = f.find("offsetX");
        const PlistValue* oy = f.find("offsetY");
        out.offset = {ox ? ox->toFloat() : 0.f, oy ? oy->toFloat() : 0.f};
        const PlistValue* ow = f.find("originalWidth");
        const PlistValue* oh = f.find("originalHeight");
        // One of the pair alone is ignored, and the frame size is used below.
        if (ow && oh) {
            // Old sheets wrote these signed by mistake; the magnitude is what counts.
            out.originalSize = {std::fabs(ow->toFloat()), std::fabs(oh->toFloat())};
            haveOriginal = true;
        }
    } else {
        const bool v3 = format == 3;
        // The rect has no default to fall back on, so absence fails as well.
        if (!rectField(f, v3 ? "textureRect" : "frame", out.rect, present) || !present) {
            why = v3 ? "has no usable textureRect" : "has no usable frame rect";
            return false;
        }
        if (!vecField(f, v3 ? "spriteOffset" : "offset", out.offset, present)) {
            why = "has a garbled offset";
            return false;
        }
        if (!sizeField(f, v3 ? "spriteSourceSize" : "sourceSize", out.originalSize, haveOriginal)) {
            why = "has a garbled source size";
            return false;
        }
        // Format 1 is read without rotation, even if the key is there.
        if (format >= 2) {
            if (const PlistValue* r = f.find(v3 ? "textureRotated" : "rotated")) out.rotated = r->toBool();
        }
        // Format 3 does not read this rect; the end of the function derives it.
        if (format == 2 && !rectField(f, "sourceColorRect", out.sourceColorRect, haveColorRect)) {
            why = "has a garbled sourceColorRect";
            return false;
        }
        if (v3) {
            if (const PlistValue* aliases = f.find("aliases")) {
                for (const PlistValue& a : aliases->items()) {
                    if (a.isString() && !a.text().empty()) out.aliases.push_back(a.text());
                }
            }
        }
    }
    const Rect& r = out.rect;
    // The finite checks are needed beside the sign checks, because NaN < 0 is false and would
    // pass.
    if (!finite(r.origin.x) || !finite(r.origin.y) || !finite(r.size.width) || !finite(r.size.height) ||
        r.origin.x < 0 || r.origin.y < 0 || r.size.width < 0 || r.size.height < 0) {
        why = "has a negative or non-finite rect";
        return false;
    }
    if (!finite(out.offset.x) || !finite(out.offset.y)) {
        why = "has a non-finite offset";
        return false;
    }
    // A missing or empty source size is taken as an untrimmed frame, so the frame's own size
    // stands in. NaN is not caught by <= 0 and falls to the check below.
    if (!haveOriginal || out.originalSize.width <= 0 || out.originalSize.height <= 0)
        out.originalSize = r.size;
    if (!finite(out.originalSize.width) || !finite(out.originalSize.height)) {
        why = "has a non-finite source size";
        return false;
    }
    // Comes last because it depends on the fallback for originalSize above.
    if (!haveColorRect) out.sourceColorRect = spritesheet::sourceColorRectFor(r.size, out.originalSize, out.offset);
    return true;
}

}  // namespace

// Compares frame names in order and does not look at aliases. The pointer leads into the frames
// vector, so it lasts until that vector changes.
const SpriteFrameInfo* SpriteSheetInfo::find(const std::string& name) const {
    for (const SpriteFrameInfo& f : frames) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

namespace spritesheet {

// Places the trimmed frame inside the untrimmed box with y running down, hence the minus on
// offset.y, which points up. A 60x40 frame in 100x80 with offset (5, 10) gives x = 20 + 5 = 25 and
// y = 20 - 10 = 10.
Rect sourceColorRectFor(const Size& frameSize, const Size& originalSize, const Vec2& offset) {
    return {(originalSize.width - frameSize.width) * 0.5f + offset.x,
            (originalSize.height - frameSize.height) * 0.5f - offset.y, frameSize.width, frameSize.height};
}

// Fills a local info and moves it to out at the end, so a failure leaves out reset. Returns true
// even when frames were skipped.
bool fromPlist(const PlistValue& root, SpriteSheetInfo& out, const char* what) {
    out = SpriteSheetInfo();
    if (!what) what = "sprite sheet";
    if (!root.isDict()) {
        log("sprite sheet: %s: root is not a dict", what);
        return false;
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        log("sprite sheet: %s: has no \"frames\" dict", what);
        return false;
    }
    SpriteSheetInfo info;
    const PlistValue* meta = root.find("metadata");
    if (meta) {
        if (!meta->isDict()) {
            log("sprite sheet: %s: \"metadata\" is not a dict", what);
            return false;
        }
        const PlistValue* format = meta->find("format");
        // A stated format wins over the guess. The -1 fallback lies outside 0 to 3, so the range
        // check below rejects it.
        info.format = format ? int(format->toInt(-1)) : guessFormat(*frames);
        if (const PlistValue* v = meta->find("textureFileName")) info.textureFileName = v->text();
        // The second key is read only when the first gives no name.
        if (info.textureFileName.empty()) {
            if (const PlistValue* v = meta->find("realTextureFileName")) info.textureFileName = v->text();
        }
        if (const PlistValue* v = meta->find("size")) {
            Size size;
            // Unlike a missing size, a broken one rejects the sheet.
            if (!v->isString() || !plist::parseSize(v->text(), size) || size.width < 0 || size.height < 0) {
                log("sprite sheet: %s: metadata size \"%.40s\" is not a usable {w,h}", what, v->text().c_str());
                return false;
            }
            info.textureSize = size;
        }
        if (const PlistValue* v = meta->find("pixelFormat")) info.pixelFormat = v->text();
        if (const PlistValue* v = meta->find("premultiplyAlpha")) info.premultiplyAlpha = v->toBool();
    } else {
        info.format = guessFormat(*frames);
    }
    if (info.format < 0 || info.format > 3) {
        log("sprite sheet: %s: unsupported format %d", what, info.format);
        return false;
    }

    // Without a positive size in both directions there is nothing to check frames against.
    const bool checkBounds = info.textureSize.width > 0 && info.textureSize.height > 0;
    info.frames.reserve(frames->size());
    for (const PlistEntry& e : frames->entries()) {
        SpriteFrameInfo frame;
        frame.name = e.key;
        const char* why = nullptr;
        if (!readFrame(e.value, info.format, frame, why)) {
            log("sprite sheet: %s: skipping frame \"%.60s\": it %s", what, e.key.c_str(), why);
            continue;
        }
        if (checkBounds) {
            // A rotated frame takes up its height across and its width down. One of w 30 and h 8
            // at x 100 ends at 108, not 130.
            float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
            float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
            if (frame.rect.origin.x + w > info.textureSize.width + kEdgeSlack ||
                frame.rect.origin.y + h > info.textureSize.height + kEdgeSlack) {
                log("sprite sheet: %s: skipping frame \"%.60s\": it lies outside the %gx%g texture", what,
                    e.key.c_str(), double(info.textureSize.width), double(info.textureSize.height));
                continue;
            }
        }
        info.frames.push_back(std::move(frame));
    }
    out = std::move(info);
    return true;
}

bool parse(const char* xml, size_t length, SpriteSheetInfo& out, const char* what) {
    out = SpriteSheetInfo();
    PlistValue root;
    if (!plist::parse(xml, length, root, what)) return false;
    return fromPlist(root, out, what);
}

bool load(const std::string& name, SpriteSheetInfo& out) {
    out = SpriteSheetInfo();
    PlistValue root;
    if (!plist::load(name, root)) return false;
    return fromPlist(root, out, name.c_str());
}

// For a format that cannot be written, out is left as a fresh value.
bool toPlist(const SpriteSheetInfo& info, int format, PlistValue& out) {
    out = PlistValue();
    if (format != 2 && format != 3) {
        log("sprite sheet: cannot write format %d (only 2 and 3)", format);
        return false;
    }
    PlistValue frames = PlistValue::dict();
    for (const SpriteFrameInfo& f : info.frames) {
        PlistValue d = PlistValue::dict();
        if (format == 3) {
            PlistValue aliases = PlistValue::array();
            for (const std::string& a : f.aliases) aliases.push(PlistValue::string(a));
            d.set("aliases", std::move(aliases));
            d.set("spriteOffset", PlistValue::string(plist::formatVec2(f.offset)));
            // readFrame does not read this key back; the size comes from textureRect.
            d.set("spriteSize", PlistValue::string(plist::formatSize(f.rect.size)));
            d.set("spriteSourceSize", PlistValue::string(plist::formatSize(f.originalSize)));
            d.set("textureRect", PlistValue::string(plist::formatRect(f.rect)));
            d.set("textureRotated", PlistValue::boolean(f.rotated));
        } else {
            // Aliases are not written in this format, so they are lost when a sheet is saved as 2.
            d.set("frame", PlistValue::string(plist::formatRect(f.rect)));
            d.set("offset", PlistValue::string(plist::formatVec2(f.offset)));
            d.set("rotated", PlistValue::boolean(f.rotated));
            d.set("sourceColorRect", PlistValue::string(plist::formatRect(f.sourceColorRect)));
            d.set("sourceSize", PlistValue::string(plist::formatSize(f.originalSize)));
        }
        frames.set(f.name, std::move(d));
    }
    PlistValue meta = PlistValue::dict();
    // Stated so that reading back does not rely on guessFormat.
    meta.set("format", PlistValue::integer(format));
    if (!info.pixelFormat.empty()) meta.set("pixelFormat", PlistValue::string(info.pixelFormat));
    meta.set("premultiplyAlpha", PlistValue::boolean(info.premultiplyAlpha));
    if (!info.textureFileName.empty()) {
        // Both keys get the same name, so readers of either find it; fromPlist tries
        // textureFileName first.
        meta.set("realTextureFileName", PlistValue::string(info.textureFileName));
        meta.set("textureFileName", PlistValue::string(info.textureFileName));
    }
    // Left out when unknown, which also turns off the bounds check on reading back.
    if (info.textureSize.width > 0 && info.textureSize.height > 0)
        meta.set("size", PlistValue::string(plist::formatSize(info.textureSize)));

    out = PlistValue::dict();
    out.set("frames", std::move(frames));
    out.set("metadata", std::move(meta));
    return true;
}

bool write(const SpriteSheetInfo& info, int format, std::string& out) {
    out.clear();
    PlistValue root;
    // The && stops before plist::write if the tree could not be built, leaving out empty.
    return toPlist(info, format, root) && plist::write(root, out);
}

bool save(const SpriteSheetInfo& info, int format, const std::string& path) {
    PlistValue root;
    // plist::save is not reached for an unsupported format, so the path is left alone.
    return toPlist(info, format, root) && plist::save(root, path);
}

}  // namespace spritesheet
}  // namespace engine
