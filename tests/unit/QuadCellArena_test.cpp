// The blocks of base cells: numbers that stand for cells both ways, fresh
// blocks on reuse, and a full arena that answers 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "soundings/QuadCellArena.h"

TEST(QuadCellArena, NumbersItsCellsBothWays)
{
    QuadCellArena arena(QuadCellArena::ChunkBlocks);
    EXPECT_EQ(arena.At(0), nullptr);
    EXPECT_EQ(arena.Cell(0), nullptr);
    std::vector<uint32_t> made;
    for (uint32_t index; (index = arena.New()) != 0;) made.push_back(index);
    ASSERT_EQ(made.size(), QuadCellArena::ChunkBlocks - 1);
    for (uint32_t block : made)
        for (uint32_t q = 0; q < 4; ++q) {
            const uint32_t id = block * 4 + q;
            ASSERT_EQ(arena.Cell(id), &arena.At(block)->cells[q]);
            ASSERT_EQ(arena.IdOf(arena.Cell(id)), id);
        }
    EXPECT_EQ(arena.Count(), made.size());
    EXPECT_FALSE(arena.HasRoom(1));
}

// A freed block comes back holding no cell, its old contents gone, and its
// parent cleared (the free list runs through it while it waits).
TEST(QuadCellArena, FreedBlockComesBackFresh)
{
    QuadCellArena arena(QuadCellArena::ChunkBlocks);
    const uint32_t first = arena.New(), second = arena.New();
    ASSERT_NE(first, 0u);
    QuadCellBlock* block = arena.At(second);
    block->parent = 77;
    block->cells[2].kind = QuadCell::Present;
    block->cells[2].value = 3.5;
    block->cells[2].nextInRow = 9;
    EXPECT_FALSE(block->Empty());
    arena.Free(second);
    EXPECT_EQ(arena.Count(), 1u);
    ASSERT_EQ(arena.New(), second);
    EXPECT_TRUE(block->Empty());
    EXPECT_EQ(block->parent, 0u);
    EXPECT_EQ(block->cells[2].value, 0.0);
    EXPECT_EQ(block->cells[2].nextInRow, 0u);
    EXPECT_EQ(block->cells[2].normal[2], 32767);
    arena.Clear();
    EXPECT_EQ(arena.Count(), 0u);
    EXPECT_EQ(arena.New(), 1u);
}
