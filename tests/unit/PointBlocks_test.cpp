// The blocks a tree's median cells keep their soundings in: handlers fed in
// turn, whose blocks grow, are given back and are reused by others, keep
// exactly the soundings a plain list keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "soundings/PointBlocks.h"
#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

// The reference: every z a cell took, greatest first, equal ones in the
// order they came, and the median at floor(count / 2).
struct Reference {
    std::vector<float> zs;
    void Add(float z)
    {
        zs.insert(std::upper_bound(zs.begin(), zs.end(), z, [](float a, float b) { return a > b; }), z);
    }
};

// Compares a handler's points and value with its reference.
void ExpectSame(const XYZPointHandler& h, const Reference& r, int cell)
{
    ASSERT_EQ(h.Count(), int(r.zs.size())) << "cell " << cell;
    const std::vector<XYZPointHandler::Point> points = h.Points();
    for (size_t i = 0; i < points.size(); ++i) ASSERT_EQ(points[i].z, r.zs[i]) << "cell " << cell << " point " << i;
    if (!r.zs.empty()) {
        EXPECT_EQ(h.GetValue(), r.zs[r.zs.size() / 2]) << "cell " << cell;
    }
}

uint32_t Next(uint32_t& state) { return state = state * 1664525u + 1013904223u; }

// Destroys a handler made by CreateHandlerIn, as the tree does.
struct DropInBlocks {
    PointBlocks* blocks;
    void operator()(ZEB_DataHandler* h) const
    {
        if (blocks->Owns(h)) h->~ZEB_DataHandler();
        else delete h;
    }
};
using Held = std::unique_ptr<ZEB_DataHandler, DropInBlocks>;

}  // namespace

TEST(PointBlocks, HandlersKeepTheirPointsThroughGrowthAndReuse)
{
    // Cells fed a sounding at a time in random turn, to sizes from one point
    // to past the largest block kept (then the general allocator serves),
    // some dropped half-way and replaced by fresh cells that reuse their
    // blocks while the others keep growing.
    PointBlocks blocks;
    constexpr int Cells = 400;
    std::vector<Held> handlers;
    std::vector<Reference> refs(Cells);
    std::vector<int> wanted(Cells);
    uint32_t state = 99;
    for (int c = 0; c < Cells; ++c) {
        const TERN_LAB::XYZPoint first(0.0f, 0.0f, 0.0f);
        handlers.emplace_back(first.CreateHandlerIn(nullptr, blocks), DropInBlocks{&blocks});
        wanted[c] = c % 10 == 0 ? 700 : int(1 + Next(state) % 90);
    }
    ASSERT_TRUE(blocks.Owns(handlers[0].get()));
    for (int round = 0; round < 800; ++round) {
        for (int c = 0; c < Cells; ++c) {
            if (int(refs[c].zs.size()) >= wanted[c] || Next(state) % 3 == 0) continue;
            const float z = float(Next(state) % 400) * 0.125f - 25.0f;  // with repeats
            const TERN_LAB::XYZPoint record(float(c % 3) * 0.5f, float(c % 5) * 0.25f, z);
            handlers[c]->Add(&record);
            refs[c].Add(z);
        }
        if (round == 300)
            for (int c = 1; c < Cells; c += 7) {
                const TERN_LAB::XYZPoint first(0.0f, 0.0f, 0.0f);
                handlers[c].reset(first.CreateHandlerIn(nullptr, blocks));
                refs[c] = Reference{};
            }
    }
    for (int c = 0; c < Cells; ++c) ExpectSame(*static_cast<XYZPointHandler*>(handlers[c].get()), refs[c], c);
    EXPECT_GT(blocks.CutBytes(), 0u);
    EXPECT_LE(blocks.CutBytes(), blocks.CommittedBytes());
}

TEST(PointBlocks, BlocksAreDistinctAndReusedBySize)
{
    PointBlocks blocks;
    // Blocks of different sizes live at once without overlapping.
    std::vector<std::pair<char*, size_t>> taken;
    for (size_t bytes = 8; bytes <= PointBlocks::MostBytes; bytes += 72) {
        auto* b = static_cast<char*>(blocks.Take(bytes));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % PointBlocks::Grain, 0u);
        std::memset(b, int(taken.size() & 0xff), bytes);
        taken.emplace_back(b, bytes);
    }
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t k = 0; k < taken[i].second; ++k) ASSERT_EQ(taken[i].first[k], char(i & 0xff)) << i;
    // A block given back serves the next of its size, and only of its size.
    void* given = taken[3].first;
    blocks.Give(given, taken[3].second);
    EXPECT_NE(blocks.Take(taken[3].second + PointBlocks::Grain), given);
    EXPECT_EQ(blocks.Take(taken[3].second), given);
    EXPECT_NE(blocks.Take(taken[3].second), given);
    // Larger blocks are the general allocator's.
    EXPECT_EQ(blocks.Take(PointBlocks::MostBytes + 1), nullptr);
    EXPECT_EQ(blocks.Take(0), nullptr);
    blocks.Clear();
    EXPECT_EQ(blocks.CommittedBytes(), 0u);
    EXPECT_FALSE(blocks.Owns(given));
}

TEST(PointBlocks, TreeCellsMatchAPlainList)
{
    // A swath-like feed into a tree of 1 m cells: pings of beams across a
    // few hundred cells, each cell's points compared with its own list.
    // The first point centres the first cell on itself, so a point lies in
    // the cell floor(offset + 1/2) away (exact in double).
    ZEB_QuadTree tree(1.0);
    std::map<std::pair<int, int>, Reference> refs;
    const float x0 = 0.1f, y0 = 0.01f;
    uint32_t state = 7;
    for (int ping = 0; ping < 600; ++ping) {
        for (int beam = 0; beam < 96; ++beam) {
            const float x = x0 + beam * 0.25f, y = y0 + ping * 0.04f;
            const float z = float(Next(state) % 1000) * 0.01f - 50.0f;
            const TERN_LAB::XYZPoint record(x, y, z);
            tree.Insert(&record, x, y);
            const int i = int(std::floor(double(x) - x0 + 0.5)), j = int(std::floor(double(y) - y0 + 0.5));
            refs[{i, j}].Add(z);
        }
    }
    ASSERT_GT(refs.size(), 500u);
    for (const auto& [at, ref] : refs) {
        QuadNode* cell = tree.FindBaseCell(double(x0) + at.first, double(y0) + at.second);
        ASSERT_NE(cell, nullptr) << at.first << " " << at.second;
        auto* h = dynamic_cast<XYZPointHandler*>(cell->Handler());
        ASSERT_NE(h, nullptr);
        ExpectSame(*h, ref, at.first * 1000 + at.second);
        EXPECT_EQ(cell->value, ref.zs[ref.zs.size() / 2]);
    }
}
