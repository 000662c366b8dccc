#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/sdl/SdlFonts.h"

namespace engine {

struct SdlRenderer::Handle {
    SDL_Texture* texture = nullptr;     // null: SDL refused it; not retried
    SDL_Texture* transposed = nullptr;  // software only: x and y swapped, made on first need
    bool transposeFailed = false;
    SdlRenderer* owner = nullptr;       // null once that renderer is gone
    Texture2D* source = nullptr;        // the texture owns the handle, so it outlives it
    bool opaque = false;                // every pixel's alpha is full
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

// Whether a triangle's texture runs across its screen axes (u follows y, v
// follows x) rather than along them: a frame turned by 90 degrees.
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
    return std::fabs(dudx) + std::fabs(dvdy) < std::fabs(dudy) + std::fabs(dvdx);
}

}  // namespace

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
        if (h->texture) SDL_DestroyTexture(h->texture);
        if (h->transposed) SDL_DestroyTexture(h->transposed);
        h->texture = h->transposed = nullptr;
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
        if (h->texture) SDL_DestroyTexture(h->texture);
        if (h->transposed) SDL_DestroyTexture(h->transposed);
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
        std::vector<uint8_t> rgba = t.getPixelFormat() == PixelFormat::RGBA4444
                                        ? pixels::rgba4444To8888(t.getData().data(), n)
                                        : t.getData();
        if (unpremultiply) unpremultiply8888(rgba);
        if (m_software) {
            // The surface's own layout: SDL then copies rows instead of converting pixels.
            const int tw = transpose ? h : w, th = transpose ? w : h;
            std::vector<uint32_t> argb(n);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                    const size_t at = transpose ? static_cast<size_t>(x) * tw + y : static_cast<size_t>(y) * w + x;
                    argb[at] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                }
            tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
            if (tex) SDL_UpdateTexture(tex, nullptr, argb.data(), tw * 4);
        } else {
            tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
            if (tex) SDL_UpdateTexture(tex, nullptr, rgba.data(), w * 4);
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
        if (h->texture) SDL_DestroyTexture(h->texture);
        if (h->transposed) SDL_DestroyTexture(h->transposed);
        h->texture = h->transposed = nullptr;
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
    } else if (blend == BlendMode::Premultiplied && m_customBlend) {
        mode = static_cast<SDL_BlendMode>(m_customBlendMode);
        premultiplyColours = true;  // opacity must dim colour as well as alpha
    }
    if (!h || !m_software) {
        emit(texture, mode, premultiplyColours, false, v, count);
        return;
    }
    // SDL's software renderer draws two triangles that make an upright
    // rectangle as one rectangle copy, which cannot turn the picture (a frame
    // stored rotated in its sheet), and draws other triangles slowly. Turned
    // frames are drawn from a copy of the texture with x and y swapped, where
    // they are upright rectangles again.
    size_t runStart = 0;
    bool runTurned = isTurned(v);
    for (size_t i = 3; i <= count; i += 3) {
        const bool turned = i < count && isTurned(v + i);
        if (i < count && turned == runTurned) continue;
        SDL_Texture* tex = texture;
        if (runTurned) {
            if (!h->transposed && !h->transposeFailed && h->source) {
                h->transposed = upload(*h->source, true);
                h->transposeFailed = !h->transposed;
            }
            tex = h->transposed;
        }
        if (tex) emit(tex, mode, premultiplyColours, runTurned, v + runStart, i - runStart);
        runStart = i;
        runTurned = turned;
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
