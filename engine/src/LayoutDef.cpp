/*
 * Turns a tree of widget definitions into JSON text and back. Loading clears the definition,
 * parses the text into a rapidjson document, checks the version and lets Reader walk the tree; the
 * result reaches m_root once the whole tree has passed, so a failed load leaves an empty, unloaded
 * definition. Writing counts the tree first, then JsonOut fills a buffer that is handed over when
 * complete. Both directions run checkWidget on each widget, share the depth and widget limits and
 * refuse through a Reporter. Lookup and counting share one non-recursive walk, findFirst.
 */
#include "engine/LayoutDef.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

using JsonValue = rapidjson::Value;

// Iterative parsing: nesting depth costs heap, never stack. No full-precision
// number parsing: in this rapidjson it returns garbage for some long or tiny
// numbers ("0.000...01" comes out near -1e296); the writer makes sure that what
// it writes reads back exactly through the normal path instead.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

// Reader matches a file's type name against this list, so a kind left out here could be written
// but not read back.
constexpr WidgetKind kAllKinds[] = {WidgetKind::Layout,    WidgetKind::ScrollView, WidgetKind::Button,
                                    WidgetKind::ImageView, WidgetKind::LoadingBar, WidgetKind::TextAtlas};

// Names and types can be anything a file holds: keep the log line one short line.
constexpr size_t kMaxShownBytes = 64;

// Control bytes become '?', so a newline inside a name cannot split the log line. A 70-byte text
// comes out as its first 64 bytes plus "...". The cut is by bytes and may fall inside a UTF-8
// character.
std::string shown(const std::string& text) {
    std::string out = text.substr(0, kMaxShownBytes);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    if (text.size() > kMaxShownBytes) out += "...";
    return out;
}

// Builds the location used in messages: the unnamed third child of the root is "root/#2", one
// named "ok" is "root/ok". Siblings with the same name get the same path.
std::string childPath(const std::string& parent, const std::string& name, size_t index) {
    return parent + "/" + (name.empty() ? "#" + std::to_string(index) : shown(name));
}

// Formats into a stack buffer first and goes to the heap just for longer text. vsnprintf uses up
// the va_list it is given, so the first attempt runs on a copy and args stays fresh for the
// second.
std::string formatV(const char* format, va_list args) {
    char buf[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    if (n < 0) return format;
    // n leaves out the terminating zero: 255 characters still fit in the 256-byte buffer, 256 do
    // not.
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // The extra byte gives vsnprintf room for its terminator; the resize afterwards cuts it off
    // again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&s[0], s.size(), format, args);
    s.resize(static_cast<size_t>(n));
    return s;
}

// Every failure goes through here so that a failed load logs exactly one line.
class Reporter {
public:
    // Keeps a reference, not a copy, so the source string has to outlive the Reporter. Passing a
    // literal would bind it to a temporary that is gone after this call.
    explicit Reporter(const std::string& source) : m_source(source) {}

    // The result is false in each case, which lets callers write "return fail(...)". An empty path
    // stands for a problem with the document as a whole. In the format attribute the hidden this
    // pointer counts as argument 1, hence 3 and 4.
    bool fail(const std::string& path, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        va_list args;
        va_start(args, format);
        std::string reason = formatV(format, args);
        va_end(args);
        if (path.empty()) {
            log("layout %s: %s", m_source.c_str(), reason.c_str());
        } else {
            log("layout %s: %s: %s", m_source.c_str(), path.c_str(), reason.c_str());
        }
        return false;
    }

private:
    const std::string& m_source;
};

bool isFiniteFloat(float f) { return std::isfinite(f); }

// The same UTF-8 rules the reader applies (rapidjson's own validator); checked by
// hand because this rapidjson's PrettyWriter cannot take the validating flag.
struct DiscardStream {
    typedef char Ch;
    void Put(char) {}
};

// Goes by length and not by a terminating zero, so text with a zero byte inside is checked to its
// end.
bool isValidUtf8(const std::string& s) {
    DiscardStream discard;
    rapidjson::MemoryStream in(s.data(), s.size());
    while (in.Tell() < s.size()) {
        if (!rapidjson::UTF8<>::Validate(in, discard)) return false;
    }
    return true;
}

// Range checks shared by the reader and the writer, so that the writer never
// produces a file the reader refuses.
bool checkWidget(const LayoutWidgetDef& w, const std::string& path, Reporter& report) {
    const float plain[] = {w.position.x, w.position.y, w.anchor.x, w.anchor.y, w.scaleX, w.scaleY, w.rotation};
    for (float f : plain) {
        if (!isFiniteFloat(f)) return report.fail(path, "position, anchor, scale or rotation is not finite");
    }
    // Written as conditions that must hold, because any comparison with NaN is false: a NaN extent
    // fails here and, not being below zero, is reported as out of range. The font size and percent
    // checks below negate a whole range for the same reason.
    auto extentOk = [](const Size& s) {
        return s.width >= 0.f && s.height >= 0.f && s.width <= LayoutDef::kMaxExtent &&
               s.height <= LayoutDef::kMaxExtent;
    };
    if (!extentOk(w.size)) {
        if (w.size.width < 0.f || w.size.height < 0.f) return report.fail(path, "size is negative");
        return report.fail(path, "size is not within 0..%g", static_cast<double>(LayoutDef::kMaxExtent));
    }
    // Accepts an image that is not set at all, which is what lets pressed and disabled stay out of
    // a button. Required images therefore get an empty() test of their own before this one.
    auto imageOk = [](const LayoutImage& img) { return img.source == LayoutImage::Source::None || !img.name.empty(); };
    switch (w.kind) {
        case WidgetKind::Layout:
            if (!imageOk(w.panel.backgroundImage)) return report.fail(path, "backgroundImage has an empty name");
            break;
        case WidgetKind::ScrollView:
            if (!extentOk(w.scroll.innerSize)) {
                if (w.scroll.innerSize.width < 0.f || w.scroll.innerSize.height < 0.f)
                    return report.fail(path, "innerSize is negative");
                return report.fail(path, "innerSize is not within 0..%g", static_cast<double>(LayoutDef::kMaxExtent));
            }
            break;
        case WidgetKind::Button:
            if (w.button.normal.empty()) return report.fail(path, "normal is missing");
            if (!imageOk(w.button.normal) || !imageOk(w.button.pressed) || !imageOk(w.button.disabled))
                return report.fail(path, "a button image has an empty name");
            if (!(w.button.titleFontSize > 0.f && w.button.titleFontSize <= LayoutDef::kMaxFontSize))
                return report.fail(path, "titleFontSize is not within (0, %g]",
                                   static_cast<double>(LayoutDef::kMaxFontSize));
            break;
        case WidgetKind::ImageView:
        case WidgetKind::LoadingBar:
            if (w.image.empty()) return report.fail(path, "image is missing");
            if (!imageOk(w.image)) return report.fail(path, "image has an empty name");
            if (w.kind == WidgetKind::LoadingBar && !(w.bar.percent >= 0.f && w.bar.percent <= 100.f))
                return report.fail(path, "percent is not within 0..100");
            break;
        case WidgetKind::TextAtlas:
            if (w.atlas.charMap.empty()) return report.fail(path, "charMap is missing");
            if (w.atlas.itemWidth < 1 || w.atlas.itemWidth > LayoutDef::kMaxItemExtent)
                return report.fail(path, "itemWidth is not within 1..%d", LayoutDef::kMaxItemExtent);
            if (w.atlas.itemHeight < 1 || w.atlas.itemHeight > LayoutDef::kMaxItemExtent)
                return report.fail(path, "itemHeight is not within 1..%d", LayoutDef::kMaxItemExtent);
            // A byte above 0x7F fails on either side: it is negative where char is signed and
            // above '~' where it is not. What passes is one byte of valid UTF-8, so the writer can
            // put it out as a string without a further check.
            if (w.atlas.startChar < ' ' || w.atlas.startChar > '~')
                return report.fail(path, "startChar is not a printable ASCII character");
            break;
    }
    return true;
}

// ---- reading ------------------------------------------------------------------

class Reader {
public:
    explicit Reader(Reporter& report) : m_report(report) {}

    // Reads one widget and, by recursion, everything below it. An empty parentPath marks the root,
    // which sits at depth 1. The first failure ends the whole walk, and out is assigned at the
    // very end, so a refused widget leaves it untouched.
    bool readWidget(const JsonValue& v, const std::string& parentPath, size_t index, int depth, LayoutWidgetDef& out) {
        // Until the name has been read, the widget is located by its index; from then on messages
        // use the name if there is one.
        std::string path = parentPath.empty() ? std::string("root") : childPath(parentPath, "", index);
        if (!v.IsObject()) return m_report.fail(path, "widget is not an object");
        // This test bounds the recursion and with it the stack, as the parser itself puts no limit
        // on nesting.
        if (depth > LayoutDef::kMaxDepth)
            return m_report.fail(path, "widgets nest deeper than %d levels", LayoutDef::kMaxDepth);

        std::string name;
        if (!readString(v, "name", path, name)) return false;
        if (!parentPath.empty()) path = childPath(parentPath, name, index);

        const JsonValue* type = member(v, "type");
        if (!type) return m_report.fail(path, "type is missing");
        if (!type->IsString()) return m_report.fail(path, "type is not a string");
        // Built with its length, so a type such as "Layout" followed by a zero byte and more text
        // does not match.
        std::string typeName(type->GetString(), type->GetStringLength());
        bool known = false;
        WidgetKind kind = WidgetKind::Layout;
        for (WidgetKind k : kAllKinds) {
            if (typeName == widgetKindName(k)) {
                kind = k;
                known = true;
            }
        }
        if (!known) return m_report.fail(path, "unknown widget type \"%s\"", shown(typeName).c_str());

        // The kind has to be known first because the constructor picks the default anchor and
        // touchEnabled from it. The read functions leave a field alone when its key is absent, so
        // those defaults survive.
        LayoutWidgetDef w(kind);
        w.name = std::move(name);
        if (!readInt(v, "tag", path, w.tag) || !readPair(v, "position", path, w.position.x, w.position.y) ||
            !readPair(v, "anchor", path, w.anchor.x, w.anchor.y) ||
            !readPair(v, "size", path, w.size.width, w.size.height) ||
            !readPair(v, "scale", path, w.scaleX, w.scaleY) || !readNumber(v, "rotation", path, w.rotation) ||
            !readBool(v, "visible", path, w.visible) || !readBool(v, "bright", path, w.bright) ||
            !readBool(v, "touchEnabled", path, w.touchEnabled) || !readInt(v, "zOrder", path, w.zOrder)) {
            return false;
        }
        // Comes after the common fields because a scroll view takes its default inner size from
        // size. The range check follows once all fields are in.
        if (!readKindFields(v, path, w)) return false;
        if (!checkWidget(w, path, m_report)) return false;

        if (const JsonValue* children = member(v, "children")) {
            if (!children->IsArray()) return m_report.fail(path, "children is not an array");
            size_t n = children->Size();
            // Refuse before reserving, so a huge array never turns into a huge allocation.
            if (m_widgets + n > LayoutDef::kMaxWidgets)
                return m_report.fail(path, "more than %zu widgets", LayoutDef::kMaxWidgets);
            // Children are charged as a group before the first of them is read. A root with two
            // children that have three each counts 1 + 2 + 3 + 3 = 9.
            m_widgets += n;
            w.children.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                // The new child is filled in place. The reference stays valid through the
                // recursive call, since that call adds to the child's own list and not to this
                // one.
                w.children.emplace_back();
                if (!readWidget((*children)[static_cast<rapidjson::SizeType>(i)], path, i, depth + 1,
                                w.children.back()))
                    return false;
            }
        }
        out = std::move(w);
        return true;
    }

    // Like the other read functions, treats an absent key as success and keeps the value in out. A
    // number written as 3.0 is refused, as is one outside the range of int. Public because
    // loadFromString reads the version with it.
    bool readInt(const JsonValue& obj, const char* key, const std::string& path, int& out) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsInt()) return m_report.fail(path, "%s is not an integer", key);
        out = v->GetInt();
        return true;
    }

private:
    // obj must be an object. If a key occurs twice, the first one counts. A key with the value
    // null is found and then fails the caller's type check, so null is not the same as leaving the
    // key out.
    static const JsonValue* member(const JsonValue& obj, const char* key) {
        auto it = obj.FindMember(key);
        return it == obj.MemberEnd() ? nullptr : &it->value;
    }

    bool toFloat(const JsonValue& v, const char* what, const std::string& path, float& out) {
        if (!v.IsNumber()) return m_report.fail(path, "%s is not a number", what);
        double d = v.GetDouble();
        // Up to the midpoint between FLT_MAX and 2^128 the value still rounds to FLT_MAX;
        // the writer's shortest text for FLT_MAX ("3.4028235e+38") lies above FLT_MAX itself.
        constexpr double kFloatLimit = 0x1.ffffffp127;
        // Strictly below, because the midpoint itself would round up to infinity. Tiny values are
        // not refused: 1e-60 becomes 0.
        if (!(std::fabs(d) < kFloatLimit)) return m_report.fail(path, "%s is out of range", what);
        out = static_cast<float>(d);
        return true;
    }

    bool readNumber(const JsonValue& obj, const char* key, const std::string& path, float& out) {
        const JsonValue* v = member(obj, key);
        return !v || toFloat(*v, key, path, out);
    }

    bool readBool(const JsonValue& obj, const char* key, const std::string& path, bool& out) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsBool()) return m_report.fail(path, "%s is not a bool", key);
        out = v->GetBool();
        return true;
    }

    bool readString(const JsonValue& obj, const char* key, const std::string& path, std::string& out) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsString()) return m_report.fail(path, "%s is not a string", key);
        // The length is passed along so that a zero byte in the text does not cut it short.
        out.assign(v->GetString(), v->GetStringLength());
        // The input bytes are checked while parsing, but a lone "\udc00" escape decodes to
        // bytes that are not UTF-8; refuse it here, the writer could not write it back.
        if (!isValidUtf8(out)) return m_report.fail(path, "%s is not valid UTF-8", key);
        return true;
    }

    bool readPair(const JsonValue& obj, const char* key, const std::string& path, float& a, float& b) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsArray() || v->Size() != 2) return m_report.fail(path, "%s is not an array of two numbers", key);
        // Both parts go into locals first, so that a pair such as [3, "a"] does not change just
        // one half of the target.
        float x = 0.f, y = 0.f;
        if (!toFloat((*v)[0], key, path, x) || !toFloat((*v)[1], key, path, y)) return false;
        a = x;
        b = y;
        return true;
    }

    // present is set when the key was there and is otherwise left as it was, so the caller starts
    // it at false.
    bool readColour(const JsonValue& obj, const char* key, const std::string& path, Color4B& out, bool& present) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsArray() || (v->Size() != 3 && v->Size() != 4))
            return m_report.fail(path, "%s is not an array of 3 or 4 integers", key);
        // Three parts mean opaque: [10, 20, 30] gives alpha 255.
        uint8_t parts[4] = {0, 0, 0, 255};
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
            const JsonValue& p = (*v)[i];
            if (!p.IsInt() || p.GetInt() < 0 || p.GetInt() > 255)
                return m_report.fail(path, "%s has a part that is not an integer 0..255", key);
            parts[i] = static_cast<uint8_t>(p.GetInt());
        }
        out = Color4B(parts[0], parts[1], parts[2], parts[3]);
        present = true;
        return true;
    }

    bool readImage(const JsonValue& obj, const char* key, const std::string& path, LayoutImage& out) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (!v->IsObject()) return m_report.fail(path, "%s is not an image object", key);
        const JsonValue* frame = member(*v, "frame");
        const JsonValue* file = member(*v, "file");
        // The two sides are equal when both keys are there or when neither is, and both cases are
        // refused.
        if ((frame != nullptr) == (file != nullptr))
            return m_report.fail(path, "%s needs exactly one of \"frame\" or \"file\"", key);
        const JsonValue* s = frame ? frame : file;
        if (!s->IsString() || s->GetStringLength() == 0)
            return m_report.fail(path, "%s: %s is not a non-empty string", key, frame ? "frame" : "file");
        std::string name(s->GetString(), s->GetStringLength());
        if (!isValidUtf8(name)) return m_report.fail(path, "%s: %s is not valid UTF-8", key, frame ? "frame" : "file");
        out.source = frame ? LayoutImage::Source::Frame : LayoutImage::Source::File;
        out.name = std::move(name);
        return true;
    }

    // choices maps the words of the file to enum values. The message names the first and the last
    // entry, which covers a table of two; a third choice would be accepted but not mentioned.
    template <class Enum, size_t N>
    bool readChoice(const JsonValue& obj, const char* key, const std::string& path,
                    const std::pair<const char*, Enum> (&choices)[N], Enum& out) {
        const JsonValue* v = member(obj, key);
        if (!v) return true;
        if (v->IsString()) {
            for (const auto& c : choices) {
                // The length is compared as well because strcmp stops at a zero byte, which a JSON
                // string may contain.
                if (std::strlen(c.first) == v->GetStringLength() && std::strcmp(c.first, v->GetString()) == 0) {
                    out = c.second;
                    return true;
                }
            }
        }
        return m_report.fail(path, "%s is not \"%s\" or \"%s\"", key, choices[0].first, choices[N - 1].first);
    }

    // Reads the keys that belong to w.kind. Keys of other kinds and unknown keys are not looked
    // at, so a "percent" on a button passes without a message.
    bool readKindFields(const JsonValue& v, const std::string& path, LayoutWidgetDef& w) {
        switch (w.kind) {
            case WidgetKind::Layout:
                return readColour(v, "backgroundColor", path, w.panel.backgroundColor, w.panel.hasBackgroundColor) &&
                       readImage(v, "backgroundImage", path, w.panel.backgroundImage) &&
                       readBool(v, "clipping", path, w.panel.clipping);
            case WidgetKind::ScrollView: {
                static const std::pair<const char*, ScrollDirection> dirs[] = {
                    {"vertical", ScrollDirection::Vertical}, {"horizontal", ScrollDirection::Horizontal}};
                // The default for a missing innerSize: a view of size [300, 200] gets an inner
                // area of 300 x 200, so there is nothing to scroll.
                w.scroll.innerSize = w.size;
                return readChoice(v, "direction", path, dirs, w.scroll.direction) &&
                       readPair(v, "innerSize", path, w.scroll.innerSize.width, w.scroll.innerSize.height) &&
                       readBool(v, "bounce", path, w.scroll.bounce);
            }
            case WidgetKind::Button: {
                // readImage accepts an absent key, so a required image needs this test to be
                // reported as missing.
                if (!member(v, "normal")) return m_report.fail(path, "normal is missing");
                // readColour delivers four parts but a title colour has three. Starting from the
                // current colour keeps the default when the key is absent; a fourth part in the
                // file is range-checked and then dropped.
                Color4B title(w.button.titleColor.r, w.button.titleColor.g, w.button.titleColor.b, 255);
                bool hasTitleColor = false;
                if (!readImage(v, "normal", path, w.button.normal) ||
                    !readImage(v, "pressed", path, w.button.pressed) ||
                    !readImage(v, "disabled", path, w.button.disabled) ||
                    !readString(v, "title", path, w.button.title) ||
                    !readNumber(v, "titleFontSize", path, w.button.titleFontSize) ||
                    !readColour(v, "titleColor", path, title, hasTitleColor))
                    return false;
                w.button.titleColor = Color3B(title.r, title.g, title.b);
                return true;
            }
            case WidgetKind::ImageView:
                if (!member(v, "image")) return m_report.fail(path, "image is missing");
                return readImage(v, "image", path, w.image);
            case WidgetKind::LoadingBar: {
                static const std::pair<const char*, BarDirection> dirs[] = {
                    {"leftToRight", BarDirection::LeftToRight}, {"rightToLeft", BarDirection::RightToLeft}};
                if (!member(v, "image")) return m_report.fail(path, "image is missing");
                return readImage(v, "image", path, w.image) && readNumber(v, "percent", path, w.bar.percent) &&
                       readChoice(v, "direction", path, dirs, w.bar.direction);
            }
            case WidgetKind::TextAtlas: {
                // These three have no usable default, while text and startChar may be left out.
                for (const char* key : {"charMap", "itemWidth", "itemHeight"}) {
                    if (!member(v, key)) return m_report.fail(path, "%s is missing", key);
                }
                if (!readString(v, "text", path, w.atlas.text) || !readString(v, "charMap", path, w.atlas.charMap) ||
                    !readInt(v, "itemWidth", path, w.atlas.itemWidth) ||
                    !readInt(v, "itemHeight", path, w.atlas.itemHeight))
                    return false;
                if (const JsonValue* s = member(v, "startChar")) {
                    // The length is in bytes, so a character outside ASCII counts as two or more
                    // and is refused.
                    if (!s->IsString() || s->GetStringLength() != 1)
                        return m_report.fail(path, "startChar is not a one-character string");
                    w.atlas.startChar = s->GetString()[0];
                }
                return true;
            }
        }
        return true;
    }

    Reporter& m_report;
    // Counted up front because readWidget adds the lengths of children arrays, and the root is in
    // none of them.
    size_t m_widgets = 1;  // the root
};

// ---- writing ------------------------------------------------------------------

// Whether the number text comes back as `f` through the reader's own parsing.
bool readsBackAs(const char* begin, const char* end, float f) {
    rapidjson::Document d;
    d.Parse<kParseFlags>(begin, static_cast<size_t>(end - begin));
    return !d.HasParseError() && d.IsNumber() && static_cast<float>(d.GetDouble()) == f;
}

// A template because rapidjson's PrettyWriter hides the functions of Writer instead of overriding
// them; through a plain Writer reference the indentation would be lost.
template <class Writer>
class JsonOut {
public:
    JsonOut(Writer& writer, Reporter& report) : m_w(writer), m_report(report) {}

    // Mirrors readWidget: same depth limit, same check, then the same keys. A failure may come
    // after part of the object has been written, so the caller has to throw the output away.
    // Children are left out when there are none, which the reader takes as an empty list.
    bool widget(const LayoutWidgetDef& w, const std::string& path, int depth) {
        if (depth > LayoutDef::kMaxDepth)
            return m_report.fail(path, "widgets nest deeper than %d levels", LayoutDef::kMaxDepth);
        // Runs before any number is written, since number() relies on finite values: to_chars
        // would turn NaN into "nan", which is not JSON.
        if (!checkWidget(w, path, m_report)) return false;
        m_w.StartObject();
        key("type");
        m_w.String(widgetKindName(w.kind));
        if (!stringField("name", w.name, path)) return false;
        key("tag");
        m_w.Int(w.tag);
        pair("position", w.position.x, w.position.y);
        pair("anchor", w.anchor.x, w.anchor.y);
        pair("size", w.size.width, w.size.height);
        pair("scale", w.scaleX, w.scaleY);
        key("rotation");
        number(w.rotation);
        key("visible");
        m_w.Bool(w.visible);
        key("bright");
        m_w.Bool(w.bright);
        key("touchEnabled");
        m_w.Bool(w.touchEnabled);
        key("zOrder");
        m_w.Int(w.zOrder);
        if (!kindFields(w, path)) return false;
        if (!w.children.empty()) {
            key("children");
            m_w.StartArray();
            for (size_t i = 0; i < w.children.size(); ++i) {
                const LayoutWidgetDef& c = w.children[i];
                if (!widget(c, childPath(path, c.name, i), depth + 1)) return false;
            }
            m_w.EndArray();
        }
        m_w.EndObject();
        return true;
    }

    void key(const char* k) { m_w.Key(k); }

    // Writes 0.1f as "0.1" if that reads back as the same float; otherwise the fallback is the
    // double's text, "0.10000000149011612".
    void number(float f) {
        if (f == 0.f) f = 0.f;  // "-0" would read back as the integer 0 and change the text
        char buf[40];
        // The shortest text for the float reads back as f unless the reader's rounding
        // lands on the other side of a float midpoint; the double's own digits are far
        // from any midpoint and always come back as f.
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        if (!readsBackAs(buf, res.ptr, f)) res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
        // RawValue copies the text without looking at it, so it must already be a valid JSON
        // number.
        m_w.RawValue(buf, static_cast<size_t>(res.ptr - buf), rapidjson::kNumberType);
    }

private:
    void pair(const char* k, float a, float b) {
        key(k);
        m_w.StartArray();
        number(a);
        number(b);
        m_w.EndArray();
    }

    bool stringField(const char* k, const std::string& s, const std::string& path) {
        // Tested before the key goes out, because the writer does not validate what it is given.
        if (!isValidUtf8(s)) return m_report.fail(path, "%s is not valid UTF-8", k);
        key(k);
        m_w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        return true;
    }

    // A null a writes three parts, the form used for title colours; readColour takes both forms.
    void colour(const char* k, uint8_t r, uint8_t g, uint8_t b, const uint8_t* a) {
        key(k);
        m_w.StartArray();
        m_w.Int(r);
        m_w.Int(g);
        m_w.Int(b);
        if (a) m_w.Int(*a);
        m_w.EndArray();
    }

    bool image(const char* k, const LayoutImage& img, const std::string& path) {
        // An unset image is written as no key at all, which reads back as unset. Required images
        // cannot slip through here, as checkWidget has refused the widget by then.
        if (img.empty()) return true;
        key(k);
        m_w.StartObject();
        bool ok = stringField(img.source == LayoutImage::Source::Frame ? "frame" : "file", img.name, path);
        m_w.EndObject();
        return ok;
    }

    // Key names and choice words have to match readKindFields letter for letter. A field added to
    // one of the two needs its counterpart in the other, or it is lost on the way through a file.
    bool kindFields(const LayoutWidgetDef& w, const std::string& path) {
        switch (w.kind) {
            case WidgetKind::Layout:
                if (w.panel.hasBackgroundColor) {
                    const Color4B& c = w.panel.backgroundColor;
                    colour("backgroundColor", c.r, c.g, c.b, &c.a);
                }
                if (!image("backgroundImage", w.panel.backgroundImage, path)) return false;
                key("clipping");
                m_w.Bool(w.panel.clipping);
                return true;
            case WidgetKind::ScrollView:
                key("direction");
                m_w.String(w.scroll.direction == ScrollDirection::Vertical ? "vertical" : "horizontal");
                pair("innerSize", w.scroll.innerSize.width, w.scroll.innerSize.height);
                key("bounce");
                m_w.Bool(w.scroll.bounce);
                return true;
            case WidgetKind::Button:
                if (!image("normal", w.button.normal, path) || !image("pressed", w.button.pressed, path) ||
                    !image("disabled", w.button.disabled, path) || !stringField("title", w.button.title, path))
                    return false;
                key("titleFontSize");
                number(w.button.titleFontSize);
                colour("titleColor", w.button.titleColor.r, w.button.titleColor.g, w.button.titleColor.b, nullptr);
                return true;
            case WidgetKind::ImageView:
                return image("image", w.image, path);
            case WidgetKind::LoadingBar:
                if (!image("image", w.image, path)) return false;
                key("percent");
                number(w.bar.percent);
                key("direction");
                m_w.String(w.bar.direction == BarDirection::LeftToRight ? "leftToRight" : "rightToLeft");
                return true;
            case WidgetKind::TextAtlas: {
                if (!stringField("text", w.atlas.text, path) || !stringField("charMap", w.atlas.charMap, path))
                    return false;
                key("itemWidth");
                m_w.Int(w.atlas.itemWidth);
                key("itemHeight");
                m_w.Int(w.atlas.itemHeight);
                // Not zero-terminated, so the length of 1 must be passed below. A quote or
                // backslash is escaped in the file and reads back as one character.
                char start[1] = {w.atlas.startChar};
                key("startChar");
                m_w.String(start, 1);
                return true;
            }
        }
        return true;
    }

    Writer& m_w;
    Reporter& m_report;
};

template <class Writer>
bool writeDocument(Writer& writer, const LayoutWidgetDef& root, Reporter& report) {
    // The count is checked before anything is written. countWidgets does not recurse, so it also
    // copes with a tree too deep for JsonOut, which then refuses it at its own depth test.
    size_t count = root.countWidgets();
    if (count > LayoutDef::kMaxWidgets) return report.fail("", "more than %zu widgets", LayoutDef::kMaxWidgets);
    JsonOut<Writer> out(writer, report);
    writer.StartObject();
    out.key("version");
    writer.Int(LayoutDef::kFormatVersion);
    out.key("root");
    // Starts at depth 1 and path "root", as loading does, so both directions accept the same depth
    // and report the same locations.
    if (!out.widget(root, "root", 1)) return false;
    writer.EndObject();
    return writer.IsComplete();
}

// Visits a widget before its children and siblings in order, and returns the first match, the root
// included. Def may be const, and then so is the result. The pointer leads into the tree itself
// and goes stale when the list holding that widget is changed or the tree is replaced.
template <class Def, class Pred>
Def* findFirst(Def& root, Pred matches) {
    // An explicit stack: trees built in code are not bound by the reader's depth limit.
    std::vector<Def*> pending{&root};
    while (!pending.empty()) {
        Def* w = pending.back();
        pending.pop_back();
        if (matches(*w)) return w;
        // Pushed last to first so that the first child is popped first. A root with children A and
        // B, where A holds A1, is visited as root, A, A1, B.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) pending.push_back(&*it);
    }
    return nullptr;
}

}  // namespace

// These words are part of the file format: JsonOut writes them and Reader looks them up. Changing
// one makes existing files with that type unreadable.
const char* widgetKindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Layout: return "Layout";
        case WidgetKind::ScrollView: return "ScrollView";
        case WidgetKind::Button: return "Button";
        case WidgetKind::ImageView: return "ImageView";
        case WidgetKind::LoadingBar: return "LoadingBar";
        case WidgetKind::TextAtlas: return "TextAtlas";
    }
    return "?";
}

// ---- LayoutWidgetDef --------------------------------------------------------------

LayoutWidgetDef::LayoutWidgetDef(WidgetKind k) : kind(k) {
    bool container = k == WidgetKind::Layout || k == WidgetKind::ScrollView;
    anchor = container ? Vec2(0.f, 0.f) : Vec2(0.5f, 0.5f);
    touchEnabled = k == WidgetKind::Button || k == WidgetKind::ScrollView;
}

// Names and tags need not be unique; with duplicates the first in document order is returned, and
// null if there is none. The search includes this widget.
const LayoutWidgetDef* LayoutWidgetDef::findByName(const std::string& wanted) const {
    return findFirst(*this, [&](const LayoutWidgetDef& w) { return w.name == wanted; });
}

const LayoutWidgetDef* LayoutWidgetDef::findByTag(int wanted) const {
    return findFirst(*this, [&](const LayoutWidgetDef& w) { return w.tag == wanted; });
}

LayoutWidgetDef* LayoutWidgetDef::findByName(const std::string& wanted) {
    return findFirst(*this, [&](const LayoutWidgetDef& w) { return w.name == wanted; });
}

LayoutWidgetDef* LayoutWidgetDef::findByTag(int wanted) {
    return findFirst(*this, [&](const LayoutWidgetDef& w) { return w.tag == wanted; });
}

size_t LayoutWidgetDef::countWidgets() const {
    size_t n = 0;
    // The predicate counts and answers false, so the walk does not stop early and reaches the
    // whole tree, this widget included.
    findFirst(*this, [&](const LayoutWidgetDef&) {
        ++n;
        return false;
    });
    return n;
}

// Compares the common fields and those of the shared kind; leftover values in fields of other
// kinds make no difference. scaleX, scaleY and rotation are compared exactly, so NaN makes a
// widget differ from its own copy, while -0 equals 0, which fits the writer turning -0 into 0.
bool LayoutWidgetDef::operator==(const LayoutWidgetDef& o) const {
    if (kind != o.kind || name != o.name || tag != o.tag || position != o.position || anchor != o.anchor ||
        size != o.size || scaleX != o.scaleX || scaleY != o.scaleY || rotation != o.rotation ||
        visible != o.visible || bright != o.bright || touchEnabled != o.touchEnabled || zOrder != o.zOrder ||
        children.size() != o.children.size())
        return false;
    bool same = true;
    switch (kind) {
        case WidgetKind::Layout:
            // A background colour that is switched off is not compared, as it is not written
            // either.
            same = panel.hasBackgroundColor == o.panel.hasBackgroundColor &&
                   (!panel.hasBackgroundColor || panel.backgroundColor == o.panel.backgroundColor) &&
                   panel.backgroundImage == o.panel.backgroundImage && panel.clipping == o.panel.clipping;
            break;
        case WidgetKind::ScrollView:
            same = scroll.direction == o.scroll.direction && scroll.innerSize == o.scroll.innerSize &&
                   scroll.bounce == o.scroll.bounce;
            break;
        case WidgetKind::Button:
            same = button.normal == o.button.normal && button.pressed == o.button.pressed &&
                   button.disabled == o.button.disabled && button.title == o.button.title &&
                   button.titleFontSize == o.button.titleFontSize && button.titleColor == o.button.titleColor;
            break;
        case WidgetKind::ImageView:
            same = image == o.image;
            break;
        case WidgetKind::LoadingBar:
            same = image == o.image && bar.percent == o.bar.percent && bar.direction == o.bar.direction;
            break;
        case WidgetKind::TextAtlas:
            same = atlas.text == o.atlas.text && atlas.charMap == o.atlas.charMap &&
                   atlas.itemWidth == o.atlas.itemWidth && atlas.itemHeight == o.atlas.itemHeight &&
                   atlas.startChar == o.atlas.startChar;
            break;
    }
    if (!same) return false;
    // The child counts were found equal at the top, so the index is valid in both lists.
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != o.children[i]) return false;
    }
    return true;
}

// ---- LayoutDef ----------------------------------------------------------------------

void LayoutDef::clear() {
    m_root = LayoutWidgetDef();
    m_version = kFormatVersion;
    m_loaded = false;
}

// Takes the tree without checking it; limits and ranges are tested when it is written by toJson.
void LayoutDef::setRoot(LayoutWidgetDef root) {
    m_root = std::move(root);
    m_version = kFormatVersion;
    m_loaded = true;
}

bool LayoutDef::load(const std::string& fileName) {
    // Cleared here as well as in loadFromString, so that a file that cannot be read also leaves
    // nothing of the previous layout.
    clear();
    std::string text;
    if (!FileUtils::instance().getString(fileName, text)) return false;  // FileUtils logged why
    return loadFromString(text, fileName);
}

bool LayoutDef::loadFromString(const std::string& text, const std::string& source) {
    clear();
    Reporter report(source);
    // Comes before parsing, so an oversized text is refused before rapidjson builds anything from
    // it.
    if (text.size() > kMaxTextBytes)
        return report.fail("", "text is %zu bytes, more than the %zu allowed", text.size(), kMaxTextBytes);

    rapidjson::Document doc;
    doc.Parse<kParseFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        return report.fail("", "malformed JSON at byte %zu: %s", doc.GetErrorOffset(),
                           rapidjson::GetParseError_En(doc.GetParseError()));
    }
    if (!doc.IsObject()) return report.fail("", "the top level is not an object");

    Reader reader(report);
    int version = 0;
    auto versionIt = doc.FindMember("version");
    // readInt would take a missing version as success and leave 0, so its absence is tested
    // separately to get the right message.
    if (versionIt == doc.MemberEnd()) return report.fail("", "version is missing");
    if (!reader.readInt(doc, "version", "", version)) return false;
    if (version < 1) return report.fail("", "version %d is not valid", version);
    // Decided before the root is read, so a newer file is reported by its version and not by the
    // first widget type or value this code does not know.
    if (version > kFormatVersion)
        return report.fail("", "version %d is newer than this game reads (%d)", version, kFormatVersion);

    auto rootIt = doc.FindMember("root");
    if (rootIt == doc.MemberEnd()) return report.fail("", "root is missing");
    // Read into a local, which keeps m_root in its cleared state if a widget is refused halfway.
    // Names and texts are copied into strings on the way, so nothing in the tree points into doc
    // once it is destroyed.
    LayoutWidgetDef root;
    if (!reader.readWidget(rootIt->value, "", 0, 1, root)) return false;

    m_root = std::move(root);
    m_version = version;
    m_loaded = true;
    return true;
}

// out is emptied first and filled after success, so a failure leaves no partial JSON in it. The
// text carries kFormatVersion, whatever version was loaded.
bool LayoutDef::toJson(std::string& out, bool pretty) const {
    out.clear();
    // A named string, because the Reporter refers to it for as long as it is in use.
    std::string source = "writer";
    Reporter report(source);
    rapidjson::StringBuffer buffer;
    bool ok;
    // Two branches because the two writers are separate types for writeDocument. The pretty form
    // puts arrays on one line, so a position stays readable as a pair, and ends with a newline.
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        ok = writeDocument(writer, m_root, report);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        ok = writeDocument(writer, m_root, report);
    }
    if (!ok) return false;
    out.assign(buffer.GetString(), buffer.GetSize());
    if (pretty) out.push_back('\n');
    return true;
}

bool LayoutDef::save(const std::string& path) const {
    std::string text;
    // The text is complete before the file is opened, since "wb" empties an existing file: a tree
    // that is refused leaves the old file as it was.
    if (!toJson(text)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log("layout writer: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose flushes buffered data, so a full disk may show up no sooner than here. It stands
    // first in the expression so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) log("layout writer: cannot write \"%s\"", path.c_str());
    return ok;
}

}  // namespace engine
