#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/sdl/SdlFonts.h"

namespace engine {

// Software only: one small picture (a rectangle of a texture) turned by each of
// kTurnSteps steps of a whole turn, the copies side by side in one texture, so
// that a turned quad of it is an upright rectangle copy (SDL's fast path) and a
// batch of them one draw. Cells are drawn when first needed.
struct SdlRenderer::Turns {
    SDL_Texture* texture = nullptr;  // null: SDL refused it
    int x = 0, y = 0, w = 0, h = 0;  // the picture in its texture, pixels
    int cellW = 0, cellH = 0;        // a cell: the turned picture fits, centred on whole pixels
    int columns = 0;
    size_t bytes = 0;                  // of its texture, counted against the budget
    std::vector<uint8_t> made;         // per step
    std::vector<SDL_Rect> ink;         // per step: where its pixels are, within its cell (empty: none)
    std::vector<float> premultiplied;  // the picture, RGBA premultiplied, for sampling
};

struct SdlRenderer::Handle {
    SDL_Texture* texture = nullptr;     // null: SDL refused it; not retried
    SDL_Texture* transposed = nullptr;  // software only: x and y swapped, made on first need
    bool transposeFailed = false;
    SdlRenderer* owner = nullptr;       // null once that renderer is gone
    Texture2D* source = nullptr;        // the texture owns the handle, so it outlives it
    bool opaque = false;                // every pixel's alpha is full
    std::map<std::array<int, 4>, Turns> turns;  // software only: by picture rectangle
    std::map<std::array<int, 4>, bool> opaqueRects;  // software only: whether a rectangle's pixels are all opaque

    // Returns the bytes of turned copies it let go of.
    size_t dropTextures() {
        if (texture) SDL_DestroyTexture(texture);
        if (transposed) SDL_DestroyTexture(transposed);
        texture = transposed = nullptr;
        size_t freed = 0;
        for (auto& t : turns) {
            if (t.second.texture) SDL_DestroyTexture(t.second.texture);
            freed += t.second.bytes;
        }
        turns.clear();
        return freed;
    }
};

// A quad's picture seen as an upright rectangle of its texture (pixels), turned
// by `angle` (radians, screen y down) and scaled by `scale` about `centre`.
struct TurnedQuad {
    int x = 0, y = 0, w = 0, h = 0;
    float angle = 0, scale = 0;
    Vec2 centre;
    bool upright = false;  // its sides already run along the screen's axes, unturned
};

namespace {

SDL_Color toSdl(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

uint8_t mulByte(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Straight alpha from premultiplied RGBA8888 bytes, in place.
void unpremultiply8888(std::vector<uint8_t>& px) {
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t k = 0; k < 3; ++k) px[i + k] = static_cast<uint8_t>(std::min(255u, (px[i + k] * 255u + a / 2) / a));
    }
}

// straight[a][c]: the straight colour of premultiplied c at alpha a, as unpremultiply8888 makes it.
using UnpremultiplyTable = std::array<std::array<uint8_t, 256>, 256>;
const UnpremultiplyTable& unpremultiplyTable() {
    static const UnpremultiplyTable table = [] {
        UnpremultiplyTable t{};
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) t[a][c] = static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
        return t;
    }();
    return table;
}

bool isLittleEndian() { return SDL_BYTEORDER == SDL_LIL_ENDIAN; }

bool isOpaque(const Texture2D& t) {
    const std::vector<uint8_t>& d = t.getData();
    if (t.getPixelFormat() == PixelFormat::RGBA4444) {
        for (size_t i = 0; i + 1 < d.size(); i += 2)
            if ((d[i] & 0x0F) != 0x0F) return false;  // alpha is the low nibble of the little-endian word
        return true;
    }
    for (size_t i = 3; i < d.size(); i += 4)
        if (d[i] != 255) return false;
    return true;
}

// Whether a triangle's texture runs exactly across its screen axes (u follows
// y, v follows x): a frame stored turned by 90 degrees, which a copy of the
// texture with x and y swapped draws as an upright rectangle. A triangle turned
// by any other angle stays with the texture itself: no copy makes it upright.
bool isTurned(const Vertex* t) {
    const float px1 = t[1].pos.x - t[0].pos.x, py1 = t[1].pos.y - t[0].pos.y;
    const float px2 = t[2].pos.x - t[0].pos.x, py2 = t[2].pos.y - t[0].pos.y;
    const float det = px1 * py2 - px2 * py1;
    if (det == 0) return false;
    const float u1 = t[1].uv.x - t[0].uv.x, v1 = t[1].uv.y - t[0].uv.y;
    const float u2 = t[2].uv.x - t[0].uv.x, v2 = t[2].uv.y - t[0].uv.y;
    // d(uv)/d(xy) = [u1 u2; v1 v2] * inverse([px1 px2; py1 py2]), times det.
    const float dudx = u1 * py2 - u2 * py1, dudy = u2 * px1 - u1 * px2;
    const float dvdx = v1 * py2 - v2 * py1, dvdy = v2 * px1 - v1 * px2;
    const float across = std::fabs(dudy) + std::fabs(dvdx), along = std::fabs(dudx) + std::fabs(dvdy);
    return across > 0 && along <= 1e-4f * across;
}

bool sameVertex(const Vertex& a, const Vertex& b) { return a.pos == b.pos && a.uv == b.uv && a.color == b.color; }

// Six vertices as a sprite's quad is queued (lower-left, lower-right,
// upper-left, then upper-left, lower-right, upper-right), of one colour.
bool isQuad(const Vertex* v) {
    return sameVertex(v[3], v[2]) && sameVertex(v[4], v[1]) && v[0].color == v[1].color && v[0].color == v[2].color &&
           v[0].color == v[5].color;
}

bool wholePixel(float f, int& out) {
    out = static_cast<int>(std::lround(f));
    return std::fabs(f - static_cast<float>(out)) < 0.01f;
}

// False for a quad that is no turned rectangle of an upright picture (sheared,
// mirrored, stretched unevenly, or cut out of whole pixels).
bool turnedQuad(const Vertex* v, int tw, int th, const Letterbox& box, TurnedQuad& out) {
    const Vec2 p0 = box.worldToPixel(v[0].pos), p1 = box.worldToPixel(v[1].pos), p2 = box.worldToPixel(v[2].pos),
               p3 = box.worldToPixel(v[5].pos);
    if (v[1].uv.y != v[0].uv.y || v[2].uv.x != v[0].uv.x || v[5].uv.x != v[1].uv.x || v[5].uv.y != v[2].uv.y)
        return false;
    const float du = (v[1].uv.x - v[0].uv.x) * static_cast<float>(tw),
                dv = (v[2].uv.y - v[0].uv.y) * static_cast<float>(th);
    if (std::fabs(du) < 1 || std::fabs(dv) < 1) return false;
    const Vec2 a((p1.x - p0.x) / du, (p1.y - p0.y) / du), b((p2.x - p0.x) / dv, (p2.y - p0.y) / dv);
    const float sa = std::hypot(a.x, a.y), sb = std::hypot(b.x, b.y);
    if (!(sa > 0) || !(sb > 0) || std::fabs(sa - sb) > 0.02f * std::max(sa, sb)) return false;
    if (std::fabs(a.x * b.x + a.y * b.y) > 0.02f * sa * sb || a.x * b.y - a.y * b.x <= 0) return false;
    if (std::fabs(p3.x - (p1.x + p2.x - p0.x)) > 0.5f || std::fabs(p3.y - (p1.y + p2.y - p0.y)) > 0.5f) return false;
    if (!wholePixel(std::min(v[0].uv.x, v[1].uv.x) * static_cast<float>(tw), out.x) ||
        !wholePixel(std::min(v[0].uv.y, v[2].uv.y) * static_cast<float>(th), out.y) ||
        !wholePixel(std::fabs(du), out.w) || !wholePixel(std::fabs(dv), out.h))
        return false;
    out.angle = std::atan2(a.y, a.x);
    out.scale = 0.5f * (sa + sb);
    out.centre = Vec2(0.5f * (p1.x + p2.x), 0.5f * (p1.y + p2.y));
    out.upright = a.y == 0 && b.x == 0 && a.x > 0 && b.y > 0;
    return true;
}

}  // namespace

// A triangle, or the quad of two, of a batch drawn in software.
struct SdlRenderer::Unit {
    size_t at = 0, size = 3;
    bool turned = false;     // a frame stored turned
    bool solid = false;      // an upright quad of opaque pixels at full opacity: a plain copy
    Turns* turns = nullptr;  // drawn from turned copies
    TurnedQuad quad;
};

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, SdlFonts* fonts) : m_sdl(sdl), m_fonts(fonts) {
    if (!m_sdl) {
        log("renderer: no SDL renderer; nothing will be drawn");
        return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_sdl, &info) == 0)
        m_maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
    // Custom blend modes are a GPU renderer's; try one on a scratch texture.
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    m_customBlendMode = static_cast<int>(premultiplied);
    // Additive light from a premultiplied picture: its colour is already weighed by its alpha.
    m_customAddMode =
        static_cast<int>(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                                    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD));
    if (SDL_Texture* probe = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        m_customBlend = SDL_SetTextureBlendMode(probe, premultiplied) == 0 &&
                        SDL_SetRenderDrawBlendMode(m_sdl, premultiplied) == 0;
        SDL_DestroyTexture(probe);
    }
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    m_software = rendererName() == "software";
}

SdlRenderer::~SdlRenderer() {
    // The Texture2Ds may live on (in the texture cache); they keep their handle
    // and drop it later, but SDL's textures must go with SDL's renderer.
    for (Handle* h : m_handles) {
        h->dropTextures();
        h->owner = nullptr;
    }
    m_handles.clear();
    for (auto& e : m_text)
        if (e.second.texture) SDL_DestroyTexture(e.second.texture);
    m_text.clear();
}

void SdlRenderer::destroyHandle(void* handle) {
    auto* h = static_cast<Handle*>(handle);
    if (h->owner) {
        h->owner->m_handles.erase(h);
        h->owner->m_turnsBytes -= std::min(h->owner->m_turnsBytes, h->dropTextures());
    }
    delete h;
}

std::string SdlRenderer::rendererName() const {
    SDL_RendererInfo info;
    if (!m_sdl || SDL_GetRendererInfo(m_sdl, &info) != 0 || !info.name) return "";
    return info.name;
}

SDL_Texture* SdlRenderer::upload(const Texture2D& t, bool transpose) {
    if (!t.hasPixels()) return nullptr;  // read for its size only: nothing to show
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    const bool unpremultiply = t.hasPremultipliedAlpha() && !m_customBlend;
    SDL_Texture* tex = nullptr;
    if (t.getPixelFormat() == PixelFormat::RGBA4444 && !unpremultiply && !m_software && !transpose &&
        isLittleEndian()) {
        // SDL's RGBA4444 is the same 16-bit word (R in the top nibble), in native order.
        tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA4444, SDL_TEXTUREACCESS_STATIC, w, h);
        if (tex) SDL_UpdateTexture(tex, nullptr, t.getData().data(), w * 2);
    } else {
        std::vector<uint8_t> converted;
        if (t.getPixelFormat() == PixelFormat::RGBA4444) converted = pixels::rgba4444To8888(t.getData().data(), n);
        const std::vector<uint8_t>& rgba = t.getPixelFormat() == PixelFormat::RGBA4444 ? converted : t.getData();
        if (m_software) {
            // Straight into the surface's own layout, in one pass: SDL then copies
            // rows instead of converting pixels.
            const int tw = transpose ? h : w, th = transpose ? w : h;
            tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
            void* out = nullptr;
            int pitch = 0;
            if (tex && SDL_LockTexture(tex, nullptr, &out, &pitch) == 0) {
                const UnpremultiplyTable& straight = unpremultiplyTable();
                auto* base = static_cast<uint8_t*>(out);
                // Along x the output steps by a pixel, or by a row when turned.
                const size_t step = transpose ? static_cast<size_t>(pitch) / 4 : 1;
                for (int y = 0; y < h; ++y) {
                    const uint8_t* p = &rgba[static_cast<size_t>(y) * w * 4];
                    uint32_t* o = transpose ? reinterpret_cast<uint32_t*>(base) + y
                                            : reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * pitch);
                    for (int x = 0; x < w; ++x, p += 4, o += step) {
                        const uint32_t a = p[3];
                        uint32_t r = p[0], g = p[1], b = p[2];
                        if (unpremultiply && a - 1 < 254) r = straight[a][r], g = straight[a][g], b = straight[a][b];
                        *o = a << 24 | r << 16 | g << 8 | b;
                    }
                }
                SDL_UnlockTexture(tex);
            }
        } else {
            std::vector<uint8_t> copy;
            const uint8_t* px = rgba.data();
            if (unpremultiply) {
                copy = rgba;
                unpremultiply8888(copy);
                px = copy.data();
            }
            tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
            if (tex) SDL_UpdateTexture(tex, nullptr, px, w * 4);
        }
    }
    if (tex) {
        // Smooth scaling costs the software renderer four times the time of a plain copy.
        SDL_SetTextureScaleMode(tex, m_software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        ++m_stats.uploads;
    } else {
        log("renderer: SDL made no texture of \"%s\" (%d x %d): %s", t.getKey().c_str(), w, h, SDL_GetError());
    }
    return tex;
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture) {
    if (!texture || !m_sdl) return nullptr;
    auto* h = static_cast<Handle*>(texture->getBackendHandle());
    if (h && h->owner == this) return h->texture;

    auto* fresh = new Handle();
    fresh->owner = this;
    fresh->source = texture;
    const int w = texture->getPixelsWide(), hgt = texture->getPixelsHigh();
    if (m_maxTextureSize > 0 && (w > m_maxTextureSize || hgt > m_maxTextureSize)) {
        log("renderer: texture \"%s\" is %d x %d, more than the %d pixels a side this renderer takes; not drawn",
            texture->getKey().c_str(), w, hgt, m_maxTextureSize);
    } else {
        fresh->texture = upload(*texture, false);
        fresh->opaque = fresh->texture && isOpaque(*texture);
    }
    m_handles.insert(fresh);
    texture->setBackendHandle(fresh, &SdlRenderer::destroyHandle);  // drops a stale handle
    return fresh->texture;
}

size_t SdlRenderer::recreateTextures() {
    for (auto& e : m_text)
        if (e.second.texture) SDL_DestroyTexture(e.second.texture);
    m_text.clear();
    size_t made = 0;
    for (Handle* h : m_handles) {
        m_turnsBytes -= std::min(m_turnsBytes, h->dropTextures());
        h->transposeFailed = false;
        if (!h->source) continue;
        const int w = h->source->getPixelsWide(), hgt = h->source->getPixelsHigh();
        if (m_maxTextureSize > 0 && (w > m_maxTextureSize || hgt > m_maxTextureSize)) continue;  // never was drawn
        h->texture = upload(*h->source, false);
        if (h->texture) ++made;
    }
    log("renderer: the render device was reset; %zu of %zu textures made again", made, m_handles.size());
    return made;
}

std::vector<Texture2D*> SdlRenderer::liveTextures() const {
    std::vector<Texture2D*> out;
    for (const Handle* h : m_handles)
        if (h->source) out.push_back(h->source);
    return out;
}

void SdlRenderer::render(const RenderQueue& queue, const Size& visibleSize) {
    m_stats = Stats();
    m_lastTexture = nullptr;
    ++m_frame;
    if (!m_sdl) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_sdl, &w, &h);
    const View* view = Director::getInstance()->getView();
    m_box = Letterbox::fit(visibleSize, w, h, view ? view->getSafeInsets() : EdgeInsets());

    SDL_RenderSetClipRect(m_sdl, nullptr);
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_sdl, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    SDL_RenderClear(m_sdl);
    if (m_box.scale <= 0) {
        SDL_RenderFlush(m_sdl);
        return;
    }
    const SDL_Rect viewport{m_box.viewportX(), m_box.viewportY(), m_box.viewportWidth(), m_box.viewportHeight()};
    SDL_RenderSetClipRect(m_sdl, &viewport);

    m_clips.clear();
    const float pw = m_box.visible.width, ph = m_box.visible.height;
    if (m_picture.empty() || m_pictureSize != m_box.visible) {
        // A point of margin so that nothing at the very edge is lost.
        m_picture = ClipRegion::fromTriangles({{-1, -1}, {pw + 1, -1}, {-1, ph + 1}, {-1, ph + 1}, {pw + 1, -1}, {pw + 1, ph + 1}});
        m_pictureSize = m_box.visible;
    }
    const std::vector<Vertex>& verts = queue.vertices();
    for (const DrawCommand& cmd : queue.commands()) {
        switch (cmd.kind) {
            case DrawCommand::Kind::Triangles:
                drawTriangles(cmd, verts);
                break;
            case DrawCommand::Kind::ClipBegin:
                pushClip(cmd, verts);
                break;
            case DrawCommand::Kind::ClipEnd:
                if (!m_clips.empty()) m_clips.pop_back();
                break;
            case DrawCommand::Kind::Text:
                drawText(cmd);
                break;
        }
    }
    m_clips.clear();
    SDL_RenderSetClipRect(m_sdl, nullptr);
    SDL_RenderFlush(m_sdl);
    evictText();
}

void SdlRenderer::pushClip(const DrawCommand& cmd, const std::vector<Vertex>& verts) {
    std::vector<Vec2> stencil;
    if (cmd.first <= verts.size() && cmd.count <= verts.size() - cmd.first) {
        stencil.reserve(cmd.count);
        for (size_t i = 0; i < cmd.count; ++i) stencil.push_back(verts[cmd.first + i].pos);
    }
    // An inverted stencil lets through the rest of the picture; any region
    // ends at the picture's edge (see drawTriangles).
    const Rect picture(-1, -1, m_box.visible.width + 2, m_box.visible.height + 2);
    ClipRegion region = cmd.inverted ? ClipRegion::complementOf(stencil, picture) : ClipRegion::fromTriangles(stencil);
    region = region.intersect(m_clips.empty() ? m_picture : m_clips.back());
    m_clips.push_back(std::move(region));
}

bool SdlRenderer::cut(const Vertex*& v, size_t& count) {
    const ClipRegion* region = m_clips.empty() ? nullptr : &m_clips.back();
    if (!region && m_software) {
        // SDL's software renderer makes scratch surfaces as large as what it
        // is asked to draw: geometry reaching far past the picture is cut to it
        // first, so that absurd sizes cannot ask for absurd memory.
        const float margin = 64, w = m_box.visible.width, h = m_box.visible.height;
        for (size_t i = 0; i < count && !region; ++i) {
            const Vec2& p = v[i].pos;
            if (!(p.x >= -margin && p.y >= -margin && p.x <= w + margin && p.y <= h + margin)) region = &m_picture;
        }
    }
    if (!region) return true;
    m_clipped.clear();
    if (!region->empty()) region->clipTriangles(v, count, m_clipped);
    v = m_clipped.data();
    count = m_clipped.size();
    return count > 0;
}

void SdlRenderer::drawTriangles(const DrawCommand& cmd, const std::vector<Vertex>& verts) {
    if (cmd.first > verts.size() || cmd.count > verts.size() - cmd.first) return;  // a queue never does this
    const Vertex* v = verts.data() + cmd.first;
    size_t count = cmd.count - cmd.count % 3;
    if (count == 0) return;
    if (!cut(v, count)) {
        m_stats.clippedAway += count / 3;
        return;
    }

    Handle* h = nullptr;
    if (cmd.texture) {
        if (!textureFor(cmd.texture)) return;
        h = static_cast<Handle*>(cmd.texture->getBackendHandle());
    }
    submit(h, h ? h->texture : nullptr, cmd.blend, h ? h->opaque : true, v, count);
}

void SdlRenderer::submit(Handle* h, SDL_Texture* texture, BlendMode blend, bool opaqueSource, const Vertex* v,
                         size_t count) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    bool premultiplyColours = false;
    bool solid = opaqueSource && blend != BlendMode::Additive;
    for (size_t i = 0; i < count && solid; ++i) solid = v[i].color.a == 255;
    if (solid) {
        // Nothing shows through: a plain copy is the same picture, and far
        // cheaper for the software renderer.
        mode = SDL_BLENDMODE_NONE;
    } else if (blend == BlendMode::Additive) {
        mode = SDL_BLENDMODE_ADD;
        if (m_customBlend && h && h->source && h->source->hasPremultipliedAlpha()) {
            mode = static_cast<SDL_BlendMode>(m_customAddMode);
            premultiplyColours = true;
        }
    } else if (blend == BlendMode::Premultiplied && m_customBlend) {
        mode = static_cast<SDL_BlendMode>(m_customBlendMode);
        premultiplyColours = true;  // opacity must dim colour as well as alpha
    }
    if (!h || !m_software) {
        emit(texture, mode, premultiplyColours, false, v, count);
        return;
    }
    // SDL's software renderer draws two triangles that make an upright
    // rectangle as one rectangle copy, and other triangles slowly, one pixel
    // at a time. So in software:
    // - frames stored turned in their sheet are drawn from a copy of the
    //   texture with x and y swapped, where they are upright rectangles again;
    // - small pictures drawn turned by any angle as light (sparks, additive)
    //   are drawn from their turned copies (see Turns), upright rectangles too.
    //   Once one quad of a picture in this batch is turned, all of them are,
    //   so that turning alone never splits a batch. (Light adds up in any
    //   order; other turned pictures stay triangles, in their order.)
    // - upright opaque pictures at full opacity are plain copies.
    const int tw = h->source ? h->source->getPixelsWide() : 0, th = h->source ? h->source->getPixelsHigh() : 0;
    std::vector<Unit>& units = m_units;
    units.clear();
    std::vector<Turns*>& turnedPictures = m_turnedPictures;
    turnedPictures.clear();
    for (size_t i = 0; i + 3 <= count;) {
        Unit u;
        u.at = i;
        if (i + 6 <= count && isQuad(v + i)) {
            u.size = 6;
            if (blend == BlendMode::Additive && turnedQuad(v + i, tw, th, m_box, u.quad) && !u.quad.upright) {
                u.turns = turnsFor(*h, u.quad);
                if (u.turns && std::find(turnedPictures.begin(), turnedPictures.end(), u.turns) == turnedPictures.end())
                    turnedPictures.push_back(u.turns);
            }
        }
        if (!u.turns) u.turned = isTurned(v + i);
        // Opaque pictures in a sheet that is not (board tiles among the pieces), as
        // a wholly opaque texture's are: the same pixels, far cheaper.
        if (u.size == 6 && !u.turned && mode == SDL_BLENDMODE_BLEND && v[i].color.a == 255 &&
            turnedQuad(v + i, tw, th, m_box, u.quad) && u.quad.upright)
            u.solid = opaqueRect(*h, u.quad);
        units.push_back(u);
        i += u.size;
    }
    if (!turnedPictures.empty()) {
        // The picture's unturned quads join its turned ones (step 0 is the picture itself).
        for (Unit& u : units) {
            if (u.turns || u.size != 6 || !u.quad.upright) continue;
            for (Turns* t : turnedPictures)
                if (t->x == u.quad.x && t->y == u.quad.y && t->w == u.quad.w && t->h == u.quad.h) {
                    u.turns = t;
                    u.turned = false;
                }
        }
    }
    // Light adds up in any order: each picture's quads go together, so that the few
    // that are no clean rectangle (a spark shrunk to nothing) split nothing.
    if (blend == BlendMode::Additive && !turnedPictures.empty())
        std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
            return (a.turns ? 0 : 1) < (b.turns ? 0 : 1) || (a.turns && b.turns && a.turns < b.turns);
        });
    for (size_t first = 0; first < units.size();) {
        size_t last = first + 1;
        while (last < units.size() && units[last].turns == units[first].turns &&
               (units[first].turns ||
                (units[last].turned == units[first].turned && units[last].solid == units[first].solid)))
            ++last;
        size_t from = units[first].at, to = units[last - 1].at + units[last - 1].size;
        const Vertex* run = v;
        if (!units[first].turns) {
            // Units put together out of their order (light) are gathered first.
            bool contiguous = true;
            for (size_t k = first + 1; k < last && contiguous; ++k)
                contiguous = units[k].at == units[k - 1].at + units[k - 1].size;
            if (!contiguous) {
                m_gathered.clear();
                for (size_t k = first; k < last; ++k)
                    m_gathered.insert(m_gathered.end(), v + units[k].at, v + units[k].at + units[k].size);
                run = m_gathered.data();
                from = 0;
                to = m_gathered.size();
            }
        }
        if (Turns* t = units[first].turns) {
            emitTurns(*t, mode, v, units.data() + first, last - first);
        } else if (units[first].turned) {
            if (!h->transposed && !h->transposeFailed && h->source) {
                h->transposed = upload(*h->source, true);
                h->transposeFailed = !h->transposed;
            }
            if (h->transposed) emit(h->transposed, mode, premultiplyColours, true, run + from, to - from);
        } else {
            emit(texture, units[first].solid ? SDL_BLENDMODE_NONE : mode, premultiplyColours, false, run + from,
                 to - from);
        }
        first = last;
    }
}

bool SdlRenderer::opaqueRect(Handle& h, const TurnedQuad& q) {
    const std::array<int, 4> key{q.x, q.y, q.w, q.h};
    auto it = h.opaqueRects.find(key);
    if (it != h.opaqueRects.end()) return it->second;
    bool opaque = h.source && h.source->hasPixels() && q.x >= 0 && q.y >= 0 &&
                  q.x + q.w <= h.source->getPixelsWide() && q.y + q.h <= h.source->getPixelsHigh();
    if (opaque) {
        const uint8_t* d = h.source->getData().data();
        const bool is4444 = h.source->getPixelFormat() == PixelFormat::RGBA4444;
        const size_t sw = static_cast<size_t>(h.source->getPixelsWide());
        for (int y = q.y; opaque && y < q.y + q.h; ++y)
            for (int x = q.x; opaque && x < q.x + q.w; ++x) {
                const size_t at = static_cast<size_t>(y) * sw + static_cast<size_t>(x);
                opaque = is4444 ? (d[at * 2] & 0x0F) == 0x0F : d[at * 4 + 3] == 255;
            }
    }
    h.opaqueRects[key] = opaque;
    return opaque;
}

SdlRenderer::Turns* SdlRenderer::turnsFor(Handle& h, const TurnedQuad& q) {
    if (!h.source || !h.source->hasPixels() || q.w > kMaxTurnedSide || q.h > kMaxTurnedSide || q.x < 0 || q.y < 0 ||
        q.x + q.w > h.source->getPixelsWide() || q.y + q.h > h.source->getPixelsHigh())
        return nullptr;
    const std::array<int, 4> key{q.x, q.y, q.w, q.h};
    auto it = h.turns.find(key);
    if (it != h.turns.end()) return it->second.texture ? &it->second : nullptr;
    Turns t;
    t.x = q.x, t.y = q.y, t.w = q.w, t.h = q.h;
    // Room for the picture at any angle, with the picture itself on whole pixels at step 0.
    const int diagonal = static_cast<int>(std::ceil(std::hypot(q.w, q.h))) + 2;
    t.cellW = diagonal + ((diagonal - q.w) & 1);
    t.cellH = diagonal + ((diagonal - q.h) & 1);
    t.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kTurnSteps))));
    const int rows = (kTurnSteps + t.columns - 1) / t.columns;
    const size_t bytes = static_cast<size_t>(t.cellW) * t.columns * t.cellH * rows * 4;
    if (m_turnsBytes + bytes > kTurnsBudgetBytes) {
        if (!m_reportedTurnsBudget)
            log("renderer: turned copies would pass %zu bytes; more turned pictures are drawn as triangles",
                kTurnsBudgetBytes);
        m_reportedTurnsBudget = true;
        return nullptr;
    }
    t.texture = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.cellW * t.columns,
                                  t.cellH * rows);
    if (t.texture) {
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
        m_turnsBytes += bytes;
        t.bytes = bytes;
        t.made.assign(kTurnSteps, 0);
        t.ink.assign(kTurnSteps, SDL_Rect{0, 0, 0, 0});
        // The picture, premultiplied, so that sampling between pixels does not darken edges.
        const Texture2D& src = *h.source;
        const int sw = src.getPixelsWide();
        const std::vector<uint8_t>& d = src.getData();
        t.premultiplied.resize(static_cast<size_t>(q.w) * q.h * 4);
        for (int y = 0; y < q.h; ++y)
            for (int x = 0; x < q.w; ++x) {
                const size_t at = static_cast<size_t>(q.y + y) * sw + (q.x + x);
                float px[4];
                if (src.getPixelFormat() == PixelFormat::RGBA4444) {
                    const unsigned w = d[at * 2] | d[at * 2 + 1] << 8;
                    for (int k = 0; k < 4; ++k) px[k] = static_cast<float>((w >> (12 - 4 * k)) & 15) * 17.f;
                } else {
                    for (int k = 0; k < 4; ++k) px[k] = d[at * 4 + k];
                }
                const float alpha = px[3] / 255.f;
                float* out = &t.premultiplied[(static_cast<size_t>(y) * q.w + x) * 4];
                for (int k = 0; k < 3; ++k) out[k] = src.hasPremultipliedAlpha() ? px[k] : px[k] * alpha;
                out[3] = px[3];
            }
    } else {
        log("renderer: SDL made no turned copies of \"%s\": %s", h.source->getKey().c_str(), SDL_GetError());
    }
    auto& stored = h.turns[key] = std::move(t);
    return stored.texture ? &stored : nullptr;
}

void SdlRenderer::drawTurn(Turns& t, int step) {
    t.made[static_cast<size_t>(step)] = 1;
    const double angle = 2 * M_PI * step / kTurnSteps;
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    std::vector<uint32_t> cell(static_cast<size_t>(t.cellW) * t.cellH, 0);
    int left = t.cellW, right = -1, top = t.cellH, bottom = -1;
    auto at = [&t](int x, int y, int k) -> float {
        if (x < 0 || y < 0 || x >= t.w || y >= t.h) return 0.f;
        return t.premultiplied[(static_cast<size_t>(y) * t.w + x) * 4 + k];
    };
    for (int y = 0; y < t.cellH; ++y)
        for (int x = 0; x < t.cellW; ++x) {
            // The picture's point under this pixel's centre, turned back.
            const float dx = static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(t.cellW);
            const float dy = static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(t.cellH);
            const float sx = c * dx + s * dy + 0.5f * static_cast<float>(t.w) - 0.5f;
            const float sy = -s * dx + c * dy + 0.5f * static_cast<float>(t.h) - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            if (x0 < -1 || y0 < -1 || x0 >= t.w || y0 >= t.h) continue;
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            float px[4];
            for (int k = 0; k < 4; ++k)
                px[k] = (at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx) * (1 - fy) +
                        (at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx) * fy;
            if (px[3] < 0.5f) continue;
            // Back to straight alpha, as the software renderer blends.
            uint8_t straight[3];
            for (int k = 0; k < 3; ++k)
                straight[k] = static_cast<uint8_t>(std::min(255.f, std::round(px[k] * 255.f / px[3])));
            const auto alpha = static_cast<uint8_t>(std::min(255.f, std::round(px[3])));
            cell[static_cast<size_t>(y) * t.cellW + x] =
                uint32_t(alpha) << 24 | uint32_t(straight[0]) << 16 | uint32_t(straight[1]) << 8 | straight[2];
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // Only the inked part is drawn: the cell's corners are empty at most angles.
    if (right >= left) t.ink[static_cast<size_t>(step)] = SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    const SDL_Rect r{(step % t.columns) * t.cellW, (step / t.columns) * t.cellH, t.cellW, t.cellH};
    SDL_UpdateTexture(t.texture, &r, cell.data(), t.cellW * 4);
}

void SdlRenderer::emitTurns(Turns& t, int blendMode, const Vertex* v, const Unit* units, size_t count) {
    int tw = 1, th = 1;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &tw, &th);
    SDL_SetTextureBlendMode(t.texture, static_cast<SDL_BlendMode>(blendMode));
    const float du = 1e-3f / static_cast<float>(tw), dv = 1e-3f / static_cast<float>(th);
    m_sdlVerts.resize(count * 6);
    size_t quads = 0;
    for (size_t i = 0; i < count; ++i) {
        const TurnedQuad& q = units[i].quad;
        if (v[units[i].at].color.a == 0) continue;  // adds nothing, covers nothing
        int step = static_cast<int>(std::lround(q.angle / (2 * M_PI) * kTurnSteps)) % kTurnSteps;
        if (step < 0) step += kTurnSteps;
        if (!t.made[static_cast<size_t>(step)]) drawTurn(t, step);
        const SDL_Rect& ink = t.ink[static_cast<size_t>(step)];
        if (ink.w == 0) continue;
        // The cell's centre sits on the quad's centre.
        const float cx = 0.5f * static_cast<float>(t.cellW), cy = 0.5f * static_cast<float>(t.cellH);
        const float x0 = std::round(q.centre.x + (static_cast<float>(ink.x) - cx) * q.scale);
        const float x1 = std::round(q.centre.x + (static_cast<float>(ink.x + ink.w) - cx) * q.scale);
        const float y0 = std::round(q.centre.y + (static_cast<float>(ink.y) - cy) * q.scale);
        const float y1 = std::round(q.centre.y + (static_cast<float>(ink.y + ink.h) - cy) * q.scale);
        if (x1 <= x0 || y1 <= y0) continue;

        const int cellX = (step % t.columns) * t.cellW + ink.x, cellY = (step / t.columns) * t.cellH + ink.y;
        const float u0 = static_cast<float>(cellX) / static_cast<float>(tw) + du;
        const float v0 = static_cast<float>(cellY) / static_cast<float>(th) + dv;
        const float u1 = std::min(1.f, static_cast<float>(cellX + ink.w) / static_cast<float>(tw) + du);
        const float v1 = std::min(1.f, static_cast<float>(cellY + ink.h) / static_cast<float>(th) + dv);
        const SDL_Color c = toSdl(v[units[i].at].color);
        SDL_Vertex* out = &m_sdlVerts[quads++ * 6];
        out[0] = {{x0, y1}, c, {u0, v1}};
        out[1] = {{x1, y1}, c, {u1, v1}};
        out[2] = {{x0, y0}, c, {u0, v0}};
        out[3] = out[2];
        out[4] = out[1];
        out[5] = {{x1, y0}, c, {u1, v0}};
    }
    if (quads == 0) return;
    count = quads;
    m_stats.turnedQuads += quads;
    if (SDL_RenderGeometry(m_sdl, t.texture, m_sdlVerts.data(), static_cast<int>(count * 6), nullptr, 0) != 0 &&
        !m_reportedGeometry) {
        log("renderer: SDL refused %zu vertices (%s)", count * 6, SDL_GetError());
        m_reportedGeometry = true;
    }
    ++m_stats.drawCalls;
    m_stats.triangles += count * 2;
    if (t.texture != m_lastTexture) {
        if (m_lastTexture) ++m_stats.textureSwitches;
        m_lastTexture = t.texture;
    }
}

void SdlRenderer::emit(SDL_Texture* texture, int blendMode, bool premultiplyColours, bool swapUV, const Vertex* v,
                       size_t count) {
    const auto mode = static_cast<SDL_BlendMode>(blendMode);
    int tw = 1, th = 1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        SDL_SetTextureBlendMode(texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(m_sdl, mode);
    }
    // The software renderer truncates texture coordinates to whole texels; a
    // thousandth of a texel keeps an edge at k/width from landing on k - 1.
    const float du = 1e-3f / static_cast<float>(std::max(1, tw)), dv = 1e-3f / static_cast<float>(std::max(1, th));
    m_sdlVerts.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Vec2 p = m_box.worldToPixel(v[i].pos);
        if (m_software) {
            // It also cuts positions down to whole pixels; rounding first
            // keeps an edge at 89.99999 from falling a pixel short.
            p = Vec2(std::round(p.x), std::round(p.y));
        }
        SDL_Vertex& out = m_sdlVerts[i];
        out.position = SDL_FPoint{p.x, p.y};
        Color4B c = v[i].color;
        if (premultiplyColours) {
            c.r = mulByte(c.r, c.a);
            c.g = mulByte(c.g, c.a);
            c.b = mulByte(c.b, c.a);
        }
        out.color = toSdl(c);
        const Vec2 uv = swapUV ? Vec2(v[i].uv.y, v[i].uv.x) : v[i].uv;
        out.tex_coord = SDL_FPoint{std::min(1.f, uv.x + du), std::min(1.f, uv.y + dv)};
    }
    // SDL takes an int count; a frame never comes near it, but never wrap.
    const size_t kChunk = 3 * 1000000;
    for (size_t at = 0; at < count; at += kChunk) {
        const size_t n = std::min(kChunk, count - at);
        if (SDL_RenderGeometry(m_sdl, texture, m_sdlVerts.data() + at, static_cast<int>(n), nullptr, 0) != 0 &&
            !m_reportedGeometry) {
            log("renderer: SDL refused %zu vertices (%s)", n, SDL_GetError());
            m_reportedGeometry = true;
        }
        ++m_stats.drawCalls;
    }
    if (texture && texture != m_lastTexture) {
        if (m_lastTexture) ++m_stats.textureSwitches;
        m_lastTexture = texture;
    }
    m_stats.triangles += count / 3;
}

SdlRenderer::TextEntry* SdlRenderer::textFor(const std::string& text, const std::string& font, int pixelSize,
                                             int align, int wrap) {
    TextKey key(text, font, pixelSize, align, wrap);
    auto it = m_text.find(key);
    if (it != m_text.end()) {
        it->second.lastUsed = m_frame;
        return it->second.texture ? &it->second : nullptr;
    }
    TextEntry e;
    e.lastUsed = m_frame;
    if (SDL_Surface* s = m_fonts->renderWhite(text, font, pixelSize, align, wrap)) {
        if (m_maxTextureSize <= 0 || (s->w <= m_maxTextureSize && s->h <= m_maxTextureSize)) {
            e.texture = SDL_CreateTextureFromSurface(m_sdl, s);
            e.width = s->w;
            e.height = s->h;
        }
        SDL_FreeSurface(s);
        if (e.texture) SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        ++m_stats.textRendered;
    }
    // Failures are kept too, so that one bad label does not retry every frame.
    TextEntry& stored = m_text[key] = e;
    return stored.texture ? &stored : nullptr;
}

void SdlRenderer::evictText() {
    if (m_text.size() <= kMaxTextEntries / 4 && m_frame % 30 != 0) return;
    for (auto it = m_text.begin(); it != m_text.end();) {
        if (it->second.lastUsed + kTextKeepFrames < m_frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = m_text.erase(it);
        } else {
            ++it;
        }
    }
    while (m_text.size() > kMaxTextEntries) {
        auto oldest = m_text.begin();
        for (auto it = m_text.begin(); it != m_text.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        m_text.erase(oldest);
    }
}

void SdlRenderer::drawText(const DrawCommand& cmd) {
    if (!m_fonts || cmd.text.empty() || cmd.textColor.a == 0) return;
    const AffineTransform& t = cmd.transform;
    const float worldScale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
    const float pxPerPoint = worldScale * m_box.scale;
    if (!(pxPerPoint > 0) || !std::isfinite(pxPerPoint) || !(cmd.fontSize > 0)) return;
    const float wantPx = cmd.fontSize * pxPerPoint;
    if (!std::isfinite(wantPx) || wantPx < 1.f) return;  // too small to read
    const int px = std::min(SdlFonts::kMaxPixelSize, static_cast<int>(std::lround(wantPx)));
    int wrap = 0;
    if (cmd.box.width > 0) {
        // Only text wider than its box is broken; the slack absorbs hinting
        // differences between the measured and the drawn size.
        const float boxPx = cmd.box.width * pxPerPoint * 1.05f + 2.f;
        wrap = boxPx < 1e6f ? static_cast<int>(std::ceil(boxPx)) : 0;
    }
    TextEntry* e = textFor(cmd.text, cmd.font, px, cmd.hAlign, wrap);
    if (!e) return;

    // The image is drawn texel for pixel, placed in the label's box; only
    // text larger than we render is stretched, to keep to its measured size.
    const float stretch = wantPx > static_cast<float>(px) + 1.f ? wantPx / static_cast<float>(px) : 1.f;
    const float w = e->width * stretch / pxPerPoint, h = e->height * stretch / pxPerPoint;
    float x0 = 0;
    if (cmd.hAlign == 1) x0 = (cmd.box.width - w) * 0.5f;
    if (cmd.hAlign == 2) x0 = cmd.box.width - w;
    const float y0 = (cmd.box.height - h) * 0.5f;
    Vec2 ll = t.apply({x0, y0}), lr = t.apply({x0 + w, y0}), ul = t.apply({x0, y0 + h}), ur = t.apply({x0 + w, y0 + h});
    if (t.b == 0 && t.c == 0) {
        // Unrotated text lands on whole pixels, or it blurs.
        const Vec2 at = m_box.worldToPixel(ul);
        const Vec2 shift((std::round(at.x) - at.x) / m_box.scale, -(std::round(at.y) - at.y) / m_box.scale);
        ll += shift;
        lr += shift;
        ul += shift;
        ur += shift;
    }
    const Color4B c = cmd.textColor;
    const Vertex quad[6] = {{ll, {0, 1}, c}, {lr, {1, 1}, c}, {ul, {0, 0}, c},
                            {ul, {0, 0}, c}, {lr, {1, 1}, c}, {ur, {1, 0}, c}};
    const Vertex* v = quad;
    size_t count = 6;
    if (!cut(v, count)) return;
    submit(nullptr, e->texture, BlendMode::Alpha, false, v, count);
}

bool SdlRenderer::readPixels(Image& out) const {
    int w = 0, h = 0;
    if (!m_sdl || SDL_GetRendererOutputSize(m_sdl, &w, &h) != 0 || w <= 0 || h <= 0) {
        log("renderer: no output to read back");
        return false;
    }
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(m_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
        log("renderer: cannot read the picture back: %s", SDL_GetError());
        return false;
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return out.initWithPixels(w, h, PixelFormat::RGBA8888, std::move(px));
}

}  // namespace engine
