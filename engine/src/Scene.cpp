/*
 * Sets up scenes and layers that take the director's visible size, plus a layer that fills its
 * rectangle with one colour. The director must therefore report its size before init or the
 * colour-only create runs.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene::Scene() {
    m_ignoreAnchorPointForPosition = true;
    m_anchorPoint = Vec2(0.5f, 0.5f);
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Scene* Scene::create() { return initAndAutorelease(new Scene()); }

Layer::Layer() {
    m_ignoreAnchorPointForPosition = true;
    m_anchorPoint = Vec2(0.5f, 0.5f);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer* Layer::create() { return initAndAutorelease(new Layer()); }

LayerColor* LayerColor::create(const Color4B& color) {
    const Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        // Plain delete works here because the layer has not yet joined the autorelease pool, which
        // would otherwise release it again.
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize(Size(width, height));
    m_color = Color3B(color.r, color.g, color.b);
    // Alpha is kept as the node's opacity, and draw multiplies it by the inherited one.
    m_opacity = color.a;
    return true;
}

void LayerColor::draw(RenderQueue& queue, const DrawContext& ctx) {
    const Color4B c(m_color.r, m_color.g, m_color.b, static_cast<uint8_t>(m_opacity * ctx.opacity + 0.5f));
    if (c.a == 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    // Corner order matters: addQuad splits the quad along the edge from q[1] to q[2], so these two
    // must be opposite corners.
    Vertex q[4] = {{ctx.world.apply({0, 0}), {}, c}, {ctx.world.apply({w, 0}), {}, c},
                   {ctx.world.apply({0, h}), {}, c}, {ctx.world.apply({w, h}), {}, c}};
    queue.addQuad(nullptr, BlendMode::Alpha, q);
}

}  // namespace engine
