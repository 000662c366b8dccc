/*
 * Resolves the image names in layouts to sprite frames or textures, and formats names for the log.
 * Frames come from the sprite frame cache, files from the texture cache or else from disk, and a
 * failed lookup returns null for the widget to handle.
 */
#include "ui/UiImage.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
namespace {
constexpr size_t kMaxShownBytes = 64;
}  // namespace

// Names come from layout files: keep the log line one short line.
std::string shown(const std::string& text) {
    std::string out = text.substr(0, kMaxShownBytes);
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise count as
    // below 0x20 and turn into question marks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (text.size() > kMaxShownBytes) out += "...";
    return out;
}

std::string describe(const Widget& who) { return std::string(who.kind()) + " \"" + shown(who.getName()) + "\""; }

Texture2D* textureForFile(const std::string& file, const Widget& who, const char* role) {
    TextureCache* cache = TextureCache::getInstance();
    // The cache is asked before the disk, so a texture already held under this key is found even
    // when no such file exists.
    if (Texture2D* t = cache->getTextureForKey(file)) return t;
    if (!FileUtils::instance().isFileExist(file)) {
        log("ui: %s: %s: no image file \"%s\"", describe(who).c_str(), role, shown(file).c_str());
        return nullptr;
    }
    // The file is there; a failed decode is the texture cache's own line.
    return cache->addImage(file);
}

SpriteFrame* frameForImage(const LayoutImage& image, const Widget& who, const char* role) {
    switch (image.source) {
        // An empty image is a valid choice, so it returns null without logging.
        case LayoutImage::Source::None:
            return nullptr;
        case LayoutImage::Source::Frame:
            if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(image.name)) return f;
            log("ui: %s: %s: no sprite frame \"%s\"", describe(who).c_str(), role, shown(image.name).c_str());
            return nullptr;
        case LayoutImage::Source::File:
            if (Texture2D* t = textureForFile(image.name, who, role)) return SpriteFrame::create(t);
            return nullptr;
    }
    return nullptr;
}

}  // namespace ui
}  // namespace engine
