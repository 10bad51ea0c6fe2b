// DOS file access, read only, in the machine's current directory: handles,
// positions and DOS error numbers. docs/hardware.md, "DOS and the BIOS".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "machine/platform.h"

namespace dos_error {
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kDiskRead = 100;  // the runtime error of a short read
}  // namespace dos_error

// An open host file; closes itself.
class HostFile {
 public:
  explicit HostFile(int descriptor) : descriptor_(descriptor) {}
  ~HostFile();
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&&) = delete;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Reads up to count bytes at position; false on a host read error.
  bool ReadAt(uint64_t position, uint8_t* destination, uint32_t count, uint32_t* got) const;

 private:
  int descriptor_;
};

class DosFiles {
 public:
  // DOS's twenty handles less the five it opens for every program.
  static constexpr int kFirstHandle = 5;
  static constexpr int kHandles = 15;

  explicit DosFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  uint16_t Open(const char* name, FileHandle* handle);
  // Reads up to count bytes; *got tells how many arrived. 100 when fewer than count.
  uint16_t Read(FileHandle handle, uint8_t* destination, uint32_t count, uint32_t* got);
  uint16_t Seek(FileHandle handle, uint32_t position);
  uint16_t Close(FileHandle handle);
  // DOS closes a program's files when it ends.
  void CloseAll();
  int OpenCount() const;

 private:
  struct OpenFile {
    HostFile File;
    uint64_t Position = 0;
  };
  OpenFile* Find(FileHandle handle);
  uint16_t Resolve(const char* name, std::filesystem::path* path) const;

  std::filesystem::path directory_;
  std::array<std::optional<OpenFile>, kHandles> open_;
};
