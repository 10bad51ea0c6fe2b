// An output file that never leaves a part of itself under its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Written into a hidden side file beside the final name (side_files.h) and
// renamed over the final name by Commit, once complete: the name shows the
// old file or the whole new one, never a part. Until then a file already
// there stays as it was; discarding removes the side file, and the side files
// of a killed run are removed by the next Create of the name. A symbolic link
// is written through: its target is replaced, the link stays. A device or a
// pipe named as the output (/dev/null, say) is written in place, since there
// is nothing to keep; a pipe that no program reads is refused, not waited
// for. Every write is checked; the first failure is kept, naming the file.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the side file; returns an empty string or a one-line message.
  std::string Create(const std::filesystem::path& path);
  // Creates `path` itself, which must not exist yet, and writes straight
  // into it: for a folder of one's own that nobody looks into before it is
  // complete. Commit then only closes; a failure or Discard removes it.
  std::string CreateNew(const std::filesystem::path& path);
  void Write(const void* bytes, size_t count);
  // Writes over bytes already written, `offset` bytes from the start (a
  // header filled in at the end); the output must be Seekable.
  void WriteAt(uint64_t offset, const void* bytes, size_t count);
  // Whether WriteAt can work: not a pipe, a socket or a terminal.
  bool Seekable() const;
  // Records a failure of something writing through Descriptor().
  void Fail(const std::string& what, const std::string& reason);
  // Closes and renames into place; returns the first failure since
  // Create, or empty. After a failure the side file is removed.
  std::string Commit();
  // Removes the side file and leaves the final name untouched.
  void Discard();

  // The open file, for a library that writes by itself; stays ours to close.
  int Descriptor() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  // Where the bytes go until Commit: the side file, or the name itself.
  const std::filesystem::path& WrittenPath() const { return written_; }
  const std::string& Error() const { return error_; }

 private:
  // Writes all of `bytes` at the end (offset < 0) or at `offset`.
  void Put(const void* bytes, size_t count, int64_t offset);
  void FailWithErrno(const char* what);
  void Close();

  int fd_ = -1;
  bool in_place_ = false;
  bool direct_ = false;  // CreateNew: written under its own name
  std::filesystem::path path_;
  std::filesystem::path target_;  // path_ through any symbolic links
  std::filesystem::path written_;
  std::string error_;
};

// Writes `bytes` as the whole of `path` through an OutputFile; returns empty
// or a one-line message.
std::string WriteWholeFile(const std::filesystem::path& path, const void* bytes, size_t count);
// The same for a new file in a folder of one's own (CreateNew).
std::string WriteNewFile(const std::filesystem::path& path, const void* bytes, size_t count);
