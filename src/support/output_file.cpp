#include "support/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "support/side_files.h"

namespace {

// A file about to be replaced, held open so that the rename over it only
// takes its name: the space it takes (40 MB of a WAV, say) is freed when it is
// closed, on a thread of its own, not on the run's way out. -1 when there is
// none (or it cannot be opened: then the rename frees it, as ever).
int HoldReplaced(const std::filesystem::path& path) {
  // Nonblocking: a pipe put there since Create must not stop the commit.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

void ReleaseReplaced(int fd) {
  if (fd < 0) return;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread to be had: freed here instead
  }
}

mode_t CreationMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// Where a symbolic link named as an output leads: its target is what gets
// replaced, and the link stays. A link to nothing leads to where its target
// would be; a link to a device or a pipe (/dev/stdout) is opened as it is.
std::filesystem::path ThroughLinks(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return S_ISREG(status.st_mode) && !error ? target : path;
  }
  std::filesystem::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) return at;
    const std::filesystem::path link = std::filesystem::read_symlink(at, error);
    if (error) return at;
    at = link.is_absolute() ? link : at.parent_path() / link;
  }
  return path;  // a loop: the open reports it
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

std::string OutputFile::CreateNew(const std::filesystem::path& path) {
  path_ = path;
  error_.clear();
  in_place_ = false;
  direct_ = true;
  target_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode());
  if (fd_ < 0) return "cannot create " + path.string() + ": " + std::strerror(errno);
  written_ = path;
  return {};
}

std::string OutputFile::Create(const std::filesystem::path& path) {
  path_ = path;
  target_ = ThroughLinks(path);
  error_.clear();
  direct_ = false;
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return "cannot create " + path.string() + ": it is a folder";
  if (path.filename().empty()) return "cannot create " + path.string() + ": no file name";
  in_place_ = exists && !S_ISREG(existing.st_mode);
  if (in_place_) {
    written_ = target_;
    // Not waiting for a reader: a pipe nobody reads is refused at once.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && errno == ENXIO)
      return "cannot create " + path.string() + ": it is a pipe that no program is reading";
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  } else {
    RemoveLeftoverSideFiles(target_);
    fd_ = CreateSideFile(target_, CreationMode(), written_);
    if (fd_ >= 0 && exists) ::fchmod(fd_, existing.st_mode & 07777);
  }
  if (fd_ < 0) return "cannot create " + path.string() + ": " + std::strerror(errno);
  return {};
}

void OutputFile::Write(const void* bytes, size_t count) { Put(bytes, count, -1); }

void OutputFile::WriteAt(uint64_t offset, const void* bytes, size_t count) {
  Put(bytes, count, static_cast<int64_t>(offset));
}

void OutputFile::Put(const void* bytes, size_t count, int64_t offset) {
  const auto* next = static_cast<const char*>(bytes);
  while (count > 0 && fd_ >= 0 && error_.empty()) {
    const ssize_t n = offset < 0 ? ::write(fd_, next, count)
                                 : ::pwrite(fd_, next, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      FailWithErrno("cannot write");
      return;
    }
    next += n;
    if (offset >= 0) offset += n;
    count -= static_cast<size_t>(n);
  }
}

bool OutputFile::Seekable() const { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_CUR) >= 0; }

void OutputFile::Fail(const std::string& what, const std::string& reason) {
  if (error_.empty()) error_ = what + " " + path_.string() + ": " + reason;
}

void OutputFile::FailWithErrno(const char* what) { Fail(what, std::strerror(errno)); }

void OutputFile::Close() {
  if (fd_ < 0) return;
  if (::close(fd_) != 0 && error_.empty() && errno != EINTR) FailWithErrno("cannot write");
  fd_ = -1;
}

// The side file is renamed while its descriptor, and so its lock, is still
// held: a later run never takes a complete file for a leftover. A copy of
// the descriptor is closed first, which reports what a close would.
std::string OutputFile::Commit() {
  if (in_place_ || written_.empty()) {
    Close();
    written_.clear();
    return error_;
  }
  if (error_.empty() && fd_ >= 0) {
    const int copy = ::dup(fd_);
    if (copy < 0 || (::close(copy) != 0 && errno != EINTR)) FailWithErrno("cannot write");
  }
  if (error_.empty() && !direct_) {
    const int replaced = HoldReplaced(target_);
    if (::rename(written_.c_str(), target_.c_str()) != 0) FailWithErrno("cannot move into place");
    ReleaseReplaced(replaced);
  }
  if (!error_.empty()) ::unlink(written_.c_str());
  Close();
  written_.clear();
  return error_;
}

void OutputFile::Discard() {
  if (!in_place_ && !written_.empty()) ::unlink(written_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  written_.clear();
}

namespace {

std::string WriteThrough(OutputFile& file, std::string created, const void* bytes, size_t count) {
  if (!created.empty()) return created;
  file.Write(bytes, count);
  return file.Commit();
}

}  // namespace

std::string WriteWholeFile(const std::filesystem::path& path, const void* bytes, size_t count) {
  OutputFile file;
  return WriteThrough(file, file.Create(path), bytes, count);
}

std::string WriteNewFile(const std::filesystem::path& path, const void* bytes, size_t count) {
  OutputFile file;
  return WriteThrough(file, file.CreateNew(path), bytes, count);
}
