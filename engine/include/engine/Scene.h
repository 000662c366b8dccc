#pragma once
// Scenes, layers and colour layers. A scene is the root the director shows; a
// layer is a full-screen node that places its lower-left corner at its position.
#include "engine/Node.h"
#include "engine/RenderQueue.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    const char* kind() const override { return "scene"; }

protected:
    Scene();
    bool init() override;
};

class Layer : public Node {
public:
    static Layer* create();
    const char* kind() const override { return "layer"; }

protected:
    Layer();
    bool init() override;
};

// A layer filled with one colour (alpha from the colour's a).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    const char* kind() const override { return "colorlayer"; }
    void draw(RenderQueue& queue, const DrawContext& ctx) override;

protected:
    LayerColor() = default;
    bool initWithColor(const Color4B& color, float width, float height);
};

}  // namespace engine
