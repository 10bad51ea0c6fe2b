/*
 * Moves whole files between disk and memory, reporting failure through the return value and a
 * short reason in *error. That string is written only on failure, so the pointer must be valid and
 * its content means nothing after a success.
 */
#include "pictures/file_bytes.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace pictures {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  std::string* error) {
  std::error_code code;
  // Tested first because some systems let a folder be opened as a stream. A missing path is no
  // folder and fails at the open below.
  if (std::filesystem::is_directory(path, code)) {
    *error = "it is a folder, not a file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open it";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read it";
    return std::nullopt;
  }
  return bytes;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    std::string* error) {
  std::filesystem::path temporary = path;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows in the state tested next.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      *error = "cannot write it";
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::filesystem::remove(temporary, code);
    *error = "cannot write it";
    return false;
  }
  return true;
}

}  // namespace pictures
