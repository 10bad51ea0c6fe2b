// PNG encoding, the one writer of libpng here: the recorder's frames, encoded
// for speed (compression level 1, run-length matching, no filter), and
// palette pictures for people, encoded small. Each encoder returns the
// file's bytes, empty when encoding fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Width x Height pixels (0x00RRGGBB, top row first) as an 8-bit indexed PNG
// when they hold at most 256 colours (the palette in order of first
// appearance), else as 8-bit RGB.
std::vector<uint8_t> EncodePng(uint16_t width, uint16_t height, const uint32_t* pixels);
// Palette indices with their 256 colours (0x00RRGGBB) as an 8-bit indexed PNG.
std::vector<uint8_t> EncodeIndexedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                      const uint32_t* colours);
// The pixels as palette indices and the colours they stand for (0x00RRGGBB),
// in order of first appearance, as EncodePng finds them; false when there are
// more than 256 colours.
bool IndexPixels(const uint32_t* pixels, size_t count, std::vector<uint8_t>& indices,
                 std::vector<uint32_t>& colours);
// Indices with their `count` colours as an 8-bit indexed PNG: for what
// IndexPixels made of some pixels, the same bytes as EncodePng of them.
std::vector<uint8_t> EncodePalettedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                       const uint32_t* colours, size_t count);
// What EncodePalettedPng makes in two steps, so that frames with the same
// indices and other colours share the first: the indices compressed as the
// file holds them (empty where the picture is too small for this, or when
// compressing fails), and the file made of them with `count` colours.
std::vector<uint8_t> CompressFrameIndices(uint16_t width, uint16_t height, const uint8_t* indices);
std::vector<uint8_t> PalettedPngFromCompressed(uint16_t width, uint16_t height,
                                               const uint32_t* colours, size_t count,
                                               const std::vector<uint8_t>& compressed);
// EncodePalettedPng through libpng alone: the bytes the two steps match.
std::vector<uint8_t> EncodePalettedPngWithLibpng(uint16_t width, uint16_t height,
                                                 const uint8_t* indices, const uint32_t* colours,
                                                 size_t count);
// Indices with their `count` colours (at most 256) as a palette PNG with the
// fewest bits per pixel the palette allows, at full compression: for files
// people keep.
std::vector<uint8_t> EncodeSmallPalettePng(uint16_t width, uint16_t height, const uint8_t* indices,
                                           const uint32_t* colours, size_t count);

// Writes encoded bytes as the file `path`, moved into place once complete
// (WriteWholeFile); returns empty or a one-line message, which says so when
// encoding failed.
std::string WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png);
// The same as a new file in a folder of one's own (WriteNewFile).
std::string WriteNewPngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png);
