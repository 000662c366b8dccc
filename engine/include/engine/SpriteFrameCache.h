#pragma once
// Named sprite frames, usually loaded from sprite sheets (a plist of frames plus
// its texture). Frames stay cached until removed; a frame's texture lives as
// long as a frame uses it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of a sheet with the texture the sheet names (found next to
    // the plist or through the search paths). Loading a sheet twice does nothing.
    // False (and a log line) when the plist or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with an explicit texture file. One that does not exist gives way
    // to the texture the plist names (sheets that share a texture).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when the name is unknown (callers decide whether that is worth a log line).
    // A frame of a sheet that removeUnusedSpriteFrames() dropped loads that sheet again.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // Asks without counting as a use: no strict-mode report (for load-on-demand probes).
    bool hasSpriteFrame(const std::string& name) const {
        return m_frames.count(name) != 0 || m_dropped.count(name) != 0;
    }

    // A picture asked for by its file name ("MySpNum.png") that a loaded sheet
    // holds whole (untrimmed and upright), so that it is drawn from the sheet's
    // texture with what stands next to it; null when no sheet holds it so (the
    // caller then loads the file). Never logs.
    SpriteFrame* pictureFrame(const std::string& fileName);

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the sheet added (frames another sheet replaced stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    // Memory is short: drops every sheet whose frames and texture nothing but the
    // caches holds (no sprite, animation or other owner). The sheets' frames stay
    // known by name: asking for one loads its sheet again. Returns how many
    // sheets went; their textures go with the texture cache's removeUnusedTextures().
    size_t removeUnusedSpriteFrames();
    size_t count() const { return m_frames.size(); }

    // When set, asking for a frame that is not cached logs an error line with the
    // frame's name, so that tests can fail on missing art.
    void setStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }

private:
    SpriteFrameCache() = default;
    bool loadSheet(const std::string& plist, const std::string* textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::vector<std::string>> m_sheetFrames;  // plist -> frame names it added
    struct DroppedSheet {
        std::string plist, textureFile;  // textureFile "" when the sheet names its own
    };
    std::map<std::string, DroppedSheet> m_dropped;                  // frame name -> the sheet it comes back from
    std::map<std::string, std::string> m_sheetTextureFiles;         // plist -> texture file it was asked with
    bool m_strict = false;
};

}  // namespace engine
