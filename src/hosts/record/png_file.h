// Frames as PNG files, written for speed (compression level 1).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes Width x Height pixels (0x00RRGGBB, top row first) as an 8-bit
// indexed PNG when they hold at most 256 colours (the palette in order of
// first appearance), else as 8-bit RGB. Returns empty or a one-line message.
std::string WritePng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                     const uint32_t* pixels);

// Writes Width x Height palette indices with their 256 colours (0x00RRGGBB)
// as an 8-bit indexed PNG. Returns empty or a one-line message.
std::string WriteIndexedPng(const std::filesystem::path& path, uint16_t width, uint16_t height,
                            const uint8_t* indices, const uint32_t* colours);

// The same pictures as a PNG file's bytes, encoded in memory; empty when
// encoding fails.
std::vector<uint8_t> EncodePng(uint16_t width, uint16_t height, const uint32_t* pixels);
std::vector<uint8_t> EncodeIndexedPng(uint16_t width, uint16_t height, const uint8_t* indices,
                                      const uint32_t* colours);
// Writes encoded bytes as the file `path`. Returns empty or a one-line message.
std::string WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& png);
