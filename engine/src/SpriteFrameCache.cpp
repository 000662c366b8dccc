/*
 * Keeps sprite frames by name and remembers which names each sheet brought in.
 * removeUnusedSpriteFrames drops sheets that nothing else refers to and notes, for each name, the
 * plist to reload. getSpriteFrameByName follows that note on a miss, and loadSheet clears it once
 * the sheet is back.
 */
#include "engine/SpriteFrameCache.h"

#include <iterator>

#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return loadSheet(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return loadSheet(plist, &textureFile);
}

// A sheet dropped as unused counts as not loaded until a lookup brings it back.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return m_sheetFrames.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // The frame takes the latest name it is added under; loadSheet writes aliases straight into
    // m_frames, so they leave this name alone.
    frame->setName(name);
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::pictureFrame(const std::string& fileName) {
    if (!hasSpriteFrame(fileName)) return nullptr;
    // Strict mode is off during the lookup because a miss is no error here: Sprite::create goes on
    // to load the file.
    const bool strict = m_strict;
    m_strict = false;
    SpriteFrame* f = getSpriteFrameByName(fileName);
    m_strict = strict;
    if (!f || !f->getTexture() || f->isRotated() || f->getOffset() != Vec2() ||
        f->getRect().size != f->getOriginalSize())
        return nullptr;
    return f;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        auto dropped = m_dropped.find(name);
        if (dropped != m_dropped.end()) {
            // A copy, because loadSheet erases entries of m_dropped while still using these
            // strings.
            const DroppedSheet sheet = dropped->second;
            if (sheet.textureFile.empty()) {
                loadSheet(sheet.plist, nullptr);
            } else {
                loadSheet(sheet.plist, &sheet.textureFile);
            }
            // Looked up afresh, since the reload may fail or the sheet may lack the name.
            it = m_frames.find(name);
        }
    }
    if (it == m_frames.end()) {
        if (m_strict) log("error: missing sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
    m_dropped.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The notes go before the early return, so a sheet already dropped as unused is forgotten too.
    m_sheetTextureFiles.erase(plist);
    for (auto d = m_dropped.begin(); d != m_dropped.end();) d = d->second.plist == plist ? m_dropped.erase(d) : std::next(d);
    auto it = m_sheetFrames.find(plist);
    if (it == m_sheetFrames.end()) return;
    for (const std::string& name : it->second) m_frames.erase(name);
    m_sheetFrames.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheetFrames.clear();
    m_dropped.clear();
    m_sheetTextureFiles.clear();
}

size_t SpriteFrameCache::removeUnusedSpriteFrames() {
    size_t dropped = 0;
    for (auto sheet = m_sheetFrames.begin(); sheet != m_sheetFrames.end();) {
        // Each frame is held once per name the cache knows it by, and holds its texture once.
        std::map<SpriteFrame*, unsigned> cacheRefs;
        for (const std::string& name : sheet->second) {
            auto it = m_frames.find(name);
            if (it != m_frames.end()) ++cacheRefs[it->second.get()];
        }
        // A sheet with none of its names left in m_frames is kept, not dropped.
        bool unused = !cacheRefs.empty();
        std::map<Texture2D*, unsigned> frameRefs;
        for (const auto& [frame, refs] : cacheRefs) {
            // A frame with one name and two aliases is unused at a count of 3; a sprite holding it
            // makes 4 and keeps the whole sheet.
            unused = unused && frame->referenceCount() == refs;
            if (frame->getTexture()) ++frameRefs[frame->getTexture()];
        }
        for (const auto& [texture, refs] : frameRefs) {
            // Ten frames on a cached texture account for 11 references. Two loaded sheets sharing
            // a texture hold each other in place, as each sees the other's references as foreign.
            const bool cached = TextureCache::getInstance()->getTextureForKey(texture->getKey()) == texture;
            unused = unused && texture->referenceCount() == refs + (cached ? 1u : 0u);
        }
        if (!unused) {
            ++sheet;
            continue;
        }
        const auto asked = m_sheetTextureFiles.find(sheet->first);
        const DroppedSheet back{sheet->first, asked == m_sheetTextureFiles.end() ? "" : asked->second};
        for (const std::string& name : sheet->second) {
            m_frames.erase(name);
            m_dropped[name] = back;
        }
        sheet = m_sheetFrames.erase(sheet);
        ++dropped;
    }
    return dropped;
}

}  // namespace engine
