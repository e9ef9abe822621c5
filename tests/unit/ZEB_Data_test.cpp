// The per-cell aggregators, the point ring and the triangle normal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "soundings/PointRing.h"
#include "soundings/TriangleNormal.h"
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
        for (int i = 1; i < points->Count(); ++i) EXPECT_GE(points->Points()[i - 1].z, points->Points()[i].z);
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

TEST(TriangleNormal, CrossOfSecondByFirstEdge)
{
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    float n[3];
    TriangleNormal(p0, p1, p2, n, 1.0f);
    EXPECT_FLOAT_EQ(n[0], 0);
    EXPECT_FLOAT_EQ(n[1], 0);
    EXPECT_FLOAT_EQ(n[2], -1);
    // A slope in x, exaggerated by 2: a = (1, 0, 2), b = (0, 1, 0).
    const float q1[3] = {1, 0, 1};
    TriangleNormal(p0, q1, p2, n, 2.0f);
    const float len = std::sqrt(5.0f);
    EXPECT_NEAR(n[0], 2 / len, 1e-6);
    EXPECT_NEAR(n[1], 0, 1e-6);
    EXPECT_NEAR(n[2], -1 / len, 1e-6);
}

}  // namespace
