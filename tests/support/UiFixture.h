#pragma once
// A running engine for widget tests: named sprite frames made on the spot,
// touch events recorded as "name:event", and the drawn frame to inspect.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/RenderQueue.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace test {

class UiTest : public EngineTest {
protected:
    void TearDown() override {
        for (const std::string& f : m_frames) engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(f);
        for (const std::string& t : m_textures) engine::TextureCache::getInstance()->removeTextureForKey(t);
        EngineTest::TearDown();
    }

    // A w × h sprite frame of its own texture, cached under `name`.
    engine::SpriteFrame* addFrame(const std::string& name, int w, int h) {
        engine::SpriteFrame* f = engine::SpriteFrame::create(solidTexture(w, h));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(f, name);
        m_frames.push_back(name);
        return f;
    }
    // A w × h image in the texture cache, as if the file `name` had been loaded.
    engine::Texture2D* addImageFile(const std::string& name, int w, int h) {
        engine::Texture2D* t = solidTexture(w, h);
        engine::TextureCache::getInstance()->addTexture(name, t);
        m_textures.push_back(name);
        return t;
    }

    // Records the widget's touch events as "<name>:<event>".
    void record(engine::ui::Widget* w) {
        w->addTouchEventListener([this](engine::ui::Widget* sender, engine::ui::TouchEventType type) {
            events.push_back(sender->getName() + ":" + engine::ui::touchEventTypeName(type));
        });
    }

    // View point of a scene point, and of the centre of a node's content.
    engine::Vec2 at(float x, float y) const { return host.sceneToView(engine::Vec2(x, y)); }
    engine::Vec2 at(const engine::Node* n) const {
        const engine::Size& s = n->getContentSize();
        return host.sceneToView(n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    }

    const engine::RenderQueue& drawFrame() {
        engine::Director::getInstance()->buildRenderQueue();
        return engine::Director::getInstance()->getRenderQueue();
    }
    // The vertices drawn with a texture in the last drawn frame.
    std::vector<engine::Vertex> drawnWith(const engine::Texture2D* t) const {
        std::vector<engine::Vertex> out;
        const engine::RenderQueue& q = engine::Director::getInstance()->getRenderQueue();
        for (const engine::DrawCommand& c : q.commands()) {
            if (c.kind != engine::DrawCommand::Kind::Triangles || c.texture != t) continue;
            out.insert(out.end(), q.vertices().begin() + static_cast<std::ptrdiff_t>(c.first),
                       q.vertices().begin() + static_cast<std::ptrdiff_t>(c.first + c.count));
        }
        return out;
    }
    // Their bounding rectangle in scene space (empty when nothing was drawn).
    engine::Rect extentOf(const engine::Texture2D* t) const {
        const std::vector<engine::Vertex> v = drawnWith(t);
        if (v.empty()) return engine::Rect();
        float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
        for (const engine::Vertex& p : v) {
            x0 = std::min(x0, p.pos.x);
            x1 = std::max(x1, p.pos.x);
            y0 = std::min(y0, p.pos.y);
            y1 = std::max(y1, p.pos.y);
        }
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }

    std::vector<std::string> events;

private:
    std::vector<std::string> m_frames, m_textures;
};

}  // namespace test
