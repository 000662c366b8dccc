#pragma once
// A node that shows a sprite frame (a picture from a sheet or a whole image).
// Its content size is the frame's original (untrimmed) size; the anchor is the
// centre by default.
#include <string>

#include "engine/Node.h"
#include "engine/RenderQueue.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite that draws nothing until it gets a frame.
    static Sprite* create();
    // From an image file found through the search paths. Null (and a log line) when missing.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From a frame in the sprite-frame cache. Null (and a log line) when missing.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    void setSpriteFrame(SpriteFrame* frame);
    // Keeps the current frame (and logs) when the name is not in the cache.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return m_frame.get() == frame; }
    // The frame's name or the image's file name; "" for an empty sprite.
    const std::string& getDisplayName() const;

    Texture2D* getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }
    void setTexture(Texture2D* texture);

    void setFlippedX(bool f) {
        m_flipX = f;
        m_quadDirty = true;
    }
    void setFlippedY(bool f) {
        m_flipY = f;
        m_quadDirty = true;
    }
    bool isFlippedX() const { return m_flipX; }
    bool isFlippedY() const { return m_flipY; }

    void setBlendMode(BlendMode b) { m_blend = b; m_blendSet = true; }
    BlendMode getBlendMode() const;

    const char* kind() const override { return "sprite"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

    // The four corners (LL, LR, UL, UR) with texture coordinates, in node space.
    void getQuad(Vertex out[4]) const;

protected:
    Sprite();
    bool init() override;

    RefPtr<SpriteFrame> m_frame;
    bool m_flipX = false, m_flipY = false;
    BlendMode m_blend = BlendMode::Alpha;
    bool m_blendSet = false;
    // Corners and texture coordinates of the current frame, rebuilt when it changes.
    mutable Vertex m_quad[4];
    mutable bool m_quadDirty = true;
};

}  // namespace engine
