#include "geodata/GutmLod.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Vec3.h"
#include "geodata/GutmGrid.h"

namespace {

// Truncation toward zero that cannot overflow an int (footprints of views
// that graze the plane reach very far).
int Trunc(double v) {
    if (!(v == v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return int(v);
}

// Largest multiple of s not above v.
int FloorTo(int v, int s) {
    if (s <= 1) return v;
    int q = v / s;
    if (v % s != 0 && v < 0) --q;
    return q * s;
}

struct XY { double x, y; };

// x, y where the line from a to b meets z = pz.
XY Interp(const double a[3], const double b[3], double pz) {
    double dz = b[2] - a[2];
    double t = dz != 0.0 ? (pz - a[2]) / dz : 1.0;
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
}

// Hands on the strips that the step before did not draw (a strip within
// one it drew has the same triangles, which the depth test would refuse),
// and keeps those it hands on.
class NewStripsOnly : public GutmStripSink {
public:
    NewStripsOnly(GutmStripSink& sink, const std::vector<GutmLod::DrawnStrip>& before,
                  std::vector<GutmLod::DrawnStrip>& drawn)
        : sink(sink), before(before), drawn(drawn) {}
    void DrawStrip(int row, int c0, int c1, int step) override {
        for (const GutmLod::DrawnStrip& s : before)
            if (s.row == row && s.step == step && s.c0 <= c0 && c1 <= s.c1) return;
        drawn.push_back({row, c0, c1, step});
        sink.DrawStrip(row, c0, c1, step);
    }

private:
    GutmStripSink& sink;
    const std::vector<GutmLod::DrawnStrip>& before;
    std::vector<GutmLod::DrawnStrip>& drawn;
};

}  // namespace

int GutmLod::NearStep(double pix, float factor, double hint) {
    return Trunc(pix * (factor * hint * 18.0 + 2.0)) + 1;
}

int GutmLod::FarStep(int n, float factor) {
    int f = Trunc(factor * 16.0f + 2.0f) - 2 * n;
    if (f <= 2 * n) f = Trunc((factor * 6.5 + 2.0) * n);
    return f < 1 ? 1 : f;
}

void GutmLod::DrawInteractive(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                              const double position[3], float factor, double hint, bool highRes) {
    if (!grid.HasHeights() || !(grid.cellSize > 0.0f)) return;
    const double pix = view.pixelSize / grid.cellSize;
    if (highRes) {
        DrawHighRes(grid, sink, view, position, factor);
        return;
    }
    eyePatchDrawn = false;
    const int n = NearStep(pix, factor, hint);
    const int f = FarStep(n, factor);
    if (!ComputeFootprint(grid, view, position, factor, hint) && !haveFootprint) return;
    SetupRegion(1);
    DrawRegion(grid, sink, view, position, 1, n, 0, -1);
    SetupRegion(2);
    if (maxRow - minRow > 1.5 * f) DrawRegion(grid, sink, view, position, 2, f, 0, -1);
}

bool GutmLod::ComputeFootprint(const GutmGrid& grid, const GutmLodView& view, const double position[3],
                               float factor, double hint) {
    const double pz = position[2];
    const double fz = view.eye[2];
    const auto& C = view.corners;
    splitAllowed = true;
    XY p0, p1, p2, p3;
    // Far side.
    if (pz > C[3][2]) {
        if (pz > fz) return false;
        p0 = Interp(C[2], C[3], pz);
        p1 = Interp(C[6], C[7], pz);
    } else if (pz >= C[1][2]) {
        p0 = Interp(C[3], C[1], pz);
        p1 = Interp(C[7], C[5], pz);
    } else {
        const double s = pz + grid.maxHeight;
        if (s < fz && s < C[1][2]) return false;
        if (pz < fz) {
            if (view.pitch > 0.0) {
                p0 = {C[3][0], C[3][1]};
                p1 = {C[7][0], C[7][1]};
            } else {
                p0 = {C[1][0], C[1][1]};
                p1 = {C[5][0], C[5][1]};
            }
        } else {
            p0 = Interp(C[0], C[1], pz);
            p1 = Interp(C[4], C[5], pz);
        }
    }
    // Near side: the near clipping plane's lower edge, widened by how far
    // its corners stand above the plane.
    auto widened = [&](const double a[3], const double b[3]) {
        double den = 2.0 * (fz - a[2]);
        double u = den != 0.0 ? (a[2] - pz) / den : 0.0;
        if (!(u > 0.0)) u = 0.0;
        double dx = a[0] - b[0], dy = a[1] - b[1];
        p2 = {a[0] + u * dx, a[1] + u * dy};
        p3 = {b[0] - u * dx, b[1] - u * dy};
    };
    if (view.pitch < 0.0 && view.determinantB > 0.0) {
        widened(C[6], C[2]);
    } else if (view.pitch >= 0.0 && view.determinantA < 0.0) {
        widened(C[4], C[0]);
    } else {
        p2 = Interp(C[4], C[5], pz);
        p3 = Interp(C[0], C[1], pz);
        splitAllowed = false;
    }
    // Into grid cells.
    const double cs = grid.cellSize;
    auto cell = [&](const XY& p) {
        return Point{float((p.x - position[0]) / cs), float((p.y - position[1]) / cs)};
    };
    const Point P0 = cell(p0), P1 = cell(p1), P2 = cell(p2), P3 = cell(p3);
    quads[0][0] = P0; quads[0][1] = P1; quads[0][2] = P2; quads[0][3] = P3;
    // Split distance in cells.
    const double ap = std::fabs(view.pitch);
    double D = (view.ratioB * 2.5 / cs + 90.0 - ap) * (1.0 - (hint * 0.5 + 0.25) * factor);
    if (D < ap + 20.0) D = ap + 20.0;
    auto split = [&](const Point& from, const Point& to) {
        double dx = to.x - from.x, dy = to.y - from.y;
        double len = std::sqrt(dx * dx + dy * dy);
        double t = len > 0.0 ? D / len : 2.0;
        if (t < 1.0 && splitAllowed) return Point{float(from.x + t * dx), float(from.y + t * dy)};
        return to;
    };
    const Point S1 = split(P2, P1);
    const Point S0 = split(P3, P0);
    quads[1][0] = S0; quads[1][1] = S1; quads[1][2] = P2; quads[1][3] = P3;
    quads[2][0] = P0; quads[2][1] = P1; quads[2][2] = S1; quads[2][3] = S0;
    haveFootprint = true;
    return true;
}

void GutmLod::EdgeSlope(int i, int j, float& slope, float& intercept) const {
    const Point* q = quads[currentQuad];
    const double xi = q[i].x, yi = q[i].y, xj = q[j].x, yj = q[j].y;
    const double dy = yj - yi;
    if (dy == 0.0) {
        // A level edge: steep in the walker's terms, so its vertices are used.
        slope = 1e30f;
        intercept = 0.0f;
        return;
    }
    slope = float((xj - xi) / dy);
    intercept = float((xi * yj - xj * yi) / dy);
}

void GutmLod::AdvanceEdge(Edge& e) {
    e.start = e.end;
    e.end = (e.end + e.dir + 4) % 4;
    EdgeSlope(e.start, e.end, e.slope, e.intercept);
}

void GutmLod::SetupRegion(int k) {
    currentQuad = k;
    const Point* q = quads[k];
    int lowest = 0;
    float top = q[0].y;
    for (int i = 1; i < 4; ++i) {
        if (q[i].y < q[lowest].y || (q[i].y == q[lowest].y && q[i].x < q[lowest].x)) lowest = i;
        if (q[i].y > top) top = q[i].y;
    }
    minRow = Trunc(q[lowest].y);
    maxRow = Trunc(top);
    left.start = right.start = lowest;
    left.end = (lowest + 3) % 4;
    left.dir = -1;
    right.end = (lowest + 1) % 4;
    right.dir = 1;
    if (q[left.end].x > q[right.end].x) std::swap(left, right);
    for (Edge* e : {&left, &right}) {
        if (q[e->end].y == q[lowest].y) {
            e->start = e->end;
            e->end = (e->end + e->dir + 4) % 4;
        }
        EdgeSlope(e->start, e->end, e->slope, e->intercept);
    }
}

void GutmLod::DrawRegion(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                         const double position[3], int k, int s, int fromRow, int toRow) {
    const int rows = grid.rows, cols = grid.cols;
    if (s < 1) s = 1;
    if (toRow < 0 || toRow > rows) toRow = rows;
    if (fromRow < 0) fromRow = 0;
    int startRow = std::max(fromRow, minRow);
    int endRow = std::min(maxRow, toRow - 1);
    if (endRow < 0) endRow = 0;
    if (s > 1) {
        startRow = FloorTo(startRow, s);
        endRow = FloorTo(endRow, s);
    }
    const Point* q = quads[currentQuad];
    auto advance = [&](int r) {
        for (int i = 0; i < 4 && r > Trunc(q[left.end].y); ++i) AdvanceEdge(left);
        for (int i = 0; i < 4 && r > Trunc(q[right.end].y) && right.end != left.end; ++i) AdvanceEdge(right);
    };
    auto leftColumn = [&](int r) {
        if (left.slope > -40.0f && left.slope < 40.0f) return Trunc(double(r) * left.slope + left.intercept);
        return Trunc(q[left.end].x);
    };
    auto rightColumn = [&](int r, bool first) {
        if (right.slope > -40.0f && right.slope < 40.0f) return Trunc(double(r) * right.slope + right.intercept + s);
        if (first) return Trunc(q[right.start].x) + s;
        return std::max(Trunc(q[right.start].x), Trunc(q[right.end].x)) + 1;
    };
    advance(startRow);
    int prevLeft = leftColumn(startRow);
    int prevRight = rightColumn(startRow, true);

    // The full-resolution patch under the viewer (not for the far region).
    int pc0 = 0, pc1 = 0, pr0 = 0, pr1 = 0;
    const bool patch = k != 2;
    if (patch) {
        const int ex = Trunc((view.position[0] - position[0]) / grid.cellSize);
        const int ey = Trunc((view.position[1] - position[1]) / grid.cellSize);
        pc0 = std::clamp(ex - 3, 0, cols);
        pc1 = std::clamp(ex + 4, 0, cols);
        pr0 = std::clamp(ey - 3, 0, rows);
        pr1 = std::clamp(ey + 3, 0, rows);
        if (!eyePatchDrawn && pc0 < pc1 && pr0 < pr1) {
            const bool miss = pr1 <= startRow || pr0 > endRow;
            for (int r = pr0; r < pr1; ++r)
                if (miss || r < startRow || r >= endRow) sink.DrawStrip(r, pc0, pc1, 1);
        }
        eyePatchDrawn = true;
    }

    int c0 = std::max(0, std::min(prevLeft, prevRight));
    int c1 = std::min(std::max(prevLeft, prevRight) + 1, cols);
    for (int r = startRow; r <= endRow; r += s) {
        advance(r);
        const int lc = leftColumn(r);
        const int rc = rightColumn(r, false);
        c0 = std::min(lc, prevLeft);
        c1 = std::max(rc, prevRight);
        if (s > 1) {
            c0 = FloorTo(c0, s);
            c1 = FloorTo(c1, s);
        }
        if (c0 > c1) std::swap(c0, c1);
        if (c0 < 0) c0 = 0;
        c1 = std::min(c1 + 1, cols);
        if (patch && r >= pr0 && r < pr1 && pc0 < pc1) {
            c0 = std::min(c0, pc0);
            c1 = std::max(c1, pc1);
        }
        if (r > 0) sink.DrawStrip(r - s, c0, c1, s);
        prevLeft = lc;
        prevRight = rc;
    }
    if (s == 1) {
        if (endRow < rows) sink.DrawStrip(endRow, c0, c1, 1);
        if (endRow + 1 < rows) sink.DrawStrip(endRow + 1, c0, c1, 1);
    }
}

bool GutmLod::EveryNodeFromEnvironment() {
    const char* v = std::getenv("KV_TERRAIN_EVERY_NODE");
    return v && std::strcmp(v, "1") == 0;
}

int GutmLod::PixelStep(const GutmGrid& grid, const GutmLodView& view, const double position[3], int r0,
                       int r1) const {
    if (everyNode || view.widthPixels <= 0 || !(grid.cellSize > 0.0f)) return 1;
    const auto& C = view.corners;
    // Depth t runs from 0 on the near plane to 1 on the far one; the width
    // the window's pixels span grows linearly with it.
    double nearCentre[3], axis[3];
    for (int k = 0; k < 3; ++k) {
        nearCentre[k] = (C[0][k] + C[2][k] + C[4][k] + C[6][k]) * 0.25;
        axis[k] = (C[1][k] + C[3][k] + C[5][k] + C[7][k]) * 0.25 - nearCentre[k];
    }
    const double length2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    if (!(length2 > 0.0) || !std::isfinite(length2)) return 1;
    const double nearWidth = vec3::Distance(C[0], C[4]), farWidth = vec3::Distance(C[1], C[5]);
    // The rows' box: the region's columns, rows r0 .. r1, the grid's heights.
    const Point* q = quads[currentQuad];
    double cx0 = q[0].x, cx1 = q[0].x;
    for (int i = 1; i < 4; ++i) {
        cx0 = std::min(cx0, double(q[i].x));
        cx1 = std::max(cx1, double(q[i].x));
    }
    cx0 = std::clamp(cx0, 0.0, double(grid.cols - 1));
    cx1 = std::clamp(cx1, 0.0, double(grid.cols - 1));
    const double cy0 = std::clamp(double(std::min(r0, r1)), 0.0, double(grid.rows - 1));
    const double cy1 = std::clamp(double(std::max(r0, r1)), 0.0, double(grid.rows - 1));
    const double cs = grid.cellSize;
    const double xs[2] = {position[0] + cx0 * cs, position[0] + cx1 * cs};
    const double ys[2] = {position[1] + cy0 * cs, position[1] + cy1 * cs};
    const double zs[2] = {position[2] + std::min(0.0, double(grid.minHeight)),
                          position[2] + std::max(0.0, double(grid.maxHeight))};
    // Depth is linear in the point, so the box's nearest point is a corner.
    double nearest = 1e300;
    for (double x : xs)
        for (double y : ys)
            for (double z : zs) {
                const double d = ((x - nearCentre[0]) * axis[0] + (y - nearCentre[1]) * axis[1] +
                                  (z - nearCentre[2]) * axis[2]) / length2;
                nearest = std::min(nearest, d);
            }
    if (!(nearest > 0.0)) return 1;
    const double pixel = (nearWidth + std::min(nearest, 1.0) * (farWidth - nearWidth)) / view.widthPixels;
    const double cells = pixel / cs;
    if (!std::isfinite(cells)) return 1;
    // Nodes farther apart than the grid is wide draw no more than its corners.
    const int widest = std::max(grid.rows, grid.cols);
    int s = 1;
    while (2.0 * s <= cells && 2 * s < widest) s *= 2;
    return s;
}

bool GutmLod::DrawProgressive(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                              const double position[3], int eye, int dominantEye, double hint, bool highRes) {
    if (!grid.HasHeights() || !(grid.cellSize > 0.0f)) return true;
    if (highRes) return HighResProgressive(grid, sink, eye, dominantEye);
    if (!ComputeFootprint(grid, view, position, 0.0f, hint) && !haveFootprint) return true;
    SetupRegion(0);
    const int slot = eye >= 0 && eye <= 2 ? eye : 2;
    if (progressRow <= 0) {
        eyePatchDrawn = false;
        bandStrips[slot].clear();
    }
    const double h = std::fabs(view.heading);
    const bool downwards = h > 90.0 && h < 270.0;
    // The band's first row on the side the pass comes from, and the step at
    // which its cells come to about a pixel (the finer of the steps at its
    // first row and at the row a band of that step would reach).
    int from;
    if (downwards)
        from = progressRow > 0 ? progressRow : std::min(maxRow, grid.rows);
    else
        from = progressRow > 0 ? progressRow : (minRow > 0 ? minRow : 0);
    const int reach = downwards ? from - 10 * PixelStep(grid, view, position, from, from - 10)
                                : from + 10 * PixelStep(grid, view, position, from, from + 10);
    const int s = PixelStep(grid, view, position, from, reach);
    // A band is ten strips of the step; at step 1 the rows of its
    // neighbours' first and last strips are drawn too, and the strips the
    // same eye's step before drew are left out.  Coarser bands start on a
    // multiple of their step and cover the rows [low, high] exactly, from
    // wherever the band before ended, so that bands of different steps
    // meet without a gap.
    int low, high;
    if (s == 1) {
        low = downwards ? from - 10 : from;
        high = low + 10;
    } else if (downwards) {
        high = FloorTo(from + s - 1, s);
        low = high - 10 * s;
    } else {
        low = FloorTo(from, s);
        high = low + 10 * s;
    }
    std::vector<DrawnStrip> drawn;
    NewStripsOnly fresh(sink, bandStrips[slot], drawn);
    if (s == 1)
        DrawRegion(grid, fresh, view, position, 0, 1, low, high);
    else
        DrawRegion(grid, fresh, view, position, 0, s, low + s, high + 1);
    bandStrips[slot].swap(drawn);
    const bool advances = eye == dominantEye || eye == 2;
    if (!advances) return false;
    // The pass also ends once its band has left the footprint: the rest of
    // the grid is not in view.
    if (downwards) {
        progressRow = low;
        return low <= 0 || low <= minRow;
    }
    progressRow = high;
    return progressRow >= grid.rows || progressRow > maxRow;
}

void GutmLod::DrawHighRes(const GutmGrid& grid, GutmStripSink& sink, const GutmLodView& view,
                          const double position[3], float factor) {
    // Steps and centres in 64 bits: cells tiny against a pixel give steps
    // near the int range, and six of them must not wrap round.
    using Wide = long long;
    const int rows = grid.rows, cols = grid.cols;
    const double pix = view.pixelSize / grid.cellSize;
    const double w = (rows + cols) * double(factor) * 0.00125 + 1.0;
    const double A = w * pix;
    const Wide S = std::max(1, Trunc(A));
    const Wide C = 6 * S;
    // A step beyond the grid draws what the grid's size does.
    const Wide widest = Wide(rows) + cols;
    const int fineStep = int(std::min(S, widest));
    const int coarseStep = int(std::min(C, widest));
    const int K = Trunc(grid.highResWindow / w);
    int M = Trunc(K * A);
    const int r6 = M % 6;
    M -= r6;
    if (M < 12) M = 12;
    const Wide ex = Trunc((view.position[0] - position[0]) / grid.cellSize);
    const Wide ey = Trunc((view.position[1] - position[1]) / grid.cellSize);
    const Wide cx = ex + C / 2 - (ex % C);
    const Wide cy = ey + C / 2 - (ey % C);
    const int x0 = int(std::clamp<Wide>(cx - M + r6, 0, cols));
    Wide x1w = cx + M + r6;
    if (x1w > cols) x1w = cols - 1;
    if (x1w < 0) x1w = 0;
    const int x1 = int(x1w);
    const int y0 = int(std::clamp<Wide>(cy - M + r6, 0, rows));
    const int y1 = int(std::clamp<Wide>(cy + M + r6, 0, rows));
    for (Wide r = y0; r < y1; r += S) sink.DrawStrip(int(r), x0, std::min(x1 + 1, cols), fineStep);
    const int a = int(x0 % C);
    const int b = int(y0 % C);
    for (Wide r = b; r < y0; r += C) sink.DrawStrip(int(r), a, cols, coarseStep);
    for (Wide r = y1; r < Wide(rows) - C - 1; r += C) sink.DrawStrip(int(r), a, cols, coarseStep);
    for (Wide r = y0; r < y1; r += C) {
        sink.DrawStrip(int(r), x1, cols, coarseStep);
        sink.DrawStrip(int(r), a, std::min(x0 + 1, cols), coarseStep);
    }
}

bool GutmLod::HighResProgressive(const GutmGrid& grid, GutmStripSink& sink, int eye, int dominantEye) {
    if (progressRow < 0) progressRow = 0;
    const int end = std::min(progressRow + 10, grid.rows - 1);
    for (int r = progressRow; r < end; ++r) sink.DrawStrip(r, 0, grid.cols, 1);
    if (eye == dominantEye || eye == 2) {
        progressRow += 10;
        return end >= grid.rows - 1;
    }
    return false;
}
