// Contact sheets: every drawn picture on a checkerboard, with its name.
#include <algorithm>
#include <cmath>
#include <deque>

#include "Canvas.h"
#include "Generate.h"
#include "engine/Log.h"

namespace assetgen {

namespace {

// Lays the pictures out in rows and pages, then draws each page and saves it as a PNG. Layout
// comes first because a cairo surface needs its size when it is created, and a page's height is
// known only once its last row is placed. Layout items point at cells, and cells point at images
// in the caller's map, so that map must stay unchanged until drawing ends. Each picture is copied
// into a temporary surface that the drawing loop must destroy.
cairo_surface_t* surfaceOf(const engine::Image& img) {
    cairo_surface_t* s = newSurface(img.width(), img.height());
    // cairo requires a flush before its pixels are touched directly, and mark_dirty afterwards so
    // that it doesn't use stale contents.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * stride);
        for (int x = 0; x < img.width(); ++x) {
            const uint8_t* p = &img.data()[(size_t(y) * img.width() + x) * 4];
            // Bytes R, G, B, A become one native-endian word: 10 20 30 FF (hex) gives 0xFF102030.
            // Alpha is not multiplied in here, while cairo reads ARGB32 as premultiplied.
            row[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

struct Cell {
    std::string name;
    const engine::Image* image;
    double box;  // the picture is fitted into box × box
};

}  // namespace

std::vector<std::string> writeContactSheets(const std::string& file,
                                            const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                                            const std::map<std::string, engine::Image>& pictures) {
    const int pageW = 1240, maxPageH = 1400, label = 16, gap = 8, header = 30;
    // Lay everything out first: a list of pages, each a list of (group title or cell, x, y).
    struct Item {
        bool title;
        std::string text;
        const Cell* cell;
        double x, y;
    };
    std::vector<std::vector<Item>> pages(1);
    std::vector<double> pageHeights(1, 0);
    std::deque<Cell> cells;  // stable addresses
    double x = gap, y = gap, rowH = 0;
    auto newPage = [&] {
        // Closes the page being left, so it must run before y and rowH are reset.
        pageHeights.back() = y + rowH + gap;
        pages.emplace_back();
        pageHeights.push_back(0);
        x = gap;
        y = gap;
        rowH = 0;
    };
    for (const auto& g : groups) {
        if (x > gap) {
            y += rowH + gap;
            x = gap;
            rowH = 0;
        }
        // Keeps a title from standing alone at the foot of a page: at y = 1171 the sum is 1401, so
        // the group starts on a new page.
        if (y + header + 200 > maxPageH) newPage();
        pages.back().push_back({true, g.first, nullptr, x, y});
        y += header;
        for (const auto& n : g.second) {
            auto it = pictures.find(n);
            // A name without a picture is skipped and takes no space.
            if (it == pictures.end()) continue;
            const engine::Image& img = it->second;
            const double big = std::max(img.width(), img.height());
            // By longer side: 1280 gets a box of 420, 300 gets 220, 112 keeps 112, and 64 gets 96.
            const double box = big > 400 ? 420 : (big > 150 ? 220 : std::max(96.0, big));
            cells.push_back({n, &img, box});
            const double w = box + gap, h = box + label + gap;
            if (x + w > pageW) {
                y += rowH + gap;
                x = gap;
                rowH = 0;
            }
            // This can also break in mid-row, when a taller cell joins a row begun with lower
            // ones.
            if (y + h > maxPageH) newPage();
            pages.back().push_back({false, "", &cells.back(), x, y});
            x += w;
            rowH = std::max(rowH, h);
        }
    }
    // The last page never passes through newPage, so its height is set here.
    pageHeights.back() = y + rowH + gap;

    std::vector<std::string> written;
    for (size_t p = 0; p < pages.size(); ++p) {
        const int H = int(std::ceil(pageHeights[p]));
        // With no groups the height is 8 + 0 + 8 = 16, raised to 64, and one blank page is still
        // written.
        cairo_surface_t* s = newSurface(pageW, std::max(H, 64));
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
        cairo_paint(cr);
        for (const Item& it : pages[p]) {
            if (it.title) {
                // text() centres on x, so half the measured width is added to align the title
                // left.
                text(cr, it.text, it.x + textWidth(cr, it.text, 18) / 2 + 4, it.y + 14, 18, {1, 1, 0.8}, {0, 0, 0}, 0);
                continue;
            }
            const Cell& c = *it.cell;
            // Checkerboard shows what is transparent.
            for (int cy = 0; cy < int(c.box); cy += 8)
                for (int cx = 0; cx < int(c.box); cx += 8) {
                    const bool dark = ((cx + cy) / 8) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.72);
                    // Trims the last tiles to the box: 220 holds 27 whole tiles and a strip of 4.
                    cairo_rectangle(cr, it.x + cx, it.y + cy, std::min(8.0, c.box - cx), std::min(8.0, c.box - cy));
                    cairo_fill(cr);
                }
            cairo_surface_t* pic = surfaceOf(*c.image);
            // Shrinks but never enlarges: 720 × 1280 in a 420 box becomes about 236 × 420, while
            // 64 × 64 in a 96 box is centred with 16 to spare.
            const double sc = std::min(1.0, c.box / std::max(c.image->width(), c.image->height()));
            cairo_save(cr);
            cairo_translate(cr, it.x + (c.box - c.image->width() * sc) / 2, it.y + (c.box - c.image->height() * sc) / 2);
            cairo_scale(cr, sc, sc);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(pic);
            // Long names lose bytes from the end until they fit the box or only 4 remain.
            std::string shown = c.name;
            while (shown.size() > 4 && textWidth(cr, shown, 11, false) > c.box) shown = shown.substr(0, shown.size() - 1);
            text(cr, shown, it.x + c.box / 2, it.y + c.box + 8, 11, {0.95, 0.95, 0.95}, {0, 0, 0}, 0, false);
        }
        cairo_destroy(cr);
        std::string name = file;
        if (p > 0) {
            const size_t dot = name.rfind(".png");
            // For "sheet.png" the second page is "sheet_2.png"; the first keeps the given name.
            name = (dot == std::string::npos ? name : name.substr(0, dot)) + "_" + std::to_string(p + 1) + ".png";
        }
        cairo_status_t st = cairo_surface_write_to_png(s, name.c_str());
        cairo_surface_destroy(s);
        if (st != CAIRO_STATUS_SUCCESS) {
            engine::log("assetgen: cannot write %s", name.c_str());
            // A failed page is left out of the result, and the remaining pages are still tried.
            continue;
        }
        written.push_back(name);
    }
    return written;
}

}  // namespace assetgen
