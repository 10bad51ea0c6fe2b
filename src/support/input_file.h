// Input files for the tools: regular files only, of a size fit for what they
// hold, read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads `path` into `bytes`. A folder, a device or a pipe is refused before
// anything is read (a pipe could keep the reader waiting for ever, a device
// could go on for ever), and so is a file larger than `most_bytes`. Returns
// empty, or what is wrong in a few words ("is a folder, not a file"), without
// the name.
std::string ReadRegularFile(const std::filesystem::path& path, size_t most_bytes,
                            std::vector<uint8_t>& bytes);

// At most `most` characters of `text` for a message: longer text is cut, and
// the cut is shown with "...".
std::string Excerpt(const std::string& text, size_t most = 60);
