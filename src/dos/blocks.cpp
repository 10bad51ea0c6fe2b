// Blocks on a real PC: a segment and an offset below 16, bounds-checked like
// the emulated PC's, every byte through FS.
#include "dos/dos_calls.h"
#include "dos/far_memory.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kParagraphShift = 4;
constexpr uint32_t kWithinParagraph = 0xF;
constexpr uint32_t kFillStep = 0x8000;

uint16_t SegmentOf(MemoryBlock block, uint32_t offset) {
  return static_cast<uint16_t>(block.Segment + (offset >> kParagraphShift));
}

uint16_t OffsetOf(MemoryBlock block, uint32_t offset) {
  return static_cast<uint16_t>(block.Offset + (offset & kWithinParagraph));
}

}  // namespace

// A near pointer is an offset from DS:0000; storage after the data segment
// (exe.ld) has addresses from 10000h on and is reached the same way.
MemoryBlock MakeBlock(uint8_t* base, uint32_t size) {
  if (base == nullptr) return MemoryBlock{};
  const auto address = reinterpret_cast<uint32_t>(base);
  return MemoryBlock{static_cast<uint16_t>(DosDataSegment + (address >> kParagraphShift)),
                     static_cast<uint16_t>(address & kWithinParagraph), size};
}

uint8_t BlockRead(MemoryBlock block, uint32_t offset) {
  return offset < block.Size ? FarRead(SegmentOf(block, offset), OffsetOf(block, offset)) : 0;
}

void BlockWrite(MemoryBlock block, uint32_t offset, uint8_t value) {
  if (offset < block.Size) FarWrite(SegmentOf(block, offset), OffsetOf(block, offset), value);
}

void BlockFill(MemoryBlock block, uint32_t offset, uint32_t count, uint8_t value) {
  if (offset >= block.Size) return;
  if (count > block.Size - offset) count = block.Size - offset;
  while (count > 0) {
    const uint32_t step = count < kFillStep ? count : kFillStep;
    FarFill(SegmentOf(block, offset), OffsetOf(block, offset), step, value);
    offset += step;
    count -= step;
  }
}
