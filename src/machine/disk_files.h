// The emulated DOS's file access, read only, in the machine's current directory:
// handles, positions and DOS error numbers. docs/hardware.md, "DOS and the BIOS".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dos_error {
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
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

// The entry of `folder` that a DOS program asking for `name` gets: the exact
// name first, else the first match ignoring case in name order.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      const std::string& name);

// A host file opened in place of a name the program asks for, wherever it is
// and whatever it is called. The name is compared ignoring case, as DOS does.
struct FileStandIn {
  std::string Name;
  std::filesystem::path Path;
};

// What went wrong with the last file access that failed, for a host that
// explains a failed run: the program sees only the DOS error number.
struct FileProblem {
  enum class Kind {
    kNotFound,    // no such file (or folder on the way)
    kNotAFile,    // a folder, a device or a pipe
    kCannotOpen,  // the host refused (permission)
    kReadFailed,  // the host's read failed
    kEndedEarly,  // a read ran past the end
  };
  Kind What = Kind::kNotFound;
  std::string Name;              // as the program asked for it
  std::filesystem::path Path;    // the host file, or where it would be
  std::filesystem::path Folder;  // the folder it was looked for in
  int HostError = 0;             // errno, for kCannotOpen and kReadFailed
  uint64_t Position = 0;         // kEndedEarly: the read began here,
  uint32_t Wanted = 0;           // wanted this many bytes,
  uint64_t Size = 0;             // and the file has this many
};

// A file the program opened, and the host file it got.
struct OpenedFile {
  std::string Name;
  std::filesystem::path Path;
};

class DiskFiles {
 public:
  // DOS's twenty handles less the five it opens for every program.
  static constexpr int kFirstHandle = 5;
  static constexpr int kHandles = 15;

  explicit DiskFiles(std::filesystem::path directory, std::vector<FileStandIn> stand_ins = {})
      : directory_(std::move(directory)), stand_ins_(std::move(stand_ins)) {}
  DiskFiles(const DiskFiles&) = delete;
  DiskFiles& operator=(const DiskFiles&) = delete;

  uint16_t Open(const char* name, FileHandle* handle);
  // Reads up to count bytes; *got tells how many arrived. 100 when fewer than count.
  uint16_t Read(FileHandle handle, uint8_t* destination, uint32_t count, uint32_t* got);
  uint16_t Seek(FileHandle handle, uint32_t position);
  uint16_t Close(FileHandle handle);
  // DOS closes a program's files when it ends.
  void CloseAll();
  int OpenCount() const;

  // The last failed open or read since the machine was built.
  const std::optional<FileProblem>& LastProblem() const { return last_problem_; }
  // Every file opened, in order.
  const std::vector<OpenedFile>& Opened() const { return opened_; }

 private:
  struct OpenFile {
    HostFile File;
    uint64_t Position = 0;
    size_t Opened;  // its entry in opened_
  };
  OpenFile* Find(FileHandle handle);
  uint16_t Resolve(const char* name, std::filesystem::path* path) const;
  const FileStandIn* StandInFor(const char* name) const;
  uint16_t Refuse(uint16_t error, FileProblem problem);

  std::filesystem::path directory_;
  std::vector<FileStandIn> stand_ins_;
  std::array<std::optional<OpenFile>, kHandles> open_;
  std::optional<FileProblem> last_problem_;
  std::vector<OpenedFile> opened_;
};
