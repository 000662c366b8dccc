/*
 * Builds the node tree that draws a tile map: a TileMapLayer for each tile layer of a TmxMapInfo,
 * holding a Sprite for each non-empty cell. Both factories end in build(), which first finds a
 * texture for each tileset and then walks the layers cell by cell. The map owns the TmxMapInfo
 * while its layers keep raw pointers into it, so that info must stay in place and unchanged for as
 * long as the layers are used. Grid rows count from the top, node positions from the bottom.
 */
#include "engine/TileMap.h"

#include <set>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

uint32_t TileMapLayer::getTileGIDAt(int col, int row) const { return m_info ? m_info->gidAt(col, row) : 0; }

// Gives nullptr for a cell outside the layer and for an empty one. The bounds use the same width
// and height that build() sized m_tiles with, which keeps the row-major index inside the vector.
Sprite* TileMapLayer::getTileAt(int col, int row) const {
    if (!m_info || col < 0 || row < 0 || col >= m_info->width || row >= m_info->height) return nullptr;
    return m_tiles[static_cast<size_t>(row) * m_info->width + col];
}

Vec2 TileMapLayer::getPositionAt(int col, int row) const {
    // Flips the row: with 10 rows of 32-unit tiles, row 0 gives y = 9 * 32 = 288 and row 9 gives y
    // = 0.
    return Vec2(col * m_tileSize.width, (m_mapHeight - 1 - row) * m_tileSize.height);
}

TileMap* TileMap::create(const std::string& tmxFile) {
    auto info = std::make_unique<TmxMapInfo>();
    if (!info->load(tmxFile)) return nullptr;
    return createWithMapInfo(std::move(info));
}

TileMap* TileMap::createWithMapInfo(std::unique_ptr<TmxMapInfo> info) {
    if (!info || !info->isLoaded()) return nullptr;
    auto* map = new TileMap();
    // build() dereferences m_info and stores addresses inside it, so ownership has to move to the
    // map first.
    map->m_info = std::move(info);
    map->build();
    map->autorelease();
    return map;
}

bool TileMap::build() {
    const TmxMapInfo& info = *m_info;
    const Size tile = getTileSize();
    setContentSize(info.pixelSize());
    std::set<std::string> reported;
    std::vector<RefPtr<Texture2D>> textures;
    std::vector<Vec2> origins;  // where each tileset's image is in its texture
    for (const TmxTileset& ts : info.tilesets()) {
        Texture2D* t = nullptr;
        Vec2 origin;
        // The tileset's picture may be in a sheet the scene draws from: its tiles then batch with it.
        const std::string bare = ts.imageSource.substr(ts.imageSource.find_last_of('/') + 1);
        if (SpriteFrame* f = bare.empty() ? nullptr : SpriteFrameCache::getInstance()->pictureFrame(bare)) {
            t = f->getTexture();
            origin = f->getRect().origin;
        }
        if (!t && !ts.imagePath.empty()) {
            TextureCache* cache = TextureCache::getInstance();
            t = cache->getTextureForKey(ts.imagePath);
            // The editor writes the image next to the tileset; the game may ship it elsewhere
            // (a generated image is found by its bare name through the search paths).
            if (!t && FileUtils::instance().isFileExist(ts.imagePath)) t = cache->addImage(ts.imagePath);
            if (!t && ts.imagePath != ts.imageSource) t = cache->getTextureForKey(ts.imageSource);
            if (!t && FileUtils::instance().isFileExist(ts.imageSource)) t = cache->addImage(ts.imageSource);
            // The set makes a missing image path log once, even when several tilesets name it.
            if (!t && reported.insert(ts.imagePath).second)
                log("tilemap %s: tileset \"%s\" has no image \"%s\"; its tiles stay blank", info.fileName().c_str(),
                    ts.name.c_str(), ts.imageSource.c_str());
        }
        // Pushed even when null, because textures and origins are indexed by the tileset's
        // position in info.tilesets().
        textures.emplace_back(t);
        origins.push_back(origin);
    }

    for (const TmxTileLayer& layerInfo : info.layers()) {
        auto* layer = new TileMapLayer();
        layer->autorelease();
        layer->m_info = &layerInfo;
        layer->m_tileSize = tile;
        layer->m_mapHeight = info.height();
        layer->setName(layerInfo.name);
        layer->setVisible(layerInfo.visible);
        layer->setOpacity(static_cast<uint8_t>(layerInfo.opacity * 255.f + 0.5f));
        layer->setCascadeOpacityEnabled(true);
        layer->setContentSize(info.pixelSize());
        layer->m_tiles.assign(static_cast<size_t>(layerInfo.width) * layerInfo.height, nullptr);
        for (int row = 0; row < layerInfo.height; ++row) {
            for (int col = 0; col < layerInfo.width; ++col) {
                const uint32_t gid = layerInfo.gidAt(col, row);
                if (gid == 0) continue;
                Sprite* s = nullptr;
                const TmxTileset* ts = info.tilesetForGid(gid);
                Rect r;
                if (ts && info.tileRect(gid, r)) {
                    const size_t k = static_cast<size_t>(ts - info.tilesets().data());
                    Texture2D* t = textures[k].get();
                    // tileRect() is relative to the tileset's own image. If that picture sits at
                    // (100, 50) in a sheet, a tile at (32, 0) is cut at (132, 50).
                    r.origin = r.origin + origins[k];
                    if (t) s = Sprite::createWithSpriteFrame(SpriteFrame::create(t, r, false, Vec2(), r.size));
                }
                // A non-zero gid without a texture or rectangle still gets a sprite, an empty one
                // of tile size, so getTileAt() is null only for gid 0 inside the layer.
                if (!s) {
                    s = Sprite::create();
                    s->setContentSize(tile);
                }
                s->setAnchorPoint(Vec2(0, 0));
                s->setPosition(layer->getPositionAt(col, row));
                const uint32_t flags = tmxflip::unpack(layerInfo.flagsAt(col, row));
                s->setFlippedX((flags & tmxflip::kHorizontal) != 0);
                s->setFlippedY((flags & tmxflip::kVertical) != 0);
                layer->addChild(s);
                layer->m_tiles[static_cast<size_t>(row) * layerInfo.width + col] = s;
            }
        }
        // The order also counts object groups and layers that are not read, so z values may have
        // gaps.
        addChild(layer, layerInfo.order);
        m_layers.push_back(layer);
    }
    return true;
}

TileMapLayer* TileMap::getLayer(const std::string& name) const {
    for (TileMapLayer* l : m_layers)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

}  // namespace engine
