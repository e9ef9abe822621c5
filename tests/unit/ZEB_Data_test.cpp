// The per-cell aggregators, the half conversion of median cells, the point
// ring and the triangle normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "soundings/HalfFloat.h"

#include "soundings/PointRing.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

// Feeds z values to a fresh handler made by the record class and returns it.
template <class Record>
std::unique_ptr<ZEB_DataHandler> Feed(const std::vector<float>& zs)
{
    std::unique_ptr<ZEB_DataHandler> handler;
    for (float z : zs) {
        Record record(0.0f, 0.0f, z);
        if (!handler) handler.reset(record.CreateHandler(nullptr));
        handler->Add(&record);
    }
    return handler;
}

// Feeds points to a fresh median handler and returns it.
std::unique_ptr<XYZPointHandler> FeedPoints(const std::vector<XYZPointHandler::Point>& points)
{
    auto handler = std::make_unique<XYZPointHandler>();
    for (const auto& p : points) {
        const TERN_LAB::XYZPoint record(p.x, p.y, p.z);
        handler->Add(&record);
    }
    return handler;
}

struct ZCase {
    std::vector<float> zs;
    double expected;
};

TEST(SoundingAggregators, MedianKeepsLowerMiddle)
{
    const ZCase cases[] = {
        {{5, 1, 3}, 3},        // odd count: the middle
        {{5, 1, 3, 4}, 3},     // ordered 5 4 3 1: position 2
        {{2}, 2},
        {{1, 2}, 1},           // even: the lower of the two middle values
        {{-10, -12, -11, -9, -30}, -11},
        {{4, 4, 4, 1}, 4},
    };
    for (const ZCase& c : cases) {
        auto h = Feed<TERN_LAB::XYZPoint>(c.zs);
        EXPECT_DOUBLE_EQ(h->GetValue(), c.expected) << "case of " << c.zs.size();
        auto* points = dynamic_cast<XYZPointHandler*>(h.get());
        ASSERT_NE(points, nullptr);
        ASSERT_EQ(points->Count(), static_cast<int>(c.zs.size()));
        const std::vector<XYZPointHandler::Point> sorted = points->Points();
        ASSERT_EQ(sorted.size(), c.zs.size());
        for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i - 1].z, sorted[i].z);
    }
}

TEST(SoundingAggregators, MeanAndShallowest)
{
    EXPECT_DOUBLE_EQ(Feed<XYZPointAvg>({1, 2})->GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(Feed<XYZPointAvg>({-4, -8, -9})->GetValue(), -7.0);
    EXPECT_DOUBLE_EQ(Feed<XYZPointMin>({2, 7})->GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(Feed<XYZPointMin>({7, 2})->GetValue(), 7.0);
    // Soundings below the surface keep the shallowest, not 0.
    EXPECT_DOUBLE_EQ(Feed<XYZPointMin>({-3, -1})->GetValue(), -1.0);
    EXPECT_DOUBLE_EQ(Feed<XYZPointMin>({-3})->GetValue(), -3.0);
}

TEST(SoundingAggregators, WeightedByDistanceToCentre)
{
    XYZPointWAHandler cell(100.0, 200.0);
    EXPECT_EQ(cell.empty, 1);
    XYZPointWA atCentre(100.0f, 200.0f, 10.0f, 2.0);
    XYZPointWA halfWay(101.0f, 200.0f, 4.0f, 2.0);
    cell.Add(&atCentre);
    cell.Add(&halfWay);
    EXPECT_DOUBLE_EQ(cell.GetValue(), 8.0);  // (10 * 1 + 4 * 0.5) / 1.5
    EXPECT_EQ(cell.empty, 0);

    XYZPointWAHandler edge(0.0, 0.0);
    XYZPointWA atRadius(3.0f, 4.0f, 9.0f, 5.0);
    edge.Add(&atRadius);
    EXPECT_EQ(edge.empty, 1);
    EXPECT_DOUBLE_EQ(edge.GetValue(), 0.0);
    // A plain point record carries no reach.
    TERN_LAB::XYZPoint plain(0.0f, 0.0f, 5.0f);
    edge.Add(&plain);
    EXPECT_EQ(edge.empty, 1);
}

TEST(SoundingAggregators, HandlerFollowsRecordClass)
{
    QuadNode node;
    node.cx = 3.0;
    node.cy = 4.0;
    const TERN_LAB::XYZPoint s(0, 0, 0);
    const XYZPointAvg sa(0, 0, 0);
    const XYZPointMin mn(0, 0, 0);
    const XYZPointWA swa(3, 4, 6, 1.0);
    std::unique_ptr<ZEB_DataHandler> h(s.CreateHandler(&node));
    EXPECT_NE(dynamic_cast<XYZPointHandler*>(h.get()), nullptr);
    h.reset(sa.CreateHandler(&node));
    EXPECT_NE(dynamic_cast<XYZPointAvgHandler*>(h.get()), nullptr);
    h.reset(mn.CreateHandler(&node));
    EXPECT_NE(dynamic_cast<XYZPointMinHandler*>(h.get()), nullptr);
    h.reset(swa.CreateHandler(&node));
    ASSERT_NE(dynamic_cast<XYZPointWAHandler*>(h.get()), nullptr);
    h->Add(&swa);  // at the node's centre: full weight
    EXPECT_DOUBLE_EQ(h->GetValue(), 6.0);
}

TEST(SoundingAggregators, MedianDumpListsPointsInOrder)
{
    auto h = Feed<TERN_LAB::XYZPoint>({1, 3});
    char buffer[128] = {};
    FILE* f = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(f, nullptr);
    h->Dump(f);
    std::fclose(f);
    EXPECT_STREQ(buffer, "0.000000 0.000000 3.000000\n0.000000 0.000000 1.000000\n");

    // At survey coordinates every point is listed, decoded from its offsets.
    const auto survey = FeedPoints({{500000.5f, 4100000.25f, -3}, {500001.75f, 4100001.5f, -1}, {500000, 4100000, -2}});
    char listing[256] = {};
    f = fmemopen(listing, sizeof listing, "w");
    ASSERT_NE(f, nullptr);
    survey->Dump(f);
    std::fclose(f);
    EXPECT_STREQ(listing,
                 "500001.750000 4100001.500000 -1.000000\n500000.000000 4100000.000000 -2.000000\n"
                 "500000.500000 4100000.250000 -3.000000\n");
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(HalfFloat, ConvertsRoundsAndClamps)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3c00},
        {-2.0f, 0xc000},
        {0.5f, 0x3800},
        {1.5f, 0x3e00},
        {0.099975586f, 0x2e66},           // a half exactly
        {65504.0f, 0x7bff},               // the largest half
        {1.0f + 0x1p-11f, 0x3c00},        // halfway between 1 and its next: even (down)
        {1.0f + 3 * 0x1p-11f, 0x3c02},    // halfway between odd and even: even (up)
        {1.0f + 0x1p-11f + 0x1p-20f, 0x3c01},  // just past halfway: up
        {2047.5f, 0x6800},                // rounds up into the next exponent (2048)
        {65519.0f, 0x7bff},               // would round to 65504 anyway
        {65520.0f, 0x7bff},               // would round to infinity: clamped
        {1e9f, 0x7bff},
        {-1e9f, 0xfbff},
        {inf, 0x7bff},
        {-inf, 0xfbff},
        {0x1p-14f, 0x0400},               // smallest normal
        {0x1p-24f, 0x0001},               // smallest subnormal
        {-0x1p-24f, 0x8001},
        {0x1p-15f + 0x1p-24f, 0x0201},    // subnormal, exact
        {0x1p-25f, 0x0000},               // halfway to the smallest: even (zero)
        {0x1p-25f + 0x1p-35f, 0x0001},    // just past halfway: up
        {3 * 0x1p-25f, 0x0002},           // halfway between 1 and 2 (x 2^-24): even
        {0x1p-14f - 0x1p-26f, 0x0400},    // rounds up from subnormal to normal
        {1e-9f, 0x0000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHalf(c.value), c.half) << c.value;
        // Every case below the clamp is a half or rounds to one that decodes exactly.
        if (std::isfinite(c.value) && std::fabs(c.value) <= 65504.0f) {
            const float back = FromHalf(c.half);
            EXPECT_LE(std::fabs(back - c.value), std::fabs(c.value) * 0x1p-11f + 0x1p-25f) << c.value;
        }
    }
    EXPECT_EQ(Bits(FromHalf(0x8000)), Bits(-0.0f));
    EXPECT_EQ(FromHalf(0x0001), 0x1p-24f);
    EXPECT_EQ(FromHalf(0x03ff), 1023 * 0x1p-24f);
    EXPECT_EQ(FromHalf(0x7c00), inf);
    EXPECT_TRUE(std::isnan(FromHalf(ToHalf(std::numeric_limits<float>::quiet_NaN()))));
    // Every finite half comes back from its float unchanged.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        if ((h & 0x7c00) == 0x7c00) continue;
        ASSERT_EQ(ToHalf(FromHalf(static_cast<uint16_t>(h))), h);
    }
}

TEST(SoundingAggregators, MedianKeepsPointsWithinHalfPrecision)
{
    // Survey coordinates and small ones near 0, where a half's step is well
    // above a float's.
    const double origins[][2] = {{500000.0, 4100000.0}, {0.25, -3.0}, {-1234.5, 77.0}};
    for (const auto& o : origins) {
        std::vector<XYZPointHandler::Point> in;
        for (int i = 0; i < 40; ++i) {
            const double fx = (i * 37 % 41) / 20.5, fy = (i * 11 % 43) / 21.5;  // within 2 m
            in.push_back({float(o[0] + fx), float(o[1] + fy), float(-50.0 + (i * 7 % 13) * 0.37)});
        }
        const auto h = FeedPoints(in);
        std::vector<XYZPointHandler::Point> out = h->Points();
        ASSERT_EQ(out.size(), in.size());
        // Each decoded point pairs with one original of the same z, within
        // half the step of a half below 2 (2^-10) plus the float roundings of
        // the offset and the sum.
        std::vector<bool> used(in.size(), false);
        for (const auto& p : out) {
            bool found = false;
            for (size_t i = 0; i < in.size() && !found; ++i) {
                if (used[i] || Bits(in[i].z) != Bits(p.z)) continue;
                const float tx = 0x1p-11f + (std::fabs(in[i].x) + 2.0f) * 0x1p-22f;
                const float ty = 0x1p-11f + (std::fabs(in[i].y) + 2.0f) * 0x1p-22f;
                if (std::fabs(p.x - in[i].x) <= tx && std::fabs(p.y - in[i].y) <= ty) found = used[i] = true;
            }
            EXPECT_TRUE(found) << p.x << " " << p.y << " " << p.z;
        }
        // The first point is the reference: it comes back exactly.
        const auto first = std::find_if(out.begin(), out.end(), [&](const XYZPointHandler::Point& p) {
            return p.x == in[0].x && p.y == in[0].y && Bits(p.z) == Bits(in[0].z);
        });
        EXPECT_NE(first, out.end());
    }
}

TEST(SoundingAggregators, MedianGrowthKeepsEveryPoint)
{
    // The sequence: what a block holds for n points.
    const struct {
        uint64_t n, capacity;
    } steps[] = {{1, 16},  {8, 16},  {16, 16}, {17, 20}, {21, 24}, {25, 32},  {33, 40},
                 {41, 48}, {49, 64}, {64, 64}, {65, 80}, {81, 100}, {101, 128}};
    for (const auto& s : steps) EXPECT_EQ(XYZPointHandler::Capacity(s.n), s.capacity) << s.n;
    // Every capacity is even (a block fills its chunk) and the sequence
    // reaches past any 32-bit count without overflow.
    for (uint64_t n = 1; n < 100000; n = XYZPointHandler::Capacity(n) + 1) {
        EXPECT_EQ(XYZPointHandler::Capacity(n) % 2, 0u);
        EXPECT_GE(XYZPointHandler::Capacity(n), n);
    }
    EXPECT_GE(XYZPointHandler::Capacity(UINT32_MAX), uint64_t(UINT32_MAX));

    XYZPointHandler h;
    std::vector<float> zs;
    uint32_t state = 12345;
    for (int n = 1; n <= 1000; ++n) {
        state = state * 1664525u + 1013904223u;
        const float z = float((state >> 8) % 200) * 0.25f - 25.0f;  // with repeats
        zs.push_back(z);
        const TERN_LAB::XYZPoint record(float(n % 7) * 0.25f, float(n % 5) * 0.25f, z);
        h.Add(&record);
        ASSERT_EQ(h.Count(), n);
        std::vector<float> copy = zs;
        std::nth_element(copy.begin(), copy.begin() + n / 2, copy.end(), std::greater<float>());
        ASSERT_EQ(h.GetValue(), copy[n / 2]) << n;
    }
    const auto points = h.Points();
    ASSERT_EQ(points.size(), zs.size());
    std::vector<float> kept;
    for (const auto& p : points) kept.push_back(p.z);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), std::greater<float>()));
    std::sort(zs.begin(), zs.end(), std::greater<float>());
    EXPECT_EQ(kept, zs);
}

TEST(SoundingAggregators, MedianKeepsArrivalOrderOfEqualHeights)
{
    // Equal heights keep their arrival order, told apart by x.
    const auto h = FeedPoints({{1, 0, 5}, {2, 0, 7}, {3, 0, 5}, {4, 0, 7}, {5, 0, 5}, {6, 0, 6}});
    const float expected[][2] = {{2, 7}, {4, 7}, {6, 6}, {1, 5}, {3, 5}, {5, 5}};
    const auto points = h->Points();
    ASSERT_EQ(points.size(), 6u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i][0]) << i;
        EXPECT_EQ(points[i].z, expected[i][1]) << i;
    }
    EXPECT_EQ(h->GetValue(), 5.0);
}

TEST(PointRing, KeepsLastPointsFromSlotOne)
{
    PointRing ring(3);
    const float p1[3] = {1, 0, 0}, p2[3] = {2, 0, 0}, p3[3] = {3, 0, 0}, p4[3] = {4, 0, 0};
    ring.Push(p1);
    EXPECT_EQ(ring.Head(), 1);
    EXPECT_EQ(ring.Size(), 1);
    EXPECT_FLOAT_EQ(ring.Slot(1)[0], 1);
    ring.Push(p2);
    ring.Push(p3);  // wraps into slot 0
    EXPECT_TRUE(ring.Full());
    EXPECT_EQ(ring.Head(), 0);
    ring.Push(p4);
    EXPECT_EQ(ring.Size(), 3);
    EXPECT_FLOAT_EQ(ring.Slot(2)[0], 2);
    EXPECT_FLOAT_EQ(ring.Slot(0)[0], 3);
    EXPECT_FLOAT_EQ(ring.Slot(1)[0], 4);
}

}  // namespace
