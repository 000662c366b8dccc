#pragma once
// A TMX map as scene nodes: one TileMapLayer per tile layer (drawn in file
// order), each tile a sprite placed at its lower-left corner in the map's own
// coordinates (origin at the map's lower-left corner, y up). Object groups are
// kept as data (TmxObjectGroup) with their objects' lower-left corners in the
// same coordinates.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TmxMap.h"

namespace engine {

class TileMapLayer : public Node {
public:
    const std::string& getLayerName() const { return m_info->name; }
    Size getLayerSize() const { return Size(static_cast<float>(m_info->width), static_cast<float>(m_info->height)); }
    // (col, row) with row 0 the top row of the file. 0 outside the layer or for an empty cell.
    uint32_t getTileGIDAt(int col, int row) const;
    // The tile's sprite, or null for an empty cell or outside the layer.
    Sprite* getTileAt(int col, int row) const;
    // Lower-left corner of the cell in map coordinates.
    Vec2 getPositionAt(int col, int row) const;
    const char* kind() const override { return "tilelayer"; }

private:
    friend class TileMap;
    TileMapLayer() = default;
    const TmxTileLayer* m_info = nullptr;
    Size m_tileSize;
    int m_mapHeight = 0;
    std::vector<Sprite*> m_tiles;  // children, row-major; null where empty
};

class TileMap : public Node {
public:
    // Null (and the reader's log line) when the map cannot be read. A tileset
    // image that is missing is logged once; its tiles become empty sprites of
    // the tile size, so positions are still right.
    static TileMap* create(const std::string& tmxFile);
    // The nodes of a map already read (so that a caller can check its sizes
    // before a tile is made). Null for a null or unloaded map.
    static TileMap* createWithMapInfo(std::unique_ptr<TmxMapInfo> info);

    const TmxMapInfo& getMapInfo() const { return *m_info; }
    Size getMapSize() const { return Size(static_cast<float>(m_info->width()), static_cast<float>(m_info->height())); }
    Size getTileSize() const {
        return Size(static_cast<float>(m_info->tileWidth()), static_cast<float>(m_info->tileHeight()));
    }
    TileMapLayer* getLayer(const std::string& name) const;
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return m_info->objectGroups(); }
    const TmxObjectGroup* getObjectGroup(const std::string& name) const { return m_info->objectGroup(name); }
    const TmxProperties& getProperties() const { return m_info->properties(); }
    const std::string& getFileName() const { return m_info->fileName(); }
    const char* kind() const override { return "tilemap"; }

private:
    TileMap() = default;
    bool build();
    std::unique_ptr<TmxMapInfo> m_info;
    std::vector<TileMapLayer*> m_layers;  // children
};

}  // namespace engine
