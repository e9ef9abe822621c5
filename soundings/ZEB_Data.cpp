// The sounding records and their per-cell aggregators.
#include "soundings/ZEB_Data.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "soundings/HalfFloat.h"
#include "soundings/ZEB_QuadTree.h"

ZEB_DataHandler* TERN_LAB::XYZPoint::CreateHandler(QuadNode*) const { return new XYZPointHandler; }
// The handler itself is cut from the blocks too when they have room.
ZEB_DataHandler* TERN_LAB::XYZPoint::CreateHandlerIn(QuadNode*, PointBlocks& blocks) const
{
    if (void* at = blocks.Take(sizeof(XYZPointHandler))) return new (at) XYZPointHandler(&blocks);
    return new XYZPointHandler(&blocks);
}
ZEB_DataHandler* XYZPointAvg::CreateHandler(QuadNode*) const { return new XYZPointAvgHandler; }
ZEB_DataHandler* XYZPointMin::CreateHandler(QuadNode*) const { return new XYZPointMinHandler; }

static_assert(sizeof(void*) != 8 || (sizeof(XYZPointAvgHandler) <= 24 && sizeof(XYZPointMinHandler) <= 24),
              "a per-cell handler outgrew the allocator's smallest block");

// The weighted handler measures distances from the centre of its own cell.
ZEB_DataHandler* XYZPointWA::CreateHandler(QuadNode* node) const
{
    return new XYZPointWAHandler(node ? node->cx : 0.0, node ? node->cy : 0.0);
}

void ZEB_DataHandler::DrawLinks(double, double, double, double) const {}
void ZEB_DataHandler::DrawPoints() const {}
void ZEB_DataHandler::Dump(FILE*) const {}

// The base's padding after `empty` holds the count; a handler made in a
// tree's blocks takes a block of its own size there.
static_assert(sizeof(void*) != 8 || sizeof(XYZPointHandler) == 32, "median handler outgrew 32 bytes");
static_assert(sizeof(XYZPointHandler) % PointBlocks::Grain == 0 && alignof(XYZPointHandler) <= PointBlocks::Grain,
              "a median handler does not fit the blocks' grain");
static_assert(sizeof(XYZPointHandler::Entry) == 8, "a kept point takes 8 bytes");

namespace {

// The first capacity of the growth sequence.
constexpr uint64_t FirstCapacity = 16;

// Returns the capacity after c in the growth sequence.  Every capacity is
// even, so a block (8 bytes of origin, 8 per entry) plus glibc's 8-byte
// chunk header is a multiple of 16: the chunk has no unused tail.
constexpr uint64_t NextCapacity(uint64_t c)
{
    if (c < 24) return c + 4;
    if (c < 48) return c + 8;
    if (c < 64) return 64;
    return (c + c / 4 + 3) & ~uint64_t(3);
}

// The capacities below 64 as bits (bit n set: n is a capacity), made from
// the sequence, so that most cells learn they are full from one test.
constexpr uint64_t SmallCapacityBits()
{
    uint64_t bits = 0;
    for (uint64_t c = FirstCapacity; c < 64; c = NextCapacity(c)) bits |= uint64_t(1) << c;
    return bits;
}
constexpr uint64_t SmallCapacities = SmallCapacityBits();

// Returns whether a cell of n points has filled its block.
bool IsCapacity(uint64_t n)
{
    if (n < 64) return (SmallCapacities >> n) & 1u;
    return XYZPointHandler::Capacity(n) == n;
}

}  // namespace

uint64_t XYZPointHandler::Capacity(uint64_t n)
{
    uint64_t c = FirstCapacity;
    while (c < n) c = NextCapacity(c);
    return c;
}

XYZPointHandler::~XYZPointHandler()
{
    if (block) GiveBlock(block, Capacity(count ? count : 1));
}

// From the blocks while they have room and the block fits them, else from
// the general allocator; throws std::bad_alloc when neither has it.
// Capacities are 64-bit and follow a 32-bit count, so they stay far from
// overflowing; the check keeps the size exact where size_t is 32 bits.
XYZPointHandler::Origin* XYZPointHandler::TakeBlock(uint64_t capacity)
{
    if (capacity > (SIZE_MAX - sizeof(Origin)) / sizeof(Entry)) throw std::bad_alloc();
    const size_t bytes = sizeof(Origin) + size_t(capacity) * sizeof(Entry);
    void* got = blocks ? blocks->Take(bytes) : nullptr;
    if (!got) got = std::malloc(bytes);
    if (!got) throw std::bad_alloc();
    return static_cast<Origin*>(got);
}

void XYZPointHandler::GiveBlock(Origin* old, uint64_t capacity)
{
    if (blocks && blocks->Owns(old)) blocks->Give(old, sizeof(Origin) + size_t(capacity) * sizeof(Entry));
    else std::free(old);
}

// A new block, a copy and a release rather than realloc: blocks rarely have
// a free neighbour to grow into, so the copy is paid either way, and the
// old block serves the next cell that grows to its size.
void XYZPointHandler::Grow()
{
    const uint64_t capacity = count ? NextCapacity(count) : Capacity(1);
    Origin* more = TakeBlock(capacity);
    if (block) {
        std::memcpy(more, block, sizeof(Origin) + size_t(count) * sizeof(Entry));
        GiveBlock(block, count);
    }
    block = more;
}

void XYZPointHandler::Add(const ZEB_Data* record)
{
    const auto* p = static_cast<const ZEB_PointData*>(record);
    if (count == UINT32_MAX) throw std::bad_alloc();  // the count would wrap
    if (!count || IsCapacity(count)) {
        Grow();
        if (!count) *block = Origin{p->x, p->y};
    }
    // Inserted after the last point of greater or equal z: equal heights
    // keep their arrival order.
    const Entry e{p->z, ToHalf(p->x - block->x), ToHalf(p->y - block->y)};
    Entry* entries = Entries();
    uint32_t at = count;
    while (at > 0 && entries[at - 1].z < e.z) {
        entries[at] = entries[at - 1];
        --at;
    }
    entries[at] = e;
    ++count;
    empty = 0;
}

// Add reads the block from its end back to where the new height goes, and
// writes one entry past it: the last lines of the block are asked for.
void XYZPointHandler::Prefetch() const
{
    if (!block) return;
    const char* end = reinterpret_cast<const char*>(Entries() + count);
    __builtin_prefetch(end);
    __builtin_prefetch(end - 64);
    __builtin_prefetch(block);
}

double XYZPointHandler::GetValue() const { return count ? Entries()[count / 2].z : 0.0; }

XYZPointHandler::Point XYZPointHandler::Decode(uint32_t i) const
{
    const Entry& e = Entries()[i];
    return Point{block->x + FromHalf(e.dx), block->y + FromHalf(e.dy), e.z};
}

std::vector<XYZPointHandler::Point> XYZPointHandler::Points() const
{
    std::vector<Point> out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.push_back(Decode(i));
    return out;
}

void XYZPointHandler::DrawLinks(double x0, double x1, double y0, double y1) const
{
    const double mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0;
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (uint32_t i = 0; i < count; ++i) {
        const Point p = Decode(i);
        glVertex3f(p.x, p.y, p.z);
        glVertex3d(mx, my, 0.0);
    }
    glEnd();
}

void XYZPointHandler::DrawPoints() const
{
    glBegin(GL_POINTS);
    for (uint32_t i = 0; i < count; ++i) {
        const Point p = Decode(i);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void XYZPointHandler::Dump(FILE* f) const
{
    for (uint32_t i = 0; i < count; ++i) {
        const Point p = Decode(i);
        std::fprintf(f, "%f %f %f\n", p.x, p.y, p.z);
    }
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
    if (empty || p->z > z) {
        x = p->x;
        y = p->y;
        z = p->z;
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
