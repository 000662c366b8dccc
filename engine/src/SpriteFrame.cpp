/*
 * Builds autoreleased sprite frames, each a texture region with its rotation, trim offset and
 * untrimmed size; the texture-only form covers the whole texture.
 */
#include "engine/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    // A starting name only; SpriteFrameCache::addSpriteFrame replaces it.
    if (texture) f->m_name = texture->getKey();
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture) {
    Size s = texture ? texture->getContentSize() : Size();
    return create(texture, Rect(0, 0, s.width, s.height), false, Vec2(), s);
}

}  // namespace engine
