#include "MapPlan.h"

#include <algorithm>
#include <cmath>

#include "Inventory.h"

namespace assetgen {

namespace {

using engine::Vec2;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr float kMapHeight = float(kMapSlices * kMapSliceHeight);

struct Walker {
    Vec2 pos;
    double heading;  // degrees, 0 = right, 90 = up
    int dir;         // +1 heading right, -1 heading left
};

struct Params {
    double step, climb, xLeft, xRight;
};

void stepOnce(Walker& w, const Params& p) {
    const double target = w.dir > 0 ? p.climb : 180.0 - p.climb;
    const double maxTurn = 34.0;
    w.heading += std::clamp(target - w.heading, -maxTurn, maxTurn);
    w.pos = w.pos + Vec2(float(std::cos(w.heading * kDeg) * p.step), float(std::sin(w.heading * kDeg) * p.step));
    if (w.pos.x > p.xRight) w.dir = -1;
    if (w.pos.x < p.xLeft) w.dir = 1;
}

double angleDiff(double a, double b) {
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::abs(d);
}

// The vector from a level's button centre to its bar's centre.
Vec2 gateVector(const LevelBarSpec& bar) {
    return Vec2(bar.dx * kLevelButtonSize + (kGateWidth - kLevelButtonSize) / 2,
                bar.dy * kLevelButtonSize + (kGateHeight - kLevelButtonSize) / 2);
}

// Buttons are squares: two stations clash when their boxes (with a small gap) meet.
bool clash(const Vec2& a, const Vec2& b, float size) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) < size;
}

double penalty(const std::vector<Vec2>& pts, const std::vector<Vec2>& earlier) {
    double p = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].x < 70 || pts[i].x > 650) p += 1e8;
        for (size_t j = 0; j < i; ++j)
            if (clash(pts[i], pts[j], kLevelButtonSize + 8)) p += 1e8;
        for (const auto& e : earlier)
            if (clash(pts[i], e, kLevelButtonSize + 30)) p += 1e8;
    }
    return p;
}

// Where the walk goes on after a bar: a step beyond it, in the bar's direction.
Walker afterGate(const Vec2& gate, const Vec2& g) {
    const double len = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
    const Vec2 unit(float(g.x / len), float(g.y / len));
    Walker w{gate + unit * 140.f, std::atan2(g.y, g.x) / kDeg, unit.x >= 0 ? 1 : -1};
    if (w.pos.x > 560) w.dir = -1;
    if (w.pos.x < 160) w.dir = 1;
    return w;
}

MapPlan build() {
    MapPlan plan;
    const auto bars = levelBars();
    // Stretches: level runs that end at a bar (or at the last level).
    std::vector<int> ends;
    for (const auto& b : bars) ends.push_back(b.level);
    ends.push_back(kLevelCount);

    const float bottom = 230.f, top = kMapHeight - 260.f;
    Walker w{Vec2(190.f, bottom), 20.0, 1};
    int first = 1;
    std::vector<Vec2> all;  // every station so far (levels and bars)
    for (size_t s = 0; s < ends.size(); ++s) {
        const int last = ends[s];
        const int count = last - first + 1;
        const bool hasGate = s < bars.size();
        const Vec2 g = hasGate ? gateVector(bars[s]) : Vec2();
        const double gAngle = hasGate ? std::atan2(g.y, g.x) / kDeg : 0;

        double bestScore = 1e18;
        std::vector<Vec2> bestPts;
        Walker bestEnd = w;
        struct Grid {
            double stepLo, stepHi, stepBy, climbLo, climbHi, climbBy, xrLo, xrHi, xlLo, xlHi, xBy;
        };
        // The usual walk; a stretch that cannot keep its schedule in it (the last one
        // would otherwise climb under the wallet bar) gets a finer, wider search.
        const Grid usual{136, 164, 4, 10, 50, 4, 500, 620, 100, 220, 30};
        const Grid wide{112, 164, 4, 0, 50, 2, 440, 640, 80, 280, 20};
        auto search = [&](const Grid& grid) {
            for (double step = grid.stepLo; step <= grid.stepHi; step += grid.stepBy)
                for (double climb = grid.climbLo; climb <= grid.climbHi; climb += grid.climbBy)
                    for (double xr = grid.xrLo; xr <= grid.xrHi; xr += grid.xBy)
                        for (double xl = grid.xlLo; xl <= grid.xlHi; xl += grid.xBy) {
                            const Params p{step, climb, xl, xr};
                            Walker t = w;
                            std::vector<Vec2> pts{t.pos};
                            for (int i = 1; i < count; ++i) {
                                stepOnce(t, p);
                                pts.push_back(t.pos);
                            }
                            double score = penalty(pts, all);
                            // Keep the climb on schedule, so the last level lands near the top.
                            const double wantEnd = bottom + (top - bottom) * double(last - 1) / (kLevelCount - 1);
                            score += std::pow((pts.back().y - wantEnd) / 25.0, 2);
                            if (hasGate) {
                                // The walker should already head where the bar lies.
                                Walker peek = t;
                                stepOnce(peek, p);
                                const double next = std::atan2(peek.pos.y - t.pos.y, peek.pos.x - t.pos.x) / kDeg;
                                score += std::pow(angleDiff(next, gAngle) / 6.0, 2);
                                const Vec2 gc = t.pos + g;
                                if (gc.x < 90 || gc.x > 630) score += 1e6;
                                for (const auto& q : pts)
                                    if (q != pts.back() && clash(q, gc, 130)) score += 1e5;
                                // The next stretch must have room to go on.
                                Walker after = afterGate(gc, g);
                                std::vector<Vec2> more{after.pos};
                                for (int k = 0; k < 4; ++k) {
                                    stepOnce(after, p);
                                    more.push_back(after.pos);
                                }
                                std::vector<Vec2> before = all;
                                before.insert(before.end(), pts.begin(), pts.end());
                                score += penalty(more, before);
                            } else {
                                score += pts.back().y > top + 40 ? 1e6 : 0;
                            }
                            if (score < bestScore) {
                                bestScore = score;
                                bestPts = pts;
                                bestEnd = t;
                            }
                        }
        };
        search(usual);
        if (bestScore >= 1e5) search(wide);
        for (const auto& q : bestPts) {
            plan.levels.push_back(q);
            all.push_back(q);
        }
        if (hasGate) {
            const Vec2 gc = bestPts.back() + g;
            plan.gates.push_back(gc);
            all.push_back(gc);
            w = afterGate(gc, g);
        }
        first = last + 1;
    }

    // A Catmull-Rom curve through every station, entering from the bottom edge
    // and leaving through the top.
    std::vector<Vec2> knots;
    knots.push_back(Vec2(plan.levels.front().x - 60.f, -80.f));
    size_t gi = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        knots.push_back(plan.levels[n - 1]);
        if (gi < bars.size() && bars[gi].level == n) knots.push_back(plan.gates[gi++]);
    }
    knots.push_back(Vec2(plan.levels.back().x, kMapHeight + 120.f));
    for (size_t i = 0; i + 1 < knots.size(); ++i) {
        const Vec2 p0 = knots[i == 0 ? 0 : i - 1], p1 = knots[i], p2 = knots[i + 1],
                   p3 = knots[std::min(i + 2, knots.size() - 1)];
        const int steps = 16;
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / steps, t2 = t * t, t3 = t2 * t;
            plan.path.push_back((p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                                 (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                                0.5f);
        }
    }
    plan.path.push_back(knots.back());
    return plan;
}

}  // namespace

const MapPlan& mapPlan() {
    static const MapPlan plan = build();
    return plan;
}

}  // namespace assetgen
