#pragma once
// Textures by file name. Loads PNG and .pvr.ccz images synchronously or on a
// loader thread; every texture holds premultiplied alpha (PNG files, straight by
// their format, are premultiplied as they load); completion callbacks always run on the main thread, in a later
// frame. New textures take the default pixel format (RGBA4444 halves memory).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    ~TextureCache();

    // The cached texture, loading it first if needed. Null (and a log line) when
    // the image cannot be found or decoded.
    Texture2D* addImage(const std::string& fileName);
    // Decodes on the loader thread; `done` runs on the main thread with the texture
    // (null on failure). An image already cached completes in the next frame too.
    void addImageAsync(const std::string& fileName, std::function<void(Texture2D*)> done);
    Texture2D* getTextureForKey(const std::string& fileName) const;
    void addTexture(const std::string& key, Texture2D* texture);

    void removeTextureForKey(const std::string& fileName);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops textures that nothing but the cache holds.
    void removeUnusedTextures();

    void setDefaultPixelFormat(PixelFormat f) { m_defaultFormat = f; }
    PixelFormat getDefaultPixelFormat() const { return m_defaultFormat; }
    // Whether .pvr/.pvr.ccz images are to be treated as premultiplied when their header does not say.
    void setPvrImagesHavePremultipliedAlpha(bool on) { m_pvrPremultiplied = on; }
    bool pvrImagesHavePremultipliedAlpha() const { return m_pvrPremultiplied; }

    size_t count() const { return m_textures.size(); }
    // The keys of the cached textures (the file names they were loaded by), in order.
    std::vector<std::string> keys() const;
    size_t totalMemoryBytes() const;
    // Async loads requested and not yet delivered.
    size_t pendingAsyncLoads() const;

    // Off: images are read for their size and format only, never decoded, and
    // their textures hold no pixels (a headless player that draws nothing).
    // On by default; textures already cached stay as they are.
    void setDecodePixels(bool on) { m_decodePixels = on; }
    bool decodesPixels() const { return m_decodePixels; }

    // When set, a missing image logs an error line with its name (tests fail on it).
    void setStrict(bool strict) { m_strict = strict; }

    // Stops the loader thread: waits for the image being decoded; loads not yet
    // started are dropped and never complete. The next addImageAsync starts it
    // again. Director::reset() calls it, and so does process exit.
    void shutdownLoader();

private:
    TextureCache();
    Texture2D* makeTexture(const std::string& key, struct DecodedImage& img);

    std::map<std::string, RefPtr<Texture2D>> m_textures;
    PixelFormat m_defaultFormat = PixelFormat::RGBA8888;
    bool m_pvrPremultiplied = false;
    bool m_strict = false;
    bool m_decodePixels = true;
    struct Loader;
    std::unique_ptr<Loader> m_loader;
};

}  // namespace engine
