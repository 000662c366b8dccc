// The texts painted into the art, written out for the gallery's layout check:
// it can see a painted text only as pixels, so it learns here what each says,
// where it stands and how tall and clear it was painted.
#include <cstdio>
#include <fstream>

#include "Generate.h"
#include "engine/Log.h"

namespace assetgen {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool writePaintedTexts(const std::string& dir, const std::vector<std::string>& names,
                       const std::vector<std::vector<PaintedText>>& texts) {
    const std::string file = dir + "/paintedTexts.json";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        engine::log("assetgen: cannot write %s", file.c_str());
        return false;
    }
    out << "{\n";
    bool first = true;
    for (size_t i = 0; i < names.size() && i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        out << (first ? "" : ",\n") << "  " << quoted(names[i]) << ": [";
        first = false;
        for (size_t k = 0; k < texts[i].size(); ++k) {
            const PaintedText& t = texts[i][k];
            char nums[160];
            std::snprintf(nums, sizeof nums, "\"x\": %.1f, \"y\": %.1f, \"w\": %.1f, \"h\": %.1f, \"cap\": %.2f, \"contrast\": %.2f",
                          t.x, t.y, t.w, t.h, t.capHeight, t.contrast);
            out << (k ? ",\n    " : "\n    ") << "{\"text\": " << quoted(t.text) << ", " << nums << "}";
        }
        out << "]";
    }
    out << "\n}\n";
    out.close();
    if (!out) {
        engine::log("assetgen: writing %s failed", file.c_str());
        return false;
    }
    return true;
}

}  // namespace assetgen
