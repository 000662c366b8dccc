// Clipping regions as geometry: unions made disjoint, complements, nested
// clips, and triangles cut with their texture coordinates and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/sdl/ClipRegion.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Checks the clipping geometry by measuring it: regions are built from triangle lists, as a union
// or as what is left of a bounding rectangle, and compared by area, by points inside and by the
// vertices that come out of a cut. The helpers build the input and measure the output. rect()
// gives a rectangle as two triangles sharing a diagonal, + puts several shapes into one list, and
// areaOf() adds up the cut triangles. The last test feeds in far more slivers than a region may
// hold and checks that the limit is kept.
std::vector<Vec2> rect(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y}, {x, y + h}, {x, y + h}, {x + w, y}, {x + w, y + h}};
}

// Only joins the lists and leaves overlapping triangles as they are, since resolving the overlap
// is the job of the region under test.
std::vector<Vec2> operator+(std::vector<Vec2> a, const std::vector<Vec2>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Half the absolute cross product per triangle, so winding does not matter. Pieces that overlapped
// would be counted twice, so a matching sum also speaks for pieces that are disjoint. An
// incomplete triangle at the end is left out.
float areaOf(const std::vector<Vertex>& tris) {
    float sum = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec2 a = tris[i].pos, b = tris[i + 1].pos, c = tris[i + 2].pos;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

TEST(ClipRegionTest, RegionsHaveTheAreaOfTheirShape) {
    struct Case {
        const char* what;
        ClipRegion region;
        float area;
    };
    const Rect bounds(0, 0, 100, 100);
    // The expected areas follow from the shapes. Two 20 x 20 squares sharing a 10 x 10 corner
    // cover 400 + 400 - 100 = 700. The 50 x 50 cut at (90, 90) has only 10 x 10 inside the bounds.
    // The degenerate case has three points on one line and a fourth that completes no triangle.
    const Case cases[] = {
        {"one rectangle", ClipRegion::fromTriangles(rect(10, 10, 20, 30)), 600},
        {"two overlapping squares count their overlap once",
         ClipRegion::fromTriangles(rect(0, 0, 20, 20) + rect(10, 10, 20, 20)), 700},
        {"a square inside another adds nothing", ClipRegion::fromTriangles(rect(0, 0, 20, 20) + rect(5, 5, 5, 5)), 400},
        {"clockwise triangles count too", ClipRegion::fromTriangles({{0, 0}, {0, 10}, {10, 0}}), 50},
        {"degenerate triangles count nothing", ClipRegion::fromTriangles({{0, 0}, {5, 5}, {10, 10}, {1, 1}}), 0},
        {"not-a-number points are ignored", ClipRegion::fromTriangles({{NAN, 0}, {0, 10}, {10, 0}}), 0},
        {"the rest of the picture", ClipRegion::complementOf(rect(10, 10, 20, 30), bounds), 10000 - 600},
        {"nothing to cut leaves all", ClipRegion::complementOf({}, bounds), 10000},
        {"cut beyond the picture", ClipRegion::complementOf(rect(90, 90, 50, 50), bounds), 10000 - 100},
        {"both cuts, once each", ClipRegion::complementOf(rect(0, 0, 20, 20) + rect(10, 10, 20, 20), bounds),
         10000 - 700},
        {"meeting regions", ClipRegion::fromTriangles(rect(0, 0, 20, 20)).intersect(ClipRegion::fromTriangles(rect(10, 10, 20, 20))), 100},
        {"meeting a complement",
         ClipRegion::fromTriangles(rect(0, 0, 20, 20)).intersect(ClipRegion::complementOf(rect(10, 10, 20, 20), bounds)),
         300},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.region.area(), c.area, 1e-2f) << c.what;
}

TEST(ClipRegionTest, PointsAreInsideExactlyWhereTheShapeIs) {
    const ClipRegion hole = ClipRegion::complementOf(rect(10, 10, 20, 20), Rect(0, 0, 100, 100));
    const ClipRegion square = ClipRegion::fromTriangles(rect(10, 10, 20, 20));
    // The points keep clear of the square's edges, where rounding could decide. (15, 15) and (29,
    // 29) lie on either side of its diagonal, so both of its triangles are tried.
    struct Case {
        Vec2 p;
        bool inSquare;
    } cases[] = {{{15, 15}, true}, {{29, 29}, true}, {{5, 15}, false}, {{31, 20}, false}, {{50, 90}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(square.contains(c.p), c.inSquare) << c.p.x << "," << c.p.y;
        // Being outside the square means being in the hole region only within the 100 x 100
        // bounds. A point beyond them is in neither, so it cannot go into this table.
        EXPECT_EQ(hole.contains(c.p), !c.inSquare) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(hole.contains({150, 50})) << "nothing outside the picture";
}

TEST(ClipRegionTest, CutTrianglesKeepTheirTextureAndColourWhereTheyWere) {
    // A 100 x 100 quad whose texture and colour run linearly across it.
    auto vtx = [](float x, float y) {
        return Vertex{{x, y}, {x / 100, 1 - y / 100}, Color4B(static_cast<uint8_t>(x * 2.55f), 0, 0, 255)};
    };
    const std::vector<Vertex> quad = {vtx(0, 0), vtx(100, 0), vtx(0, 100), vtx(0, 100), vtx(100, 0), vtx(100, 100)};
    struct Case {
        const char* what;
        ClipRegion region;
        float area;
    };
    // The hole's bounds reach past the quad on all sides, so only the hole removes anything: 10000
    // - 2500. The turned square has two diagonals of 100, which gives 100 * 100 / 2 = 5000.
    const Case cases[] = {
        {"a window", ClipRegion::fromTriangles(rect(25, 25, 50, 50)), 2500},
        {"a hole", ClipRegion::complementOf(rect(25, 25, 50, 50), Rect(-10, -10, 200, 200)), 10000 - 2500},
        {"a turned square", ClipRegion::fromTriangles({{50, 0}, {100, 50}, {50, 100}, {50, 100}, {0, 50}, {50, 0}}), 5000},
        {"wholly inside", ClipRegion::fromTriangles(rect(-10, -10, 200, 200)), 10000},
        {"wholly outside", ClipRegion::fromTriangles(rect(200, 200, 10, 10)), 0},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> out;
        c.region.clipTriangles(quad.data(), quad.size(), out);
        EXPECT_EQ(out.size() % 3, 0u) << c.what;
        EXPECT_NEAR(areaOf(out), c.area, 0.05f) << c.what;
        for (const Vertex& v : out) {
            EXPECT_NEAR(v.uv.x, v.pos.x / 100, 1e-4f) << c.what;
            EXPECT_NEAR(v.uv.y, 1 - v.pos.y / 100, 1e-4f) << c.what;
            // Red is a whole number in a byte, so it may be off by nearly one from the exact
            // value. The texture coordinates are floats and are held much closer.
            EXPECT_NEAR(v.color.r, v.pos.x * 2.55f, 1.01f) << c.what;
        }
        // A right total area could still come from pieces in the wrong place. The centre of a
        // piece lies away from its edges, so asking whether the region contains it does not hinge
        // on rounding.
        for (size_t i = 0; i + 2 < out.size(); i += 3) {
            const Vec2 centre = (out[i].pos + out[i + 1].pos + out[i + 2].pos) / 3.f;
            EXPECT_TRUE(c.region.contains(centre)) << c.what << " piece at " << centre.x << "," << centre.y;
        }
    }
}

TEST(ClipRegionTest, CutsAlongUprightLinesLandExactlyOnThem) {
    // A triangle whose edges cross the window's sides at awkward fractions.
    const ClipRegion window = ClipRegion::fromTriangles(rect(10.3f, 20.7f, 33.1f, 17.9f));
    // The edge from (0, 0) to (31, 91) passes the window's left side at about y = 30.2 and its far
    // side, y = 38.6, at about x = 13.1, so it slices off one corner.
    const std::vector<Vertex> tri = {{{0, 0}, {}, {}}, {{97, 13}, {}, {}}, {{31, 91}, {}, {}}};
    std::vector<Vertex> out;
    window.clipTriangles(tri.data(), tri.size(), out);
    ASSERT_FALSE(out.empty());
    for (const Vertex& v : out) {
        // Compared exactly, without a tolerance. The sums repeat the additions rect() makes on the
        // same floats, so both round alike and a vertex even one step off the line fails.
        const bool onSide = v.pos.x == 10.3f || v.pos.x == 10.3f + 33.1f || v.pos.y == 20.7f || v.pos.y == 20.7f + 17.9f;
        EXPECT_TRUE(onSide) << v.pos.x << "," << v.pos.y;
    }
}

TEST(ClipRegionTest, AStencilOfThousandsOfTrianglesIsCutShortWithOneLine) {
    // Overlapping thin slivers that would split each other endlessly.
    std::vector<Vec2> tris;
    for (int i = 0; i < 3000; ++i) {
        // Each sliver is 80 long and 3 high and runs through the middle of the picture. Steps of
        // 0.37 radians do not divide a full turn evenly, so the slivers keep crossing at new
        // angles.
        const float a = static_cast<float>(i) * 0.37f;
        tris.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
        tris.push_back({50 - 40 * std::cos(a), 50 - 40 * std::sin(a)});
        tris.push_back({50 + 3 * std::sin(a), 50 - 3 * std::cos(a)});
    }
    // Has to exist before the region is built, because the message is logged during that call.
    test::LogCapture log;
    const ClipRegion r = ClipRegion::complementOf(tris, Rect(0, 0, 100, 100));
    EXPECT_LE(r.pieceCount(), ClipRegion::kMaxPieces);
    // One line for the whole stencil, not one for each triangle that was dropped.
    EXPECT_EQ(log.count("clipping it short"), 1u);
}

}  // namespace
