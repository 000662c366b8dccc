/*
 * Reads a TMX tile map, from a file or from text, into plain records: tilesets, tile layers,
 * object groups and their properties. TmxMapInfo::load() and loadFromString() clear the old
 * contents, then hand the XML to a Parser that writes straight into the TmxMapInfo; any failure
 * logs a reason, returns false up the call chain and ends in another clear(). Tilesets are read
 * and indexed by first gid before layers and objects, whose gids are checked against that index.
 * Limits on text size, nesting, tile counts and record counts are applied along the way. The
 * accessors then search the finished records and return pointers into them.
 */
#include "engine/TmxMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <pugixml.hpp>
#include <system_error>

#include "CNumber.h"
#include "engine/Codec.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Objects, tile entries and properties of one map together: a small file of
// empty elements must not turn into gigabytes of records.
constexpr size_t kMaxEntries = 200000;
// Local ids a single tileset may claim (keeps firstGid + count far from overflow).
constexpr uint32_t kMaxTilesetTiles = 1u << 24;
// The largest firstgid accepted is one less, 268435455. Adding a full tileset of 16777216 tiles
// gives 285212671, which still fits easily in 32 bits.
constexpr uint32_t kMaxFirstGid = 1u << 28;

// Compares plain characters, so the answer does not depend on the locale and a negative char needs
// no cast.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }

// Trims surrounding whitespace; pugixml hands attribute values over untouched.
void trim(const char*& b, const char*& e) {
    while (b < e && isSpace(*b)) ++b;
    while (e > b && isSpace(e[-1])) --e;
}

// Editors write most numbers as short plain digits; those are read here
// directly, other integers through from_chars, reals in the C spelling.
bool parseSmallInteger(const char* p, long long& out) {
    // Takes an optional minus and one to nine digits, and nothing else. "-12" gives -12; an empty
    // text, a leading blank, a plus sign or a tenth digit returns false and leaves out untouched,
    // so the caller can go on to its slower path. Nine digits cannot overflow.
    bool negative = *p == '-';
    if (negative) ++p;
    long long v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 9) {
        v = v * 10 + (*p++ - '0');
        ++digits;
    }
    if (*p || digits == 0) return false;
    out = negative ? -v : v;
    return true;
}

bool parseLong(const char* s, long long& out) {
    if (parseSmallInteger(s, out)) return true;
    const char* b = s;
    const char* e = s + std::strlen(s);
    trim(b, e);
    // from_chars does not accept a leading plus, so it is skipped here.
    if (b < e && *b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    // The whole trimmed text must be consumed: "12px" stops at the "p" and is refused, and so is a
    // number too large for long long.
    return r.ec == std::errc() && r.ptr == e && b < e;
}

// Whole numbers take the short path, other spellings go through parseCDouble. Text that is empty,
// not fully numeric, infinite or not a number returns false without writing out.
bool parseDouble(const char* s, double& out) {
    long long whole;
    if (parseSmallInteger(s, whole)) {
        out = static_cast<double>(whole);
        return true;
    }
    const char* b = s;
    const char* e = s + std::strlen(s);
    trim(b, e);
    if (b < e && *b == '+') ++b;
    double v = 0;
    if (b == e || !parseCDouble(b, e, v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns the six-bit value of a character, or -1 for one outside the alphabet. Padding and
// whitespace also give -1, so decodeBase64() has to deal with both before it asks.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

TmxPropertyType propertyTypeFromName(const char* t) {
    if (!std::strcmp(t, "int")) return TmxPropertyType::Int;
    if (!std::strcmp(t, "float")) return TmxPropertyType::Float;
    if (!std::strcmp(t, "bool")) return TmxPropertyType::Bool;
    if (!std::strcmp(t, "color")) return TmxPropertyType::Color;
    if (!std::strcmp(t, "file")) return TmxPropertyType::File;
    if (!std::strcmp(t, "object")) return TmxPropertyType::Object;
    if (!std::strcmp(t, "class")) return TmxPropertyType::Class;
    // "string", absent, and types newer than this reader: keep the raw text.
    return TmxPropertyType::String;
}

// Deepest element nesting of a parsed document, walked without recursion.
int documentDepth(const pugi::xml_node& root) {
    // Goes down to the first child while there is one, then climbs until a node has a next
    // sibling. For a map element holding one layer, map is seen at depth 0 and layer at depth 1,
    // so the result is 2. Text nodes are walked too but do not raise the result. A document
    // without children gives 0.
    int depth = 0, deepest = 0;
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Climbing back to the root means that the whole tree has been seen; the test must come
        // before looking for siblings again.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == root) return deepest;
        }
        if (n) n = n.next_sibling();
    }
    return deepest;
}

// The attributes of one element, gathered in a single pass: elements are read
// attribute by attribute, and asking pugixml for each name rescans the list.
class Attrs {
public:
    // Stores pointers and handles that belong to the pugixml document, so an Attrs must not
    // outlive it, nor be used after the element's attributes change.
    explicit Attrs(const pugi::xml_node& n) : m_node(n) {
        pugi::xml_attribute a = n.first_attribute();
        for (; a && m_count < kMax; a = a.next_attribute()) {
            m_names[m_count] = a.name();
            m_initials |= initialBit(m_names[m_count][0]);
            m_items[m_count++] = a.internal_object();
        }
        // The loop stops either at the end of the list or at kMax entries. A handle that is still
        // valid here means attributes were left out, and get() must then be able to fall back on
        // pugixml.
        m_overflow = bool(a);
    }
    // Returns an empty handle for an absent attribute. The first match wins for a repeated name.
    // With more than kMax attributes the initials no longer describe the whole element, so the
    // quick rejection is skipped and a name not found in the array is looked up in the node
    // itself.
    pugi::xml_attribute get(const char* name) const {
        // Most lookups are for optional attributes that are not there.
        if (!m_overflow && !(m_initials & initialBit(name[0]))) return pugi::xml_attribute();
        for (size_t i = 0; i < m_count; ++i) {
            if (same(m_names[i], name)) return pugi::xml_attribute(m_items[i]);
        }
        return m_overflow ? m_node.attribute(name) : pugi::xml_attribute();
    }
    // An absent attribute reads as "" and not as null, which lets callers compare or copy the
    // result without a check. Use get() where absent and empty must be told apart.
    const char* value(const char* name) const { return get(name).value(); }

private:
    // Attribute names are a few letters: a plain loop beats a call to strcmp.
    static uint64_t initialBit(char c) { return uint64_t(1) << (static_cast<unsigned char>(c) & 63); }
    static bool same(const char* a, const char* b) {
        while (*a && *a == *b) ++a, ++b;
        return *a == *b;
    }

    static constexpr size_t kMax = 16;
    pugi::xml_node m_node;
    // Raw handles: an array of pugi::xml_attribute would construct each one out of line.
    const char* m_names[kMax];
    pugi::xml_attribute_struct* m_items[kMax];
    size_t m_count = 0;
    // One bit per first character modulo 64: "width" starts with 'w' (119), which sets bit 55. Two
    // characters may share a bit, as 'w' and '7' do; that costs a scan and cannot hide an
    // attribute.
    uint64_t m_initials = 0;  // initialBit of every name held
    bool m_overflow = false;
};

}  // namespace

// ---- properties -------------------------------------------------------------

int TmxProperty::asInt(int fallback) const {
    // "42" is read as an integer, while "3.7" fails that and is truncated through the double path
    // to 3. An integer outside the range of int gives the fallback at once; it is not clamped. The
    // range test on the double comes before the cast because converting an out-of-range value is
    // undefined.
    long long v;
    if (parseLong(value.c_str(), v)) {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
        return static_cast<int>(v);
    }
    double d;
    if (parseDouble(value.c_str(), d) && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max()) {
        return static_cast<int>(d);
    }
    return fallback;
}

float TmxProperty::asFloat(float fallback) const {
    double d;
    // The magnitude is tested as a double first, so a number such as 1e300 gives the fallback and
    // is not narrowed to a float that cannot hold it.
    if (!parseDouble(value.c_str(), d) || std::fabs(d) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(d);
}

// Accepts exactly "true", "1", "false" and "0" after trimming. Case matters: "True" gives the
// fallback.
bool TmxProperty::asBool(bool fallback) const {
    const char* b = value.c_str();
    const char* e = b + value.size();
    trim(b, e);
    std::string v(b, e);
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return fallback;
}

// Six digits are RGB with full alpha, eight carry alpha as well; other lengths or a non-hex digit
// give the fallback. "#FF0000" becomes (255, 0, 0, 255) and "#80FF0000" becomes (255, 0, 0, 128).
Color4B TmxProperty::asColor(Color4B fallback) const {
    const char* b = value.c_str();
    const char* e = b + value.size();
    trim(b, e);
    if (b < e && *b == '#') ++b;
    size_t n = static_cast<size_t>(e - b);
    if (n != 6 && n != 8) return fallback;
    uint8_t bytes[4];
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = hexDigit(b[2 * i]), lo = hexDigit(b[2 * i + 1]);
        if (hi < 0 || lo < 0) return fallback;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // The editor writes alpha first: #AARRGGBB.
    if (n == 6) return {bytes[0], bytes[1], bytes[2], 255};
    return {bytes[1], bytes[2], bytes[3], bytes[0]};
}

// Linear search in which the first of several equal names wins. The result points into m_items, so
// do not keep it across changes to the collection.
const TmxProperty* TmxProperties::find(const std::string& name) const {
    for (const TmxProperty& p : m_items) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// Returns the raw text whatever the declared type is, so a property of type int comes back as its
// digits.
std::string TmxProperties::getString(const std::string& name, const std::string& fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->value : fallback;
}
// The fallback serves two cases: no property of that name, and a value that asInt() cannot read.
// The other typed getters work the same way.
int TmxProperties::getInt(const std::string& name, int fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->asInt(fallback) : fallback;
}
float TmxProperties::getFloat(const std::string& name, float fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->asFloat(fallback) : fallback;
}
bool TmxProperties::getBool(const std::string& name, bool fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->asBool(fallback) : fallback;
}
Color4B TmxProperties::getColor(const std::string& name, Color4B fallback) const {
    const TmxProperty* p = find(name);
    return p ? p->asColor(fallback) : fallback;
}

// ---- tilesets and layers ----------------------------------------------------

const TmxTileInfo* TmxTileset::tile(uint32_t id) const {
    // Binary search, which relies on parseTilesetBody() having sorted tiles by id. The list holds
    // just the tiles that have an entry in the file, so nullptr means "nothing recorded for this
    // id" and not that the id is invalid. Of duplicate ids the first in the file is found.
    auto it = std::lower_bound(tiles.begin(), tiles.end(), id,
                               [](const TmxTileInfo& t, uint32_t v) { return t.id < v; });
    return it != tiles.end() && it->id == id ? &*it : nullptr;
}

// Turns a local id into a rectangle in the tileset image, counting along rows. With 4 columns, 16
// x 16 tiles, margin 1 and spacing 2, id 5 is column 1, row 1, so x and y are both 1 + 1 * 18 =
// 19. Without columns there is no grid to count in and the rectangle is empty. The id is not
// compared with the tile count.
Rect TmxTileset::tileRect(uint32_t id) const {
    if (columns <= 0) return {};
    uint32_t cols = static_cast<uint32_t>(columns);
    float col = static_cast<float>(id % cols);
    float row = static_cast<float>(id / cols);
    return {margin + col * (tileWidth + spacing), margin + row * (tileHeight + spacing),
            static_cast<float>(tileWidth), static_cast<float>(tileHeight)};
}

// A cell outside the layer reads as 0, the same as an empty cell. The gid has no flip bits in it,
// since splitFlags() moved them to flags.
uint32_t TmxTileLayer::gidAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= width || row >= height) return 0;
    size_t i = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
    return i < gids.size() ? gids[i] : 0;
}

uint8_t TmxTileLayer::flagsAt(int col, int row) const {
    // flags stays empty when no tile of the layer is flipped, so an empty vector is normal and
    // means 0 everywhere.
    if (flags.empty() || col < 0 || row < 0 || col >= width || row >= height) return 0;
    size_t i = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
    return i < flags.size() ? flags[i] : 0;
}

// ---- parser -----------------------------------------------------------------

struct TmxMapInfo::Parser {
    // The map being filled. It is written to directly while parsing, so after a failure it holds
    // partial data until the caller clears it.
    TmxMapInfo& map;
    std::string label;  // names the file in log lines
    std::string mapPath;  // full path of the map file, "" for text in memory
    // Sum of width times height over the layers accepted so far, held against kMaxTotalTiles.
    size_t totalTiles = 0;
    // Records counted by spend() for the whole map, external tilesets included.
    size_t entries = 0;

    // Names the element a message is about; formatted only when something fails.
    struct Where {
        const char* kind;  // "map", "tileset", "layer", "objectgroup", "object"
        // A pointer and not a copy, so building a Where costs no allocation. The string must live
        // as long as the Where does.
        const std::string* name = nullptr;
        // Negative means that the id is not known yet; describe() then leaves it out.
        int id = -1;
        const std::string* group = nullptr;
        // Puts the known parts together, for example: object 7 in group "walls".
        __attribute__((cold, noinline)) std::string describe() const {
            std::string s = kind;
            if (name && !name->empty()) s += " \"" + *name + "\"";
            if (id >= 0) s += " " + std::to_string(id);
            if (group) s += " in group \"" + *group + "\"";
            return s;
        }
    };

    Parser(TmxMapInfo& m, std::string l) : map(m), label(std::move(l)) {}

    // Returns false in every case, so that a caller can write "return fail(...)". A message longer
    // than the buffer is cut at 511 characters. The format indices are 2 and 3 because the hidden
    // this pointer counts as the first argument.
    __attribute__((cold, noinline, format(printf, 2, 3))) bool fail(const char* format, ...) {
        char buf[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        log("tmx: %s: %s", label.c_str(), buf);
        return false;
    }

    // Draws on one budget for the whole map: entry 200000 still passes and the next one fails.
    // Call it before creating the record it pays for.
    bool spend(size_t n = 1) {
        entries += n;
        if (entries > kMaxEntries) {
            return fail("more than %zu objects, tiles and properties; refusing the file", kMaxEntries);
        }
        return true;
    }

    // Integer attribute in [lo, hi]; `def` when absent unless required.
    bool intAttr(const Attrs& n, const char* attr, long long lo, long long hi, bool required,
                 long long def, long long& out, const Where& w) {
        pugi::xml_attribute a = n.get(attr);
        if (!a) {
            if (required) return fail("%s: attribute \"%s\" is missing", w.describe().c_str(), attr);
            out = def;
            return true;
        }
        // parseLong() writes out before the range is tested, so out may hold a rejected value when
        // this returns false. Callers must give up and not read it.
        if (!parseLong(a.value(), out) || out < lo || out > hi) {
            return fail("%s: attribute \"%s\" is \"%.40s\", expected an integer from %lld to %lld",
                        w.describe().c_str(), attr, a.value(), lo, hi);
        }
        return true;
    }

    // Goes through the 64-bit version with int bounds and an int default, so the cast back loses
    // nothing.
    bool intAttr(const Attrs& n, const char* attr, int lo, int hi, bool required, int def, int& out,
                 const Where& w) {
        long long v;
        if (!intAttr(n, attr, static_cast<long long>(lo), static_cast<long long>(hi), required, def, v, w)) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    bool floatAttr(const Attrs& n, const char* attr, float def, float& out, const Where& w,
                   bool* present = nullptr) {
        pugi::xml_attribute a = n.get(attr);
        // Set before the value is parsed, so that the caller can tell an absent attribute from one
        // that spells out the default.
        if (present) *present = bool(a);
        if (!a) {
            out = def;
            return true;
        }
        double d;
        // The bound of 1e9 also keeps the narrowing to float below within range.
        if (!parseDouble(a.value(), d) || std::fabs(d) > 1e9) {
            return fail("%s: attribute \"%s\" is \"%.40s\", expected a number", w.describe().c_str(), attr,
                        a.value());
        }
        out = static_cast<float>(d);
        return true;
    }

    // Compares the exact text, without trimming: only "0", "1", "true" and "false" pass, and
    // anything else fails the file.
    bool boolAttr(const Attrs& n, const char* attr, bool def, bool& out, const Where& w) {
        pugi::xml_attribute a = n.get(attr);
        if (!a) {
            out = def;
            return true;
        }
        const char* v = a.value();
        if (!std::strcmp(v, "1") || !std::strcmp(v, "true")) {
            out = true;
        } else if (!std::strcmp(v, "0") || !std::strcmp(v, "false")) {
            out = false;
        } else {
            return fail("%s: attribute \"%s\" is \"%.40s\", expected 0 or 1", w.describe().c_str(), attr, v);
        }
        return true;
    }

    // Used for the map and for external tilesets alike. The length is tested before pugixml builds
    // a tree from the text, and the depth afterwards; the depth limit is what bounds the recursion
    // in parseProperty().
    bool parseDocument(pugi::xml_document& doc, const char* text, size_t length, const std::string& what) {
        if (length > kMaxTextBytes) {
            return fail("%s is %zu bytes, more than the %zu a map may have", what.c_str(), length, kMaxTextBytes);
        }
        pugi::xml_parse_result r = doc.load_buffer(text, length, pugi::parse_default, pugi::encoding_utf8);
        if (!r) {
            return fail("%s is not well-formed XML (%s at offset %lld)", what.c_str(), r.description(),
                        static_cast<long long>(r.offset));
        }
        if (documentDepth(doc) > kMaxDepth) {
            return fail("%s nests elements deeper than %d levels", what.c_str(), kMaxDepth);
        }
        return true;
    }

    // Appends to out in document order, going through each <properties> block of the parent. It
    // stops at the first bad property, leaving the earlier ones in place.
    bool parseProperties(const pugi::xml_node& parent, TmxProperties& out, const Where& w) {
        for (pugi::xml_node props = parent.child("properties"); props; props = props.next_sibling("properties")) {
            for (pugi::xml_node p = props.child("property"); p; p = p.next_sibling("property")) {
                TmxProperty prop;
                if (!parseProperty(p, prop, w)) return false;
                out.add(std::move(prop));
            }
        }
        return true;
    }

    // Recursion only follows class members, and the document depth is bounded.
    bool parseProperty(const pugi::xml_node& p, TmxProperty& prop, const Where& w) {
        // Class members come through here as well, so each nested property is charged to the same
        // budget as a top-level one.
        if (!spend()) return false;
        Attrs a(p);
        pugi::xml_attribute name = a.get("name");
        if (!name) return fail("%s: a property has no name", w.describe().c_str());
        prop.name = name.value();
        prop.type = propertyTypeFromName(a.value("type"));
        // A value attribute wins over element text even when it is empty. A class property has
        // members in place of text, so its body is not read as a value.
        if (pugi::xml_attribute v = a.get("value")) {
            prop.value = v.value();
        } else if (prop.type != TmxPropertyType::Class) {
            prop.value = p.text().get();  // multi-line strings are written as element text
        }
        if (prop.type == TmxPropertyType::Class) {
            prop.propertyType = a.value("propertytype");
            for (pugi::xml_node props = p.child("properties"); props; props = props.next_sibling("properties")) {
                for (pugi::xml_node m = props.child("property"); m; m = m.next_sibling("property")) {
                    TmxProperty member;
                    if (!parseProperty(m, member, w)) return false;
                    prop.members.push_back(std::move(member));
                }
            }
        }
        return true;
    }

    // Order matters here: map size first, because layers default to it and objects need it for
    // their flipped y; then the tilesets and their gid index; then layers and object groups, which
    // look gids up in that index. A document without a root element has an empty root name and
    // fails the first test.
    bool parseMap(const pugi::xml_document& doc) {
        pugi::xml_node root = doc.document_element();
        Where w{"map"};
        if (std::strcmp(root.name(), "map") != 0) {
            return fail("the root element is <%.40s>, not <map>", root.name());
        }
        Attrs ra(root);
        const char* orientation = ra.get("orientation").as_string("orthogonal");
        if (std::strcmp(orientation, "orthogonal") != 0) {
            return fail("only orthogonal maps are supported, this one is \"%.40s\"", orientation);
        }
        bool infinite = false;
        if (!boolAttr(ra, "infinite", false, infinite, w)) return false;
        if (infinite) return fail("infinite maps are not supported");
        if (!intAttr(ra, "width", 1, kMaxDimension, true, 0, map.m_width, w) ||
            !intAttr(ra, "height", 1, kMaxDimension, true, 0, map.m_height, w) ||
            !intAttr(ra, "tilewidth", 1, kMaxTileSize, true, 0, map.m_tileWidth, w) ||
            !intAttr(ra, "tileheight", 1, kMaxTileSize, true, 0, map.m_tileHeight, w)) {
            return false;
        }
        // Each side is already limited, but their product needs its own limit; it is computed in
        // size_t so that it does not depend on int being wide enough.
        if (static_cast<size_t>(map.m_width) * static_cast<size_t>(map.m_height) > kMaxTiles) {
            return fail("%d x %d tiles is more than the %zu a map may have", map.m_width, map.m_height, kMaxTiles);
        }
        map.m_renderOrder = ra.get("renderorder").as_string("right-down");
        if (!parseProperties(root, map.m_properties, w)) return false;

        // Tilesets first: layer and object gids are checked against all of them.
        for (pugi::xml_node ts = root.child("tileset"); ts; ts = ts.next_sibling("tileset")) {
            if (map.m_tilesets.size() >= kMaxTilesets) return fail("more than %zu tilesets", kMaxTilesets);
            TmxTileset tileset;
            if (!parseMapTileset(ts, tileset)) return false;
            // Two equal first gids would make the owner of a gid depend on how the sort places
            // them, so the file is refused.
            for (const TmxTileset& other : map.m_tilesets) {
                if (other.firstGid == tileset.firstGid) {
                    return fail("two tilesets share firstgid %u", tileset.firstGid);
                }
            }
            map.m_tilesets.push_back(std::move(tileset));
        }
        // The index holds positions in m_tilesets, which itself keeps the order of the file. First
        // gids 101 and 1 give the index [1, 0]. Both tilesetIndexFor() and tilesetForGid() search
        // it, so it must be rebuilt if m_tilesets changes.
        map.m_tilesetsByGid.resize(map.m_tilesets.size());
        for (size_t i = 0; i < map.m_tilesets.size(); ++i) map.m_tilesetsByGid[i] = i;
        std::sort(map.m_tilesetsByGid.begin(), map.m_tilesetsByGid.end(), [this](size_t a, size_t b) {
            return map.m_tilesets[a].firstGid < map.m_tilesets[b].firstGid;
        });

        // One counter runs through layers and object groups: layer, objectgroup, layer get 0, 1
        // and 2. TileMap::build() uses the layer values as z order.
        int order = 0;
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
            if (!std::strcmp(n.name(), "layer")) {
                TmxTileLayer layer;
                layer.order = order++;
                if (!parseLayer(n, layer)) return false;
                map.m_layers.push_back(std::move(layer));
            } else if (!std::strcmp(n.name(), "objectgroup")) {
                TmxObjectGroup group;
                group.order = order++;
                if (!parseObjectGroup(n, group)) return false;
                map.m_groups.push_back(std::move(group));
            } else if (!std::strcmp(n.name(), "imagelayer") || !std::strcmp(n.name(), "group")) {
                ++order;  // not read, but keeps the drawing order of the others honest
            }
        }
        return true;
    }

    // ---- tilesets ----

    bool parseMapTileset(const pugi::xml_node& ts, TmxTileset& tileset) {
        // The map's element always supplies firstgid. The rest comes from the same element or,
        // when it has a source attribute, from the external file.
        Where w{"tileset"};
        Attrs ta(ts);
        std::string name = ta.value("name");
        // This local name serves only the messages about firstgid; parseTilesetBody() reads the
        // name that is stored.
        w.name = &name;
        long long firstGid;
        if (!intAttr(ta, "firstgid", 1, kMaxFirstGid - 1, true, 0, firstGid, w)) return false;
        tileset.firstGid = static_cast<uint32_t>(firstGid);
        pugi::xml_attribute source = ta.get("source");
        if (!source) return parseTilesetBody(ts, tileset, map.m_directory);
        tileset.source = source.value();
        return loadExternalTileset(tileset);
    }

    bool loadExternalTileset(TmxTileset& tileset) {
        const std::string& source = tileset.source;
        FileUtils& files = FileUtils::instance();
        std::string path;
        if (!source.empty()) {
            // The path is tried relative to the map's folder first and then as written, through
            // the usual file lookup. An empty result means not found.
            path = files.fullPathForFilename(FileUtils::join(map.m_directory, source));
            if (path.empty()) path = files.fullPathForFilename(source);
        }
        if (path.empty()) return fail("external tileset \"%s\" not found", source.c_str());
        if (!insideAssetFolders(path)) {
            return fail("external tileset \"%.200s\" lies outside the game's asset folders", source.c_str());
        }
        // mapPath is empty for a map loaded from text, where there is no file to compare with.
        if (!mapPath.empty() && sameFile(path, mapPath)) {
            return fail("external tileset \"%s\" points back at the map itself", source.c_str());
        }
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(path, ec);
        // Checks the size before the file is read into memory. If the size cannot be obtained the
        // read goes ahead, and parseDocument() applies the same limit to the text.
        if (!ec && size > kMaxTextBytes) {
            return fail("external tileset \"%s\" is %ju bytes, more than %zu", source.c_str(), size, kMaxTextBytes);
        }
        std::string text;
        if (!files.getString(path, text)) return false;  // FileUtils has said why
        pugi::xml_document doc;
        if (!parseDocument(doc, text.data(), text.size(), "external tileset \"" + source + "\"")) return false;
        pugi::xml_node root = doc.document_element();
        if (std::strcmp(root.name(), "tileset") != 0) {
            return fail("external tileset \"%s\" has root <%.40s>, not <tileset>", source.c_str(), root.name());
        }
        // Chains of tilesets are not followed: a source attribute fails in both branches. The
        // comparison of paths only picks the clearer message for a file that names itself.
        if (pugi::xml_attribute again = root.attribute("source")) {
            std::string next = files.fullPathForFilename(FileUtils::join(FileUtils::directoryOf(path), again.value()));
            if (!next.empty() && sameFile(next, path)) {
                return fail("external tileset \"%s\" points back at itself", source.c_str());
            }
            return fail("external tileset \"%s\" refers on to \"%.80s\"; a .tsx must hold the tileset itself",
                        source.c_str(), again.value());
        }
        // Complaints about the tileset's contents name the .tsx they come from.
        std::string mapLabel = label;
        // For a map "a.tmx" with source "b.tsx" the messages now begin with "a.tmx > b.tsx". The
        // old label is put back whether or not the body parses.
        label += " > " + source;
        // Image paths in an external tileset are relative to that tileset's folder, not to the
        // map's. The body parser leaves firstGid and source alone, so the values taken from the
        // map survive.
        bool ok = parseTilesetBody(root, tileset, FileUtils::directoryOf(path));
        label = mapLabel;
        return ok;
    }

    // A map names its tileset and pictures by paths of its own choosing: they
    // must stay inside the folders the game's files come from (the map's own
    // and the search paths), never lead to any file of the machine.
    bool insideAssetFolders(const std::string& path) const {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Works on the text of the path, so the file need not exist; parseImage() asks about
        // images that may be shipped elsewhere. "/game/assets/maps/../img/a.png" is normalised to
        // "/game/assets/img/a.png" before it is compared.
        const fs::path p = fs::absolute(path, ec).lexically_normal();
        if (ec) return false;
        std::vector<std::string> roots = FileUtils::instance().searchPaths();
        roots.push_back(map.m_directory);  // "" stands for the working directory
        for (const std::string& root : roots) {
            const fs::path r = fs::absolute(root.empty() ? "." : root, ec).lexically_normal();
            if (ec) continue;
            const fs::path rel = p.lexically_relative(r);
            // Seen from the root "/game/assets", "/game/assets/img/a.png" is "img/a.png" and is
            // accepted, while "/game/other/a.png" is "../other/a.png" and is not. An empty result
            // means that no relative path could be formed. One matching root is enough.
            if (!rel.empty() && *rel.begin() != ".." && !rel.is_absolute()) return true;
        }
        return false;
    }

    // Equal text settles it without touching the disk. Otherwise the file system is asked, which
    // recognises two spellings of one file; an error there counts as different files.
    static bool sameFile(const std::string& a, const std::string& b) {
        std::error_code ec;
        return a == b || std::filesystem::equivalent(a, b, ec);
    }

    // Reads the tileset proper, from the map's own element or from the root of an external file,
    // with image paths resolved against imageDir. The tile entries are sorted before the missing
    // counts are worked out, since the last step needs the highest id.
    bool parseTilesetBody(const pugi::xml_node& ts, TmxTileset& tileset, const std::string& imageDir) {
        Attrs ta(ts);
        tileset.name = ta.value("name");
        Where w{"tileset", &tileset.name};
        long long tileCount;
        if (!intAttr(ta, "tilewidth", 1, kMaxTileSize, true, 0, tileset.tileWidth, w) ||
            !intAttr(ta, "tileheight", 1, kMaxTileSize, true, 0, tileset.tileHeight, w) ||
            !intAttr(ta, "spacing", 0, kMaxImageSize, false, 0, tileset.spacing, w) ||
            !intAttr(ta, "margin", 0, kMaxImageSize, false, 0, tileset.margin, w) ||
            !intAttr(ta, "columns", 0, kMaxImageSize, false, 0, tileset.columns, w) ||
            !intAttr(ta, "tilecount", 0, kMaxTilesetTiles, false, 0, tileCount, w)) {
            return false;
        }
        tileset.tileCount = static_cast<int>(tileCount);
        if (!parseProperties(ts, tileset.properties, w)) return false;
        if (pugi::xml_node off = ts.child("tileoffset")) {
            Attrs oa(off);
            if (!floatAttr(oa, "x", 0.f, tileset.tileOffset.x, w) || !floatAttr(oa, "y", 0.f, tileset.tileOffset.y, w)) {
                return false;
            }
        }
        if (pugi::xml_node image = ts.child("image")) {
            if (!parseImage(image, imageDir, tileset.imageSource, tileset.imagePath, tileset.imageWidth,
                            tileset.imageHeight, w)) {
                return false;
            }
        }
        // With a tile count of 64 the ids run from 0 to 63. Without a count the general ceiling
        // applies.
        uint32_t idLimit = tileset.tileCount > 0 ? static_cast<uint32_t>(tileset.tileCount) : kMaxTilesetTiles;
        // No image on the tileset itself is taken to mean that the tiles bring their own.
        bool collection = !ts.child("image");
        for (pugi::xml_node t = ts.child("tile"); t; t = t.next_sibling("tile")) {
            if (!spend()) return false;
            TmxTileInfo info;
            long long id;
            // Image collections keep the ids of deleted tiles, so ids may pass tilecount.
            Attrs tia(t);
            if (!intAttr(tia, "id", 0, collection ? kMaxTilesetTiles - 1 : idLimit - 1, true, 0, id, w)) return false;
            info.id = static_cast<uint32_t>(id);
            // The type attribute wins when present, even if empty; class is read only in its
            // absence.
            pugi::xml_attribute type = tia.get("type");
            info.type = type ? type.value() : tia.value("class");
            if (!parseProperties(t, info.properties, w)) return false;
            if (pugi::xml_node image = t.child("image")) {
                if (!parseImage(image, imageDir, info.imageSource, info.imagePath, info.imageWidth,
                                info.imageHeight, w)) {
                    return false;
                }
            }
            tileset.tiles.push_back(std::move(info));
        }
        // TmxTileset::tile() searches this list by halves. The stable sort keeps entries with the
        // same id in file order, so the first one is the one found.
        std::stable_sort(tileset.tiles.begin(), tileset.tiles.end(),
                         [](const TmxTileInfo& a, const TmxTileInfo& b) { return a.id < b.id; });

        // Fill in what older files leave out, from the image geometry.
        if (tileset.columns == 0 && tileset.imageWidth > 0) {
            // The last column has no spacing after it, so one spacing is added before dividing. An
            // image 136 wide with margin 1, spacing 2 and tiles 32 wide gives 136 - 2 + 2 = 136,
            // and 136 / 34 = 4 columns. The divisor is at least 1 because the tile width is.
            int usable = tileset.imageWidth - 2 * tileset.margin + tileset.spacing;
            tileset.columns = std::max(0, usable / (tileset.tileWidth + tileset.spacing));
        }
        if (tileset.tileCount == 0 && tileset.columns > 0 && tileset.imageHeight > 0) {
            // Needs the columns, so it follows the step above. Rows are found the same way: 4
            // columns and 2 rows give 8 tiles. The product is taken in long long and capped before
            // it becomes an int.
            int usable = tileset.imageHeight - 2 * tileset.margin + tileset.spacing;
            long long rows = std::max(0, usable / (tileset.tileHeight + tileset.spacing));
            tileset.tileCount = static_cast<int>(std::min<long long>(tileset.columns * rows, kMaxTilesetTiles));
        }
        if (collection && !tileset.tiles.empty()) {
            // Ids in a collection may have gaps, so the count must reach the highest id: 3 tiles
            // with a last id of 9 give at least 10. Otherwise tilesetIndexFor() would refuse the
            // gid of that last tile.
            tileset.tileCount = std::max<int>(tileset.tileCount, static_cast<int>(tileset.tiles.back().id) + 1);
        }
        return true;
    }

    // Hands back both the source as written and the path joined to dir, since TileMap::build()
    // tries both. Whether the image exists is not checked here. A missing width or height becomes
    // 0, which parseTilesetBody() takes as unknown.
    bool parseImage(const pugi::xml_node& image, const std::string& dir, std::string& source, std::string& path,
                    int& width, int& height, const Where& w) {
        Attrs ia(image);
        pugi::xml_attribute src = ia.get("source");
        if (!src || !*src.value()) return fail("%s: <image> has no source", w.describe().c_str());
        source = src.value();
        path = FileUtils::join(dir, source);
        if (!insideAssetFolders(path)) {
            return fail("%s: image \"%.200s\" lies outside the game's asset folders", w.describe().c_str(),
                        source.c_str());
        }
        return intAttr(ia, "width", 0, kMaxImageSize, false, 0, width, w) &&
               intAttr(ia, "height", 0, kMaxImageSize, false, 0, height, w);
    }

    // ---- gids ----

    // Index of the tileset a (flag-free, non-zero) gid belongs to, or -1 when
    // no tileset covers it.
    long tilesetIndexFor(uint32_t gid) const {
        // Finds the first tileset that starts above gid and steps back one. With first gids 1 and
        // 101, gid 100 falls to the first tileset; if that one has 64 tiles, 100 - 1 = 99 is past
        // its end and the result is -1. Gid 101 belongs to the second.
        const auto& order = map.m_tilesetsByGid;
        auto it = std::upper_bound(order.begin(), order.end(), gid,
                                   [this](uint32_t g, size_t i) { return g < map.m_tilesets[i].firstGid; });
        if (it == order.begin()) return -1;
        size_t index = *(it - 1);
        const TmxTileset& ts = map.m_tilesets[index];
        // Without a known count the tileset is taken to cover everything above it.
        if (ts.tileCount > 0 && gid - ts.firstGid >= static_cast<uint32_t>(ts.tileCount)) return -1;
        return static_cast<long>(index);
    }

    bool checkLayerGids(const TmxTileLayer& layer) {
        // Starts as an empty range, so the first non-zero gid is looked up. After that a run of
        // tiles from one tileset costs two comparisons each and no search. A tileset without a
        // known count has no upper end and does not set the range.
        uint32_t lo = 1, hi = 0;  // gids known good: [lo, hi]
        for (size_t i = 0; i < layer.gids.size(); ++i) {
            uint32_t gid = layer.gids[i];
            if (gid == 0 || (gid >= lo && gid <= hi)) continue;
            long index = tilesetIndexFor(gid);
            if (index < 0) {
                return fail("layer \"%s\": gid %u at column %zu, row %zu is beyond every tileset", layer.name.c_str(),
                            gid, i % static_cast<size_t>(layer.width), i / static_cast<size_t>(layer.width));
            }
            const TmxTileset& ts = map.m_tilesets[static_cast<size_t>(index)];
            if (ts.tileCount > 0) {
                lo = ts.firstGid;
                hi = ts.firstGid + static_cast<uint32_t>(ts.tileCount) - 1;
            }
        }
        return true;
    }

    // ---- tile layers ----

    bool parseLayer(const pugi::xml_node& n, TmxTileLayer& layer) {
        Attrs la(n);
        layer.name = la.value("name");
        Where w{"layer", &layer.name};
        if (!intAttr(la, "id", 0, std::numeric_limits<int>::max(), false, 0, layer.id, w) ||
            !intAttr(la, "width", 1, kMaxDimension, false, map.m_width, layer.width, w) ||
            !intAttr(la, "height", 1, kMaxDimension, false, map.m_height, layer.height, w) ||
            !boolAttr(la, "visible", true, layer.visible, w) ||
            !floatAttr(la, "opacity", 1.f, layer.opacity, w) || !floatAttr(la, "offsetx", 0.f, layer.offset.x, w) ||
            !floatAttr(la, "offsety", 0.f, layer.offset.y, w)) {
            return false;
        }
        layer.opacity = std::clamp(layer.opacity, 0.f, 1.f);
        size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        if (count > kMaxTiles) {
            return fail("layer \"%s\": %d x %d tiles is more than the %zu a layer may have", layer.name.c_str(),
                        layer.width, layer.height, kMaxTiles);
        }
        // Each layer may be within its own limit while many of them together are not, so the sum
        // is tested before this layer's data is decoded.
        if (totalTiles + count > kMaxTotalTiles) {
            return fail("layer \"%s\": the layers hold more than %zu tiles together", layer.name.c_str(),
                        kMaxTotalTiles);
        }
        totalTiles += count;
        if (!parseProperties(n, layer.properties, w)) return false;

        pugi::xml_node data = n.child("data");
        if (!data) return fail("layer \"%s\" has no <data>", layer.name.c_str());
        if (data.child("chunk")) return fail("layer \"%s\" is stored in chunks (infinite maps)", layer.name.c_str());
        Attrs da(data);
        const char* encoding = da.value("encoding");
        const char* compression = da.value("compression");
        bool ok;
        // No encoding means one <tile> element per cell. Compression is accepted only together
        // with base64, the one form here that carries bytes.
        if (!*encoding) {
            ok = *compression ? fail("layer \"%s\": compression without an encoding", layer.name.c_str())
                              : decodeXmlTiles(data, count, layer);
        } else if (!std::strcmp(encoding, "csv")) {
            ok = *compression ? fail("layer \"%s\": csv data cannot be compressed", layer.name.c_str())
                              : decodeCsv(data.text().get(), count, layer);
        } else if (!std::strcmp(encoding, "base64")) {
            ok = decodeBase64(data.text().get(), compression, count, layer);
        } else {
            ok = fail("layer \"%s\": unknown data encoding \"%.20s\"", layer.name.c_str(), encoding);
        }
        if (!ok) return false;
        // Must run before the gid check: a flipped tile still has its flag bits set, and as a
        // plain number it would lie far beyond its tileset.
        splitFlags(layer);
        return checkLayerGids(layer);
    }

    static void splitFlags(TmxTileLayer& layer) {
        for (size_t i = 0; i < layer.gids.size(); ++i) {
            uint32_t raw = layer.gids[i];
            if (!(raw & tmxflip::kAll)) continue;
            // Allocated at the first flipped tile, with zeros for the cells already passed. A
            // layer without flips keeps flags empty, which flagsAt() reads as 0.
            if (layer.flags.empty()) layer.flags.assign(layer.gids.size(), 0);
            layer.flags[i] = tmxflip::pack(raw);
            layer.gids[i] = raw & ~tmxflip::kAll;
        }
    }

    // With more set, the decoder stopped at the first surplus tile, so got is a lower bound and
    // the message says "more than". Returns false, as fail() does.
    bool wrongCount(const TmxTileLayer& layer, size_t got, size_t expected, bool more) {
        return fail("layer \"%s\": data holds %s%zu tiles, a %d x %d layer needs %zu", layer.name.c_str(),
                    more ? "more than " : "", got, layer.width, layer.height, expected);
    }

    bool decodeXmlTiles(const pugi::xml_node& data, size_t count, TmxTileLayer& layer) {
        Where w{"layer", &layer.name};
        for (pugi::xml_node t = data.child("tile"); t; t = t.next_sibling("tile")) {
            // Tested before appending, so the vector cannot grow past count however many elements
            // follow.
            if (layer.gids.size() == count) return wrongCount(layer, count, count, true);
            long long gid;
            // The full 32-bit range is allowed because the value still carries its flip bits. A
            // <tile> without a gid is an empty cell.
            if (!intAttr(Attrs(t), "gid", 0, 0xFFFFFFFFll, false, 0, gid, w)) return false;
            layer.gids.push_back(static_cast<uint32_t>(gid));
        }
        if (layer.gids.size() != count) return wrongCount(layer, layer.gids.size(), count, false);
        return true;
    }

    // Reads numbers separated by single commas, with whitespace allowed around each. The reserve
    // follows from the text: n tiles take at least 2n - 1 characters, so the five of "1,2,3" allow
    // for 5 / 2 + 1 = 3 tiles.
    bool decodeCsv(const char* text, size_t count, TmxTileLayer& layer) {
        // A short text cannot hold many tiles, whatever the layer claims.
        layer.gids.reserve(std::min(count, std::strlen(text) / 2 + 1));
        const char* p = text;
        while (isSpace(*p)) ++p;
        if (!*p) return wrongCount(layer, 0, count, false);
        for (;;) {
            while (isSpace(*p)) ++p;
            // Reached after a comma with nothing behind it, so a trailing comma as in "1,2," is an
            // error and not an empty tile.
            if (!*p) {
                return fail("layer \"%s\": csv data ends where tile %zu should be", layer.name.c_str(),
                            layer.gids.size());
            }
            if (*p < '0' || *p > '9') {
                return fail("layer \"%s\": csv data has '%c' where tile %zu should be", layer.name.c_str(),
                            *p, layer.gids.size());
            }
            // Held in 64 bits and tested after each digit: the value before a step is at most
            // 0xFFFFFFFF, so ten times that plus a digit cannot wrap.
            uint64_t v = 0;
            while (*p >= '0' && *p <= '9') {
                v = v * 10 + static_cast<uint64_t>(*p++ - '0');
                if (v > 0xFFFFFFFFull) {
                    return fail("layer \"%s\": csv value of tile %zu does not fit 32 bits", layer.name.c_str(),
                                layer.gids.size());
                }
            }
            if (layer.gids.size() == count) return wrongCount(layer, count, count, true);
            layer.gids.push_back(static_cast<uint32_t>(v));
            while (isSpace(*p)) ++p;
            if (!*p) break;
            if (*p != ',') {
                return fail("layer \"%s\": csv data has '%c' after tile %zu", layer.name.c_str(), *p,
                            layer.gids.size() - 1);
            }
            ++p;
        }
        if (layer.gids.size() != count) return wrongCount(layer, layer.gids.size(), count, false);
        return true;
    }

    // Works in stages: choose the wrapper, check the characters and their number, decode, inflate
    // if needed, then require exactly four bytes per tile. layer.gids is filled only once the size
    // is known to be right.
    bool decodeBase64(const char* text, const char* compression, size_t count, TmxTileLayer& layer) {
        codec::Wrapper wrapper;
        bool compressed = true;
        if (!*compression) {
            compressed = false;
            // Gives the variable a value; uncompressed data never reaches inflate().
            wrapper = codec::Wrapper::Zlib;
        } else if (!std::strcmp(compression, "zlib")) {
            wrapper = codec::Wrapper::Zlib;
        } else if (!std::strcmp(compression, "gzip")) {
            wrapper = codec::Wrapper::Gzip;
        } else {
            return fail("layer \"%s\": unsupported compression \"%.20s\"", layer.name.c_str(), compression);
        }
        const size_t expected = count * 4;
        // Deflate can grow incompressible data a little; anything far past the
        // raw size is not layer data.
        const size_t maxBytes = compressed ? expected + expected / 8 + 1024 : expected;
        // Three bytes take four characters, with the last group rounded up. An uncompressed 10 x
        // 10 layer has 400 bytes, so (400 + 2) / 3 = 134 groups, or 536 characters. Compressed,
        // the bound is 400 + 50 + 1024 = 1474 bytes, or 1968 characters.
        const size_t maxChars = (maxBytes + 2) / 3 * 4;

        // Check the text before decoding so that the bound holds and any
        // complaint names this layer.
        size_t chars = 0, padding = 0;
        for (const char* p = text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (isSpace(static_cast<char>(c))) continue;
            // Padding may only close the text: once one '=' has been seen, anything but whitespace
            // or a second '=' falls through to the error below.
            if (c == '=' && padding < 2) {
                ++padding;
            } else if (padding > 0 || base64Value(c) < 0) {
                return fail("layer \"%s\": bad base64 data (character 0x%02x at offset %zu)", layer.name.c_str(), c,
                            static_cast<size_t>(p - text));
            } else if (++chars > maxChars) {
                return fail("layer \"%s\": base64 data is longer than a %d x %d layer can need", layer.name.c_str(),
                            layer.width, layer.height);
            }
        }
        // A single leftover character holds six bits, too few for a byte. Padding may be left out,
        // but if present it must complete the group: "QQ==" passes and "QQ=" does not.
        if (chars % 4 == 1 || (padding > 0 && (chars + padding) % 4 != 0)) {
            return fail("layer \"%s\": bad base64 data (truncated)", layer.name.c_str());
        }
        std::vector<uint8_t> bytes;
        if (!codec::base64Decode(text, std::strlen(text), bytes)) return false;  // the codec has said why
        if (compressed) {
            std::vector<uint8_t> raw;
            std::string what = "tmx " + label + ", layer \"" + layer.name + "\"";
            if (!codec::inflate(bytes.data(), bytes.size(), wrapper, expected, raw, what.c_str())) return false;
            bytes.swap(raw);
        }
        // Catches both short raw data and a compressed stream that unpacks to another size. The
        // message depends on whether the bytes at least form whole tiles.
        if (bytes.size() != expected) {
            if (bytes.size() % 4 != 0) {
                return fail("layer \"%s\": data is %zu bytes, not whole 32-bit tiles", layer.name.c_str(),
                            bytes.size());
            }
            return wrongCount(layer, bytes.size() / 4, count, false);
        }
        layer.gids.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* b = &bytes[i * 4];
            // The values are stored lowest byte first. Putting them together by shifts gives the
            // same result on any host: the bytes 01 00 00 80 become 0x80000001. The casts keep the
            // top byte from being shifted into the sign of an int.
            layer.gids[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
        return true;
    }

    // ---- object groups ----

    bool parseObjectGroup(const pugi::xml_node& n, TmxObjectGroup& group) {
        Attrs ga(n);
        group.name = ga.value("name");
        Where w{"objectgroup", &group.name};
        if (!intAttr(ga, "id", 0, std::numeric_limits<int>::max(), false, 0, group.id, w) ||
            !boolAttr(ga, "visible", true, group.visible, w) || !floatAttr(ga, "opacity", 1.f, group.opacity, w) ||
            !floatAttr(ga, "offsetx", 0.f, group.offset.x, w) || !floatAttr(ga, "offsety", 0.f, group.offset.y, w)) {
            return false;
        }
        group.opacity = std::clamp(group.opacity, 0.f, 1.f);
        if (!parseProperties(n, group.properties, w)) return false;
        size_t children = 0;
        // Counts child nodes of any kind, so this can exceed the number of objects; it is only a
        // size for the reserve, capped at the entry budget.
        for (pugi::xml_node c = n.first_child(); c && children < kMaxEntries; c = c.next_sibling()) ++children;
        group.objects.reserve(children);
        for (pugi::xml_node o = n.child("object"); o; o = o.next_sibling("object")) {
            if (!spend()) return false;
            // The object is created in the vector and filled there. Nothing else is appended while
            // parseObject() holds the reference, so it stays valid.
            group.objects.emplace_back();
            if (!parseObject(o, group, group.objects.back())) return false;
        }
        return true;
    }

    // Reads position and size, separates the flip bits from the gid, settles the shape and finally
    // works out the lower-left corner, which depends on that shape.
    bool parseObject(const pugi::xml_node& o, const TmxObjectGroup& group, TmxObject& object) {
        Where w{"object", nullptr, -1, &group.name};
        Attrs a(o);
        if (!intAttr(a, "id", 0, std::numeric_limits<int>::max(), false, 0, object.id, w)) return false;
        // From here on messages can name the object by its id; a bad id itself is reported with
        // the group alone.
        w.id = object.id;
        object.name = a.value("name");
        pugi::xml_attribute type = a.get("type");
        object.type = type ? type.value() : a.value("class");
        bool hasWidth = false, hasHeight = false;
        long long gid;
        if (!floatAttr(a, "x", 0.f, object.x, w) || !floatAttr(a, "y", 0.f, object.y, w) ||
            !floatAttr(a, "width", 0.f, object.width, w, &hasWidth) ||
            !floatAttr(a, "height", 0.f, object.height, w, &hasHeight) ||
            !floatAttr(a, "rotation", 0.f, object.rotation, w) || !boolAttr(a, "visible", true, object.visible, w) ||
            !intAttr(a, "gid", 0, 0xFFFFFFFFll, false, 0, gid, w)) {
            return false;
        }
        object.gidFlags = tmxflip::pack(static_cast<uint32_t>(gid));
        object.gid = static_cast<uint32_t>(gid) & ~tmxflip::kAll;
        if (!parseProperties(o, object.properties, w)) return false;

        // A gid decides the shape before any child element is looked at. Only a missing width or
        // height is taken from the tileset, so an explicit 0 is kept. Without a gid or a known
        // child element the shape keeps its default.
        if (object.gid != 0) {
            long index = tilesetIndexFor(object.gid);
            if (index < 0) return fail("%s: gid %u is beyond every tileset", w.describe().c_str(), object.gid);
            const TmxTileset& ts = map.m_tilesets[static_cast<size_t>(index)];
            if (!hasWidth) object.width = static_cast<float>(ts.tileWidth);
            if (!hasHeight) object.height = static_cast<float>(ts.tileHeight);
            object.shape = TmxObjectShape::Tile;
        } else if (o.child("ellipse")) {
            object.shape = TmxObjectShape::Ellipse;
        } else if (o.child("point")) {
            object.shape = TmxObjectShape::Point;
        } else if (o.child("polygon")) {
            object.shape = TmxObjectShape::Polygon;
        } else if (o.child("polyline")) {
            object.shape = TmxObjectShape::Polyline;
        } else if (o.child("text")) {
            object.shape = TmxObjectShape::Text;
        }
        // Turns y from downward to upward. On a map 320 high, a rectangle at y = 64 with height 32
        // has its bottom at 96, so its lower-left y is 320 - 96 = 224. A tile object with y = 96
        // gives the same 224 without adding its height.
        float mapHeight = static_cast<float>(map.m_height) * static_cast<float>(map.m_tileHeight);
        // Tile objects are anchored at their bottom-left corner, everything else at the top-left.
        float bottom = object.shape == TmxObjectShape::Tile ? object.y : object.y + object.height;
        object.lowerLeft = {object.x, mapHeight - bottom};
        return true;
    }
};

// ---- map --------------------------------------------------------------------

void TmxMapInfo::clear() {
    // Runs before each load and again after a failed parse, so an object that did not load is
    // empty and not half filled. Pointers obtained from layer(), objectGroup() or tilesetForGid()
    // refer to the vectors emptied here and are invalid afterwards.
    m_loaded = false;
    m_fileName.clear();
    m_directory.clear();
    m_width = m_height = m_tileWidth = m_tileHeight = 0;
    m_renderOrder.clear();
    m_properties = TmxProperties();
    m_tilesets.clear();
    m_tilesetsByGid.clear();
    m_layers.clear();
    m_groups.clear();
}

// Replaces the contents in any case: the old map is gone even if the new file cannot be found.
bool TmxMapInfo::load(const std::string& fileName) {
    clear();
    std::string path = FileUtils::instance().fullPathForFilename(fileName);
    if (path.empty()) {
        log("tmx: map \"%s\" not found", fileName.c_str());
        return false;
    }
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    // Refuses by size before reading. When the size is not available, parseDocument() still checks
    // the length of the text.
    if (!ec && size > kMaxTextBytes) {
        log("tmx: %s: %ju bytes is more than the %zu a map may have", fileName.c_str(), size, kMaxTextBytes);
        return false;
    }
    std::string text;
    if (!FileUtils::instance().getString(path, text)) return false;  // FileUtils has said why

    m_fileName = fileName;
    // Must be set before parsing, because tileset and image paths are joined to it and the asset
    // folder check counts it as a root.
    m_directory = FileUtils::directoryOf(path);
    Parser parser(*this, fileName);
    parser.mapPath = path;
    pugi::xml_document doc;
    if (!parser.parseDocument(doc, text.data(), text.size(), "the map") || !parser.parseMap(doc)) {
        clear();
        return false;
    }
    // Set last, so that isLoaded() is true only for a complete map; TileMap::createWithMapInfo()
    // relies on it.
    m_loaded = true;
    return true;
}

// Same parse without a file: baseDir takes the place of the map's folder for relative paths,
// m_fileName stays empty, and parser.mapPath stays empty too, which turns off the test for a
// tileset that names the map.
bool TmxMapInfo::loadFromString(const std::string& text, const std::string& baseDir) {
    clear();
    m_directory = baseDir;
    Parser parser(*this, "map text");
    pugi::xml_document doc;
    if (!parser.parseDocument(doc, text.data(), text.size(), "the map") || !parser.parseMap(doc)) {
        clear();
        return false;
    }
    m_loaded = true;
    return true;
}

// Names need not be unique: the first layer in file order is returned, or nullptr. The pointer is
// good until the next load or clear().
const TmxTileLayer* TmxMapInfo::layer(const std::string& name) const {
    for (const TmxTileLayer& l : m_layers) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

const TmxObjectGroup* TmxMapInfo::objectGroup(const std::string& name) const {
    for (const TmxObjectGroup& g : m_groups) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

const TmxTileset* TmxMapInfo::tilesetForGid(uint32_t gid) const {
    // Accepts a gid with or without flip bits, then searches the same way as the parser's
    // tilesetIndexFor(). The tile count is not consulted, so nullptr means gid 0 or one below the
    // first tileset. Gids stored in layers and objects were already checked against the counts
    // during parsing.
    gid &= ~tmxflip::kAll;
    if (gid == 0) return nullptr;
    auto it = std::upper_bound(m_tilesetsByGid.begin(), m_tilesetsByGid.end(), gid,
                               [this](uint32_t g, size_t i) { return g < m_tilesets[i].firstGid; });
    if (it == m_tilesetsByGid.begin()) return nullptr;
    return &m_tilesets[*(it - 1)];
}

// Returns false, leaving out as it was, when no tileset is found or the tileset has no columns.
// The flip bits are removed again for localId(), since tilesetForGid() strips only its own copy.
bool TmxMapInfo::tileRect(uint32_t gid, Rect& out) const {
    const TmxTileset* ts = tilesetForGid(gid);
    if (!ts || ts->columns <= 0) return false;
    out = ts->tileRect(ts->localId(gid & ~tmxflip::kAll));
    return true;
}

}  // namespace engine
