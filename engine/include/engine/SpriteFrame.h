#pragma once
// A picture inside a texture: the (possibly trimmed and rotated) rectangle that
// a sprite shows, and how it sits inside the original, untrimmed picture.
#include <string>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect: in texture pixels, origin at the texture's top-left, size unrotated.
    // rotated: stored in the texture turned 90° clockwise.
    // offset: centre of the trimmed rect minus centre of the original, y up.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // The whole texture as one frame.
    static SpriteFrame* create(Texture2D* texture);

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

    // The name the frame cache knows it by, or the texture's file name.
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
