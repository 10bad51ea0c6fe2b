// The checksums a frame's PNG carries: the Adler-32 of its image data and
// the CRC-32 of each chunk. They come from libdeflate, which sums many bytes
// at a time where zlib takes one, loaded when the first frame is summed: a
// run that writes no frames maps none of it (linked, it added 0.1 MB to the
// resident memory of every run). Where the library is missing, zlib's own
// give the same sums.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t FrameAdler32(uint32_t adler, const uint8_t* data, size_t size);
uint32_t FrameCrc32(uint32_t crc, const uint8_t* data, size_t size);
