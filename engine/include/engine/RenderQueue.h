#pragma once
// What a frame draws, in order: a flat list of commands produced by visiting the
// running scene. Backends turn it into pixels; the headless backend may ignore it.
// Textures referenced here are only valid until the end of the frame.
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Texture2D;

enum class BlendMode {
    Alpha,     // source over, straight alpha
    Premultiplied,  // source over, premultiplied alpha
    Additive,  // source × alpha + destination
};

struct Vertex {
    Vec2 pos;      // world (scene) coordinates, y up
    Vec2 uv;       // texture coordinates 0..1, v down the image
    Color4B color; // multiplied with the texture (or the fill when untextured)
};

struct DrawCommand {
    enum class Kind {
        Triangles,   // vertices[first, first+count) as triangles
        ClipBegin,   // stencil triangles; content drawn until ClipEnd is clipped to them
        ClipEnd,
        Text,        // a text label
    };
    Kind kind = Kind::Triangles;
    Texture2D* texture = nullptr;  // null: untextured fill
    BlendMode blend = BlendMode::Alpha;
    size_t first = 0;
    size_t count = 0;
    bool inverted = false;        // ClipBegin: draw outside the stencil instead
    // Text
    std::string text, font;
    float fontSize = 0;
    Color4B textColor;
    AffineTransform transform;    // text box (lower-left origin) to world
    Size box;
    int hAlign = 0;               // 0 left, 1 centre, 2 right
};

class RenderQueue {
public:
    void clear() {
        m_vertices.clear();
        m_commands.clear();
        m_openClips.clear();
        m_lastClosedClip = kNone;
    }
    // Appends triangles, merging with the previous command when texture and blend match.
    void addTriangles(Texture2D* texture, BlendMode blend, const Vertex* v, size_t count);
    // A quad given as lower-left, lower-right, upper-left, upper-right.
    void addQuad(Texture2D* texture, BlendMode blend, const Vertex quad[4]);
    // A clip that begins right where one with the same stencil ended carries
    // that one on (neighbours clipped alike, such as pieces falling in over the
    // board, stay one batch).
    void beginClip(const std::vector<Vec2>& worldTriangles, bool inverted);
    void endClip();
    void addText(const DrawCommand& text);

    const std::vector<Vertex>& vertices() const { return m_vertices; }
    const std::vector<DrawCommand>& commands() const { return m_commands; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<Vertex> m_vertices;
    std::vector<DrawCommand> m_commands;
    std::vector<size_t> m_openClips;  // commands of the clips begun and not ended, innermost last
    size_t m_lastClosedClip = kNone;  // the ClipBegin of the clip the last ClipEnd closed
};

// Draws a finished queue. Implemented by the desktop backend and by tests.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const RenderQueue& queue, const Size& visibleSize) = 0;
};

}  // namespace engine
