#pragma once
// Reads orthogonal TMX tile maps (and their external .tsx tilesets) into plain
// data: tilesets, tile layers with decoded global tile ids, object groups and
// typed properties. Drawing is the tile-map node's business; this file only
// parses and checks.
//
// Units: sizes and positions are pixels as written by the editor. Object
// positions are also given as lower-left corners in y-up map coordinates
// (origin at the map's lower-left corner), which is what the board wants.
//
// Failure: load() and loadFromString() return false, log one line saying why
// and leave the map empty. Sizes read from the file are bounded before anything
// is allocated, so a hostile file cannot make us allocate without limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

// Flag bits the editor stores in the top of a global tile id.
namespace tmxflip {
constexpr uint32_t kHorizontal = 0x80000000u;
constexpr uint32_t kVertical = 0x40000000u;
constexpr uint32_t kDiagonal = 0x20000000u;
constexpr uint32_t kRotatedHex120 = 0x10000000u;
constexpr uint32_t kAll = kHorizontal | kVertical | kDiagonal | kRotatedHex120;
// The four flags packed into the low nibble of a byte (flags >> 28).
inline uint8_t pack(uint32_t rawGid) { return static_cast<uint8_t>(rawGid >> 28); }
inline uint32_t unpack(uint8_t packed) { return static_cast<uint32_t>(packed & 0x0F) << 28; }
}  // namespace tmxflip

enum class TmxPropertyType { String, Int, Float, Bool, Color, File, Object, Class };

// One <property>. The raw text is always kept; the accessors parse it whatever
// the declared type is (editors often leave numbers typed as strings), and fall
// back to the given default when the text does not read as that type.
struct TmxProperty {
    std::string name;
    TmxPropertyType type = TmxPropertyType::String;
    std::string value;                 // raw text ("" for class properties)
    std::string propertyType;          // custom type name of a class property
    std::vector<TmxProperty> members;  // members of a class property

    int asInt(int fallback = 0) const;        // "12"; a real like "30.7" gives 30
    float asFloat(float fallback = 0.f) const;
    bool asBool(bool fallback = false) const;  // "true"/"false"/"1"/"0"
    // "#AARRGGBB" or "#RRGGBB" (the '#' is optional); alpha 255 when absent.
    Color4B asColor(Color4B fallback = {}) const;
    // Object properties hold an object id; 0 means none.
    int asObjectId() const { return asInt(0); }
};

// Properties of a map, tileset, tile, layer, group or object, in file order.
class TmxProperties {
public:
    const std::vector<TmxProperty>& all() const { return m_items; }
    bool empty() const { return m_items.empty(); }
    size_t size() const { return m_items.size(); }
    // First property of that name, or nullptr.
    const TmxProperty* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }

    std::string getString(const std::string& name, const std::string& fallback = "") const;
    int getInt(const std::string& name, int fallback = 0) const;
    float getFloat(const std::string& name, float fallback = 0.f) const;
    bool getBool(const std::string& name, bool fallback = false) const;
    Color4B getColor(const std::string& name, Color4B fallback = {}) const;

    void add(TmxProperty property) { m_items.push_back(std::move(property)); }

private:
    std::vector<TmxProperty> m_items;
};

// A <tile> entry of a tileset: only tiles that carry something are listed.
struct TmxTileInfo {
    uint32_t id = 0;       // local id inside the tileset
    std::string type;      // `type`, or `class` from newer editors
    TmxProperties properties;
    std::string imageSource;  // image-collection tilesets only: as written
    std::string imagePath;    // ... and resolved against the tileset's directory
    int imageWidth = 0;
    int imageHeight = 0;
};

struct TmxTileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // the .tsx as written in the map; empty when embedded
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int columns = 0;    // from the file, else computed from the image width; 0 if unknown
    int tileCount = 0;  // from the file, else computed from the image size; 0 if unknown
    Vec2 tileOffset;    // drawing offset in pixels, y down
    std::string imageSource;  // as written
    // imageSource resolved against the directory of the .tsx (external) or of
    // the map (embedded); a bare name when that directory is unknown.
    std::string imagePath;
    int imageWidth = 0;
    int imageHeight = 0;
    TmxProperties properties;
    std::vector<TmxTileInfo> tiles;  // sorted by id

    // Entry for a local id, or nullptr when the file says nothing about that tile.
    const TmxTileInfo* tile(uint32_t localId) const;
    // gid - firstGid; gid must belong to this tileset.
    uint32_t localId(uint32_t gid) const { return gid - firstGid; }
    // Source rectangle of a tile in the tileset image: pixels, origin at the
    // image's top-left corner, y down (the way texture rectangles are given).
    // col = id % columns, row = id / columns. Needs columns > 0.
    Rect tileRect(uint32_t localId) const;
};

struct TmxTileLayer {
    std::string name;
    int id = 0;
    int width = 0;   // tiles
    int height = 0;  // tiles
    bool visible = true;
    float opacity = 1.f;
    Vec2 offset;     // pixels, y down
    int order = 0;   // position among all layers and object groups of the file
    TmxProperties properties;
    // Global tile ids with the flip flags cleared, row-major, row 0 = top row of
    // the file. 0 = no tile.
    std::vector<uint32_t> gids;
    // Flip flags per tile (tmxflip::pack), parallel to gids; empty when no
    // tile in the layer is flipped.
    std::vector<uint8_t> flags;

    // 0 outside the layer.
    uint32_t gidAt(int col, int row) const;
    uint8_t flagsAt(int col, int row) const;
};

enum class TmxObjectShape { Rectangle, Ellipse, Point, Polygon, Polyline, Text, Tile };

struct TmxObject {
    int id = 0;
    std::string name;
    std::string type;  // `type`, falling back to `class`
    TmxObjectShape shape = TmxObjectShape::Rectangle;
    // Raw editor values: pixels, y down from the map's top-left corner. For a
    // rectangle (x, y) is its top-left corner, for a tile object its bottom-left.
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;   // a tile object without a size takes its tile's size
    float height = 0.f;
    uint32_t gid = 0;    // flags cleared; non-zero only for tile objects
    uint8_t gidFlags = 0;  // tmxflip::pack of the raw gid
    float rotation = 0.f;  // degrees, clockwise
    bool visible = true;
    TmxProperties properties;
    // Lower-left corner in y-up map coordinates, with H = map height in pixels:
    // rectangles (x, H - y - height), tile objects (x, H - y).
    Vec2 lowerLeft;
};

struct TmxObjectGroup {
    std::string name;
    int id = 0;
    bool visible = true;
    float opacity = 1.f;
    Vec2 offset;  // pixels, y down
    int order = 0;  // position among all layers and object groups of the file
    TmxProperties properties;
    std::vector<TmxObject> objects;  // file order
};

class TmxMapInfo {
public:
    // Bounds applied before allocating.
    static constexpr int kMaxDimension = 4096;         // map or layer width/height, in tiles
    static constexpr size_t kMaxTiles = 1000000;       // width x height of one layer
    static constexpr size_t kMaxTotalTiles = 8000000;  // all layers of one map together
    static constexpr int kMaxTileSize = 4096;          // tile width/height, pixels
    static constexpr int kMaxImageSize = 65536;        // tileset image width/height, pixels
    static constexpr size_t kMaxTilesets = 256;
    static constexpr int kMaxDepth = 64;               // XML element nesting
    static constexpr size_t kMaxTextBytes = 64u * 1024u * 1024u;

    TmxMapInfo() = default;
    TmxMapInfo(const TmxMapInfo&) = delete;
    TmxMapInfo& operator=(const TmxMapInfo&) = delete;
    TmxMapInfo(TmxMapInfo&&) = default;
    TmxMapInfo& operator=(TmxMapInfo&&) = default;

    // Reads a map by bare name or path through FileUtils. External tilesets are
    // looked up relative to the map's directory first, then through the search
    // paths.
    bool load(const std::string& fileName);
    // Parses map text held in memory; baseDir stands in for the map's directory
    // (may be empty: names are then found through the search paths).
    bool loadFromString(const std::string& text, const std::string& baseDir = "");

    bool isLoaded() const { return m_loaded; }
    // Name given to load() ("" after loadFromString) and the directory used for
    // relative paths.
    const std::string& fileName() const { return m_fileName; }
    const std::string& directory() const { return m_directory; }

    int width() const { return m_width; }    // tiles
    int height() const { return m_height; }  // tiles
    int tileWidth() const { return m_tileWidth; }    // pixels
    int tileHeight() const { return m_tileHeight; }  // pixels
    Size pixelSize() const {
        return {static_cast<float>(m_width) * m_tileWidth, static_cast<float>(m_height) * m_tileHeight};
    }
    const std::string& renderOrder() const { return m_renderOrder; }
    const TmxProperties& properties() const { return m_properties; }

    const std::vector<TmxTileset>& tilesets() const { return m_tilesets; }  // file order
    const std::vector<TmxTileLayer>& layers() const { return m_layers; }    // file order
    const std::vector<TmxObjectGroup>& objectGroups() const { return m_groups; }  // file order
    // First of that name, or nullptr.
    const TmxTileLayer* layer(const std::string& name) const;
    const TmxObjectGroup* objectGroup(const std::string& name) const;

    // The tileset with the largest firstGid <= gid (flag bits are ignored), or
    // nullptr for gid 0 and for gids below every tileset.
    const TmxTileset* tilesetForGid(uint32_t gid) const;
    // Source rectangle of a tile in its tileset image (see TmxTileset::tileRect).
    // False for an empty gid, an unknown tileset or one without columns.
    bool tileRect(uint32_t gid, Rect& out) const;

private:
    struct Parser;
    void clear();

    bool m_loaded = false;
    std::string m_fileName;
    std::string m_directory;
    int m_width = 0;
    int m_height = 0;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    std::string m_renderOrder;
    TmxProperties m_properties;
    std::vector<TmxTileset> m_tilesets;
    std::vector<size_t> m_tilesetsByGid;  // indices into m_tilesets, ascending firstGid
    std::vector<TmxTileLayer> m_layers;
    std::vector<TmxObjectGroup> m_groups;
};

}  // namespace engine
