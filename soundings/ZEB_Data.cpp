// The sounding records and their per-cell aggregators.
#include "soundings/ZEB_Data.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "soundings/ZEB_QuadTree.h"

ZEB_DataHandler* TERN_LAB::XYZPoint::CreateHandler(QuadNode*) const { return new XYZPointHandler; }
ZEB_DataHandler* XYZPointAvg::CreateHandler(QuadNode*) const { return new XYZPointAvgHandler; }
ZEB_DataHandler* XYZPointMin::CreateHandler(QuadNode*) const { return new XYZPointMinHandler; }

// The weighted handler measures distances from the centre of its own cell.
ZEB_DataHandler* XYZPointWA::CreateHandler(QuadNode* node) const
{
    return new XYZPointWAHandler(node ? node->cx : 0.0, node ? node->cy : 0.0);
}

void ZEB_DataHandler::DrawLinks(double, double, double, double) const {}
void ZEB_DataHandler::DrawPoints() const {}
void ZEB_DataHandler::Dump(FILE*) const {}

// Inserts the point after every point of greater or equal z, so the list stays
// ordered greatest first, and takes the z at position floor(count / 2).
bool ZEB_PointData::Takeable() const { return std::isfinite(z); }

XYZPointHandler::~XYZPointHandler() { std::free(points); }

void XYZPointHandler::Add(const ZEB_Data* record)
{
    const auto* p = static_cast<const ZEB_PointData*>(record);
    if (count == capacity) {
        const uint32_t grown = capacity < 8 ? 8 : capacity + capacity / 2;
        auto* more = static_cast<Point*>(std::realloc(points, size_t(grown) * sizeof(Point)));
        if (!more) throw std::bad_alloc();
        points = more;
        capacity = grown;
    }
    points[count++] = Point{p->x, p->y, p->z};
    empty = 0;
    Order();
}

void XYZPointHandler::Order() const
{
    // Insertion of each new point after the last one of greater or equal z.
    for (; ordered < count; ++ordered) {
        const Point p = points[ordered];
        uint32_t at = ordered;
        while (at > 0 && points[at - 1].z < p.z) {
            points[at] = points[at - 1];
            --at;
        }
        points[at] = p;
    }
}

double XYZPointHandler::GetValue() const
{
    if (!count) return 0.0;
    Order();
    return points[count / 2].z;
}

const XYZPointHandler::Point* XYZPointHandler::Points() const
{
    Order();
    return points;
}

void XYZPointHandler::DrawLinks(double x0, double x1, double y0, double y1) const
{
    const double mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0;
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (uint32_t i = 0; i < count; ++i) {
        glVertex3f(points[i].x, points[i].y, points[i].z);
        glVertex3d(mx, my, 0.0);
    }
    glEnd();
}

void XYZPointHandler::DrawPoints() const
{
    glBegin(GL_POINTS);
    for (uint32_t i = 0; i < count; ++i) glVertex3f(points[i].x, points[i].y, points[i].z);
    glEnd();
}

void XYZPointHandler::Dump(FILE* f) const
{
    const Point* sorted = Points();
    for (uint32_t i = 0; i < count; ++i) std::fprintf(f, "%f %f %f\n", sorted[i].x, sorted[i].y, sorted[i].z);
}

void XYZPointAvgHandler::Add(const ZEB_Data* record)
{
    const auto* p = static_cast<const ZEB_PointData*>(record);
    ++count;
    empty = 0;
    sum += p->z;
}

// The first record is always kept: starting from a kept height of 0 would
// answer 0 for every cell whose soundings all lie below the surface.
void XYZPointMinHandler::Add(const ZEB_Data* record)
{
    const auto* p = static_cast<const ZEB_PointData*>(record);
    if (!kept || p->z > z) {
        x = p->x;
        y = p->y;
        z = p->z;
        kept = true;
    }
    empty = 0;
}

// A record counts only when the cell centre lies strictly inside its radius.
void XYZPointWAHandler::Add(const ZEB_Data* record)
{
    const auto* p = static_cast<const ZEB_PointData*>(record);
    const double r = p->Radius();
    const double dx = p->x - centreX, dy = p->y - centreY;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d < r)) return;
    const double w = 1.0 - d / r;
    empty = 0;
    weightedSum += p->z * w;
    weightTotal += w;
    value = weightedSum / weightTotal;
}

void XYZPointWAHandler::DrawPoints() const
{
    glBegin(GL_POINTS);
    glVertex3d(centreX, centreY, value);
    glEnd();
}
