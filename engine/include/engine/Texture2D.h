#pragma once
// A texture: pixels in memory plus whatever the drawing backend made of them.
// One texture point is one pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Takes the pixel rows top-down. Returns null (and logs) when the size does not
    // match width × height × bytes per pixel.
    static Texture2D* create(std::vector<uint8_t> pixels, PixelFormat format, int width, int height,
                             bool premultipliedAlpha);
    // A texture of the given size whose pixels were never decoded: for players
    // that never draw. getData() is empty; everything else behaves as usual.
    static Texture2D* createWithoutPixels(PixelFormat format, int width, int height, bool premultipliedAlpha);
    ~Texture2D() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    PixelFormat getPixelFormat() const { return m_format; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    const std::vector<uint8_t>& getData() const { return m_data; }
    bool hasPixels() const { return !m_data.empty(); }
    // Bytes the pixels take in memory.
    size_t getMemoryBytes() const { return m_data.size(); }

    // The name the texture cache knows it by ("" when not cached).
    const std::string& getKey() const { return m_key; }
    void setKey(const std::string& key) { m_key = key; }

    // The backend's own object for this texture (e.g. a GPU texture), destroyed with it.
    using HandleDestroyer = void (*)(void* handle);
    void setBackendHandle(void* handle, HandleDestroyer destroyer);
    void* getBackendHandle() const { return m_handle; }

private:
    Texture2D() = default;
    std::vector<uint8_t> m_data;
    PixelFormat m_format = PixelFormat::RGBA8888;
    int m_width = 0, m_height = 0;
    bool m_premultiplied = false;
    std::string m_key;
    void* m_handle = nullptr;
    HandleDestroyer m_destroyer = nullptr;
};

}  // namespace engine
