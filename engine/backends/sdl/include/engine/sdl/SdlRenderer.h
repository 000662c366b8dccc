#pragma once
// Draws a frame's render queue with an SDL_Renderer: a window's (GPU or not)
// or a software one onto a surface (screenshots, tests, benchmarks).
//
// - The visible size is letter-boxed into the renderer's output: scaled to fit,
//   centred, black bars; nothing is drawn into the bars.
// - Triangles go to SDL_RenderGeometry, one call per queue command (the queue
//   already merges neighbours that share texture and blend mode).
// - Blending: Alpha is SDL's blend, Additive SDL's add (source × alpha +
//   destination). Premultiplied uses a custom mode (one, one − source alpha)
//   where the renderer has custom modes, and additive light from a
//   premultiplied texture one of (one, one); the software renderer has none,
//   so there premultiplied textures are turned back to straight alpha as they
//   are uploaded and drawn with the ordinary blend and add.
// - Textures are made on first use from the Texture2D's pixels (RGBA4444 stays
//   16-bit where it can) and kept in its backend handle until either the
//   texture or this renderer goes.
// - Clipping cuts the geometry to the stencil (see ClipRegion.h).
// - Text is drawn with SDL_ttf at the pixel size it covers on screen, cached
//   per (text, font, size, alignment, wrap width) and tinted by vertex colour;
//   entries unused for kTextKeepFrames frames are dropped.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "engine/Image.h"
#include "engine/RenderQueue.h"
#include "engine/sdl/ClipRegion.h"
#include "engine/sdl/Letterbox.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlFonts;
class Texture2D;
struct TurnedQuad;

class SdlRenderer : public Renderer {
public:
    static constexpr uint64_t kTextKeepFrames = 120;
    static constexpr size_t kMaxTextEntries = 512;
    // Software only: pictures up to this many pixels a side drawn turned as
    // additive light (sparks) are drawn from copies turned in kTurnSteps steps of a whole turn (5.6
    // degrees), made as needed, all of them in at most kTurnsBudgetBytes.
    static constexpr int kMaxTurnedSide = 128;
    static constexpr int kTurnSteps = 64;
    static constexpr size_t kTurnsBudgetBytes = 32u << 20;

    struct Stats {
        size_t drawCalls = 0;      // SDL_RenderGeometry calls
        size_t textureSwitches = 0;  // draws whose texture is not the previous textured draw's
        size_t turnedQuads = 0;      // software: quads drawn upright from turned copies
        size_t triangles = 0;      // triangles handed to SDL
        size_t clippedAway = 0;    // queue triangles that lay wholly outside their clip
        size_t uploads = 0;        // textures made this frame
        size_t textRendered = 0;   // text images made this frame
    };

    // Neither is owned; both must outlive this renderer. `fonts` may be null (no text).
    SdlRenderer(SDL_Renderer* sdl, SdlFonts* fonts);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the whole output, draws the queue letter-boxed and flushes SDL's
    // command buffer; presenting is the caller's.
    void render(const RenderQueue& queue, const Size& visibleSize) override;

    // The colour of the bars and of the picture where nothing is drawn.
    void setClearColor(const Color4B& c) { m_clear = c; }
    // Where the last frame sat in the output.
    const Letterbox& letterbox() const { return m_box; }
    const Stats& lastFrameStats() const { return m_stats; }
    // Whether premultiplied alpha is blended as such (false: converted at upload).
    bool blendsPremultiplied() const { return m_customBlend; }
    size_t textCacheSize() const { return m_text.size(); }
    size_t textureCount() const { return m_handles.size(); }

    // The SDL texture for a Texture2D, made now if needed; null when SDL
    // refused it (logged once per texture).
    SDL_Texture* textureFor(Texture2D* texture);

    // The render device lost its textures (Android's GL context went): every
    // live texture is made again now from its Texture2D's pixels; text images
    // are made again when next drawn. Returns how many textures were made.
    size_t recreateTextures();
    // The Texture2Ds this renderer holds textures of (for a renderer that replaces it).
    std::vector<Texture2D*> liveTextures() const;

    // The whole output as RGBA8888 with opaque alpha; false (logged) when
    // SDL cannot read it back.
    bool readPixels(Image& out) const;

    // What SDL calls its renderer ("software", "opengl", ...).
    std::string rendererName() const;

private:
    struct Handle;
    struct Turns;
    struct Unit;
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, std::string, int, int, int>;

    static void destroyHandle(void* handle);
    void drawTriangles(const DrawCommand& cmd, const std::vector<Vertex>& verts);
    void drawText(const DrawCommand& cmd);
    SDL_Texture* upload(const Texture2D& texture, bool transpose);
    // Picks the blend mode (and, in software, the turned copy of the texture) and emits.
    void submit(Handle* handle, SDL_Texture* texture, BlendMode blend, bool opaqueSource, const Vertex* v,
                size_t count);
    void emit(SDL_Texture* texture, int blendMode, bool premultiplyColours, bool swapUV, const Vertex* v,
              size_t count);
    // Software: the turned copies of one picture of a texture; null when it is too
    // large, past the budget, or SDL refused them.
    Turns* turnsFor(Handle& h, const TurnedQuad& quad);
    void drawTurn(Turns& t, int step);
    // Software: whether a rectangle of a handle's texture is opaque throughout (cached).
    bool opaqueRect(Handle& h, const TurnedQuad& quad);
    void emitTurns(Turns& t, int blendMode, const Vertex* v, const Unit* units, size_t count);
    void pushClip(const DrawCommand& cmd, const std::vector<Vertex>& verts);
    // Cuts triangles to the clip in force (or, in software, to the picture);
    // false when nothing is left.
    bool cut(const Vertex*& v, size_t& count);
    TextEntry* textFor(const std::string& text, const std::string& font, int pixelSize, int align, int wrap);
    void evictText();

    SDL_Renderer* m_sdl;
    SdlFonts* m_fonts;
    Letterbox m_box;
    Color4B m_clear{0, 0, 0, 255};
    bool m_customBlend = false;
    int m_customBlendMode = 0;  // SDL_BlendMode for premultiplied alpha
    int m_customAddMode = 0;    // SDL_BlendMode for additive light from premultiplied pictures
    int m_maxTextureSize = 0;   // 0: no limit known
    bool m_reportedGeometry = false;
    bool m_software = false;    // SDL's software renderer, with its quirks
    Stats m_stats;
    SDL_Texture* m_lastTexture = nullptr;  // of this frame's last textured draw
    uint64_t m_frame = 0;

    std::unordered_set<Handle*> m_handles;
    std::vector<ClipRegion> m_clips;  // innermost last; each already meets its outer ones and the picture
    ClipRegion m_picture;             // the visible rectangle
    Size m_pictureSize;
    std::vector<Vertex> m_clipped;
    std::vector<SDL_Vertex> m_sdlVerts;
    std::vector<Unit> m_units;
    std::vector<Vertex> m_gathered;
    std::vector<Turns*> m_turnedPictures;
    size_t m_turnsBytes = 0;
    bool m_reportedTurnsBudget = false;
    std::map<TextKey, TextEntry> m_text;
};

}  // namespace engine
