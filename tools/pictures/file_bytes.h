// Whole files in and out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pictures {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  std::string* error);

// Writes beside the target and renames, so a failed write never leaves a
// half-written file under the target's name.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    std::string* error);

}  // namespace pictures
