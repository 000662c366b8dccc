#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/SpriteSheet.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// The sheet names its texture relative to itself; try there first, then the search paths.
Texture2D* sheetTexture(const std::string& plist, const std::string& textureFile) {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* t = cache->getTextureForKey(textureFile)) return t;
    const std::string plistPath = FileUtils::instance().fullPathForFilename(plist);
    const std::string dir = FileUtils::directoryOf(plistPath);
    if (!dir.empty() && !FileUtils::isAbsolute(textureFile)) {
        const std::string beside = FileUtils::join(dir, textureFile);
        if (FileUtils::instance().isFileExist(beside)) {
            if (Texture2D* t = cache->addImage(beside)) {
                // Known by the name the game uses, so that removing it by that name works.
                cache->addTexture(textureFile, t);
                // Removed after the new key is in, so the cache holds the texture throughout.
                cache->removeTextureForKey(beside);
                return t;
            }
        }
    }
    return cache->addImage(textureFile);
}

// Whether sheetTexture() could find the texture without loading it.
bool textureReachable(const std::string& plist, const std::string& textureFile) {
    if (TextureCache::getInstance()->getTextureForKey(textureFile)) return true;
    const std::string dir = FileUtils::directoryOf(FileUtils::instance().fullPathForFilename(plist));
    if (!dir.empty() && !FileUtils::isAbsolute(textureFile) &&
        FileUtils::instance().isFileExist(FileUtils::join(dir, textureFile)))
        return true;
    return FileUtils::instance().isFileExist(textureFile);
}

std::string replaceExtension(const std::string& plist, const std::string& ext) {
    const size_t dot = plist.find_last_of('.');
    // "hero.plist" becomes "hero.png"; a name without a dot just gains the extension.
    return (dot == std::string::npos ? plist : plist.substr(0, dot)) + ext;
}

}  // namespace

bool SpriteFrameCache::loadSheet(const std::string& plist, const std::string* textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    SpriteSheetInfo info;
    if (!spritesheet::load(plist, info)) return false;  // logged
    std::string texName = textureFile ? *textureFile : info.textureFileName;
    // Sheets drawn together share one texture, which their plists name: a
    // texture asked for by the sheet's own name that was never made gives way
    // to the one the plist names (its frames are rectangles of that one).
    if (textureFile && !info.textureFileName.empty() && info.textureFileName != *textureFile &&
        !textureReachable(plist, *textureFile))
        texName = info.textureFileName;
    if (texName.empty()) texName = replaceExtension(plist, ".png");
    Texture2D* texture = sheetTexture(plist, texName);
    if (!texture) {
        log("sprite frames: \"%s\" has no texture \"%s\"", plist.c_str(), texName.c_str());
        return false;
    }
    std::vector<std::string>& names = m_sheetFrames[plist];
    if (textureFile) m_sheetTextureFiles[plist] = *textureFile;
    for (const SpriteFrameInfo& f : info.frames) {
        SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
        addSpriteFrame(frame, f.name);
        names.push_back(f.name);
        for (const std::string& alias : f.aliases) {
            m_frames[alias] = frame;
            names.push_back(alias);
        }
    }
    for (const std::string& name : names) m_dropped.erase(name);
    return true;
}

}  // namespace engine
