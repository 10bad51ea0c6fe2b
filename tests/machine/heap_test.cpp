/*
 * Checks the machine's heap and the bounds-checked access to the blocks it hands out. The heap
 * tests run inside RunCode on a machine configured with a given heap size, and follow the free
 * space through HeapLargestFree, which gives the largest single hole and not the total. The
 * MemoryBlock tests need no machine: they wrap the first four bytes of a local array and use the
 * two bytes behind them to reveal writes past the end.
 */
#include <gtest/gtest.h>

#include <array>

#include "fixtures/machine_harness.h"
#include "platform/platform.h"

namespace {

MachineConfig WithHeap(uint32_t bytes) {
  MachineConfig config;
  config.HeapBytes = bytes;
  return config;
}

TEST(Heap, FirstFitReusesTheFirstHoleLargeEnough) {
  RunCode(WithHeap(1000), [] {
    MemoryBlock a{}, b{}, c{}, d{}, e{};
    ASSERT_TRUE(HeapAllocate(100, &a));
    ASSERT_TRUE(HeapAllocate(200, &b));
    ASSERT_TRUE(HeapAllocate(300, &c));
    EXPECT_EQ(b.Base, a.Base + 100) << "no bookkeeping bytes between blocks";
    EXPECT_EQ(HeapLargestFree(), 400u);
    HeapFree(a);
    HeapFree(b);  // merges with a: one hole of 300 at the start
    EXPECT_EQ(HeapLargestFree(), 400u);
    // The 250 bytes fit at the start only because the holes of 100 and 200 were merged; otherwise
    // they would land in the 400 bytes behind c.
    ASSERT_TRUE(HeapAllocate(250, &d));
    EXPECT_EQ(d.Base, a.Base);
    ASSERT_TRUE(HeapAllocate(60, &e));
    EXPECT_EQ(e.Base, c.Base + 300) << "the 50 bytes left at the start are too small";
  });
}

TEST(Heap, FreeMergesBothNeighbours) {
  RunCode(WithHeap(900), [] {
    std::array<MemoryBlock, 3> blocks{};
    for (MemoryBlock& block : blocks) ASSERT_TRUE(HeapAllocate(300, &block));
    EXPECT_EQ(HeapLargestFree(), 0u);
    HeapFree(blocks[0]);
    HeapFree(blocks[2]);
    // The two holes of 300 are kept apart by the middle block, so the largest is 300 and not 600.
    // Freeing that block has to join both sides at once.
    EXPECT_EQ(HeapLargestFree(), 300u);
    HeapFree(blocks[1]);
    EXPECT_EQ(HeapLargestFree(), 900u);
    MemoryBlock all{};
    EXPECT_TRUE(HeapAllocate(900, &all));
  });
}

TEST(Heap, FailureLeavesTheBlockAndTheHeapAsTheyWere) {
  RunCode(WithHeap(64002), [] {
    EXPECT_EQ(HeapLargestFree(), 64002u);
    // The odd size of 7 is a marker: it shows that a failed request, here one byte too large,
    // doesn't write to the caller's block.
    MemoryBlock block{nullptr, 7};
    EXPECT_FALSE(HeapAllocate(64003, &block));
    EXPECT_EQ(block.Base, nullptr);
    EXPECT_EQ(block.Size, 7u);
    EXPECT_TRUE(HeapAllocate(64002, &block));
    EXPECT_EQ(block.Size, 64002u);
  });
}

TEST(Heap, FreeingSomethingItDidNotHandOutChangesNothing) {
  RunCode(WithHeap(1000), [] {
    MemoryBlock a{};
    ASSERT_TRUE(HeapAllocate(400, &a));
    uint8_t outside[10];
    HeapFree(MakeBlock(outside, sizeof outside));
    HeapFree(MakeBlock(a.Base + 1, 10));  // inside a block, not its start
    EXPECT_EQ(HeapLargestFree(), 600u);
    HeapFree(a);
    // The range is already free; counting it again would corrupt the free space, which must come
    // to exactly 1,000.
    HeapFree(a);  // twice
    EXPECT_EQ(HeapLargestFree(), 1000u);
  });
}

TEST(Heap, EmptyHeap) {
  RunCode(WithHeap(0), [] {
    MemoryBlock block{};
    EXPECT_EQ(HeapLargestFree(), 0u);
    EXPECT_FALSE(HeapAllocate(1, &block));
  });
}

TEST(MemoryBlock, AccessOutsideTheBlockReadsZeroAndWritesNothing) {
  std::array<uint8_t, 6> memory = {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB};
  const MemoryBlock block = MakeBlock(memory.data(), 4);  // the last two bytes are a guard
  EXPECT_EQ(BlockRead(block, 3), 0x44);
  EXPECT_EQ(BlockRead(block, 4), 0);
  EXPECT_EQ(BlockRead(block, 0xFFFFFFFF), 0);
  EXPECT_EQ(BlockReadWord(block, 0), 0x2211);
  EXPECT_EQ(BlockReadWord(block, 3), 0x0044) << "the byte past the end reads 0";
  // If offset + 1 wrapped to 0 in 32 bits, the high byte would come from the block's start and
  // give 1100h.
  EXPECT_EQ(BlockReadWord(block, 0xFFFFFFFF), 0);
  BlockWrite(block, 4, 0x55);
  BlockWrite(block, 0xFFFFFFFF, 0x55);
  BlockWrite(block, 1, 0x99);
  EXPECT_EQ(memory, (std::array<uint8_t, 6>{0x11, 0x99, 0x33, 0x44, 0xAA, 0xBB}));
  const MemoryBlock empty = MakeBlock(nullptr, 100);
  EXPECT_EQ(empty.Size, 0u) << "a block without memory has no bytes";
}

TEST(MemoryBlock, FillStopsAtTheBlocksEnd) {
  struct Case {
    uint32_t Offset, Count;
    std::array<uint8_t, 6> Expected;
  };
  // Offset and count must not be added in 32 bits without care: FFFFFFFFh + 2 wraps to 1, which
  // would look like an end inside the block. A count that is too large is cut to the bytes left,
  // so offset 2 with count 100 fills two.
  const Case cases[] = {
      {1, 2, {0x11, 0x77, 0x77, 0x44, 0xAA, 0xBB}},
      {2, 100, {0x11, 0x22, 0x77, 0x77, 0xAA, 0xBB}},
      {0, 0xFFFFFFFF, {0x77, 0x77, 0x77, 0x77, 0xAA, 0xBB}},
      {4, 1, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB}},
      {0xFFFFFFFF, 2, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 6> memory = {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB};
    BlockFill(MakeBlock(memory.data(), 4), c.Offset, c.Count, 0x77);  // two guard bytes
    EXPECT_EQ(memory, c.Expected) << "offset " << c.Offset << ", count " << c.Count;
  }
}

}  // namespace
