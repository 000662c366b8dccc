/*
 * Draws one sprite frame as a textured quad. The create functions that take a picture, texture or
 * frame end in setSpriteFrame, which stores the frame, sizes the node from it and marks the cached
 * quad stale. getQuad rebuilds that quad in the node's own space when it is stale, and draw moves
 * a copy into world space.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() { m_anchorPoint = Vec2(0.5f, 0.5f); }

bool Sprite::init() { return true; }

Sprite* Sprite::create() { return initAndAutorelease(new Sprite()); }

Sprite* Sprite::create(const std::string& fileName) {
    // A picture packed into a sheet wins over a file of the same name; pictureFrame only answers
    // with frames that cover the whole picture unturned.
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->pictureFrame(fileName)) return createWithSpriteFrame(f);
    Texture2D* t = TextureCache::getInstance()->addImage(fileName);
    if (!t) return nullptr;  // the cache logged why
    return createWithTexture(t);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        log("sprite: no texture");
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::create(texture));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("sprite: no sprite frame");
        return nullptr;
    }
    Sprite* s = create();
    if (s) s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        log("sprite: frame \"%s\" is not in the sprite-frame cache", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    m_frame = frame;
    m_quadDirty = true;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        // An unknown name keeps the frame already shown.
        log("sprite: frame \"%s\" is not in the sprite-frame cache", frameName.c_str());
        return;
    }
    setSpriteFrame(f);
}

const std::string& Sprite::getDisplayName() const {
    // Static because a reference is returned, which must outlive the call.
    static const std::string empty;
    return m_frame ? m_frame->getName() : empty;
}

void Sprite::setTexture(Texture2D* texture) { setSpriteFrame(texture ? SpriteFrame::create(texture) : nullptr); }

// A blend mode set explicitly wins; otherwise the texture's alpha decides, so the answer can
// change with the frame.
BlendMode Sprite::getBlendMode() const {
    if (m_blendSet) return m_blend;
    Texture2D* t = getTexture();
    return t && t->hasPremultipliedAlpha() ? BlendMode::Premultiplied : BlendMode::Alpha;
}

// While the quad is stale a frame must be set, since it is read without a test; draw checks that
// first.
void Sprite::getQuad(Vertex out[4]) const {
    if (!m_quadDirty) {
        for (int k = 0; k < 4; ++k) out[k] = m_quad[k];
        return;
    }
    Vertex* q = m_quad;
    const SpriteFrame* f = m_frame.get();
    const Rect& r = f->getRect();
    const Size& orig = f->getOriginalSize();
    // The trimmed region is centred in the original size, then shifted: 60 wide in an original of
    // 100 with offset 5 runs from 20 + 5 = 25 to 85.
    const float x0 = (orig.width - r.size.width) * 0.5f + f->getOffset().x;
    const float y0 = (orig.height - r.size.height) * 0.5f + f->getOffset().y;
    const float x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    q[0].pos = {x0, y0};
    q[1].pos = {x1, y0};
    q[2].pos = {x0, y1};
    q[3].pos = {x1, y1};

    const Texture2D* t = f->getTexture();
    // Without a texture the divisor is 1, which leaves the coordinates in pixels.
    const float tw = t ? static_cast<float>(t->getPixelsWide()) : 1.f;
    const float th = t ? static_cast<float>(t->getPixelsHigh()) : 1.f;
    const float rx = r.origin.x, ry = r.origin.y, w = r.size.width, h = r.size.height;
    Vec2 ll, lr, ul, ur;  // texture pixels, y down
    if (f->isRotated()) {
        // Stored turned 90° clockwise: the region is h wide and w tall.
        ll = {rx, ry};
        // Moving right across the sprite moves down the texture: origin (10, 20), w 30 and h 8
        // give ll (10, 20), lr (10, 50), ul (18, 20).
        lr = {rx, ry + w};
        ul = {rx + h, ry};
        ur = {rx + h, ry + w};
    } else {
        ll = {rx, ry + h};
        lr = {rx + w, ry + h};
        ul = {rx, ry};
        ur = {rx + w, ry};
    }
    // Flips come after the corners are mapped, so the same swaps serve turned and unturned frames.
    if (m_flipX) {
        std::swap(ll, lr);
        std::swap(ul, ur);
    }
    if (m_flipY) {
        std::swap(ll, ul);
        std::swap(lr, ur);
    }
    q[0].uv = {ll.x / tw, ll.y / th};
    q[1].uv = {lr.x / tw, lr.y / th};
    q[2].uv = {ul.x / tw, ul.y / th};
    q[3].uv = {ur.x / tw, ur.y / th};
    m_quadDirty = false;
    for (int k = 0; k < 4; ++k) out[k] = m_quad[k];
}

void Sprite::draw(RenderQueue& queue, const DrawContext& ctx) {
    if (!m_frame || !m_frame->getTexture()) return;
    Vertex q[4];
    getQuad(q);
    // Adding 0.5 rounds to nearest: 255 at a context opacity of 0.5 is 127.5 and becomes 128.
    const Color4B c(m_color.r, m_color.g, m_color.b,
                    static_cast<uint8_t>(m_opacity * ctx.opacity + 0.5f));
    for (Vertex& v : q) {
        // Only the local copy is transformed; the cached quad stays reusable when the world
        // transform changes.
        v.pos = ctx.world.apply(v.pos);
        v.color = c;
    }
    queue.addQuad(m_frame->getTexture(), getBlendMode(), q);
}

}  // namespace engine
