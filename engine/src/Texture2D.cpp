/*
 * Creates autoreleased textures with or without pixel data after checking their size, and releases
 * an opaque backend handle through the destroyer given with it.
 */
#include "engine/Texture2D.h"

#include "engine/Log.h"

namespace engine {

Texture2D* Texture2D::create(std::vector<uint8_t> pixels, PixelFormat format, int width, int height,
                             bool premultipliedAlpha) {
    // The signs are tested first, since a negative size cast to size_t would turn huge. A 2 x 2
    // texture at 4 bytes per pixel needs exactly 16 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel(format)) {
        log("texture: %d x %d pixels do not match %zu bytes of data", width, height, pixels.size());
        return nullptr;
    }
    Texture2D* t = createWithoutPixels(format, width, height, premultipliedAlpha);
    if (t) t->m_data = std::move(pixels);
    return t;
}

Texture2D* Texture2D::createWithoutPixels(PixelFormat format, int width, int height, bool premultipliedAlpha) {
    if (width <= 0 || height <= 0) {
        log("texture: %d x %d is not a size", width, height);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->m_format = format;
    t->m_width = width;
    t->m_height = height;
    t->m_premultiplied = premultipliedAlpha;
    t->autorelease();
    return t;
}

Texture2D::~Texture2D() {
    if (m_handle && m_destroyer) m_destroyer(m_handle);
}

void Texture2D::setBackendHandle(void* handle, HandleDestroyer destroyer) {
    // Setting the same handle again must not destroy it, as it stays in use.
    if (m_handle && m_destroyer && m_handle != handle) m_destroyer(m_handle);
    m_handle = handle;
    m_destroyer = destroyer;
}

}  // namespace engine
