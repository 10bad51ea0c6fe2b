#include "support/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

}  // namespace

OutputFile::~OutputFile() { Discard(); }

std::filesystem::path OutputFile::SideTemplate(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  std::string side = "." + name.stem().string() + ".part-XXXXXX" + name.extension().string();
  return path.parent_path() / side;
}

std::string OutputFile::CreateNew(const std::filesystem::path& path) {
  path_ = path;
  error_.clear();
  in_place_ = false;
  direct_ = true;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreationMode());
  if (fd_ < 0) return "cannot create " + path.string() + ": " + std::strerror(errno);
  written_ = path;
  return {};
}

std::string OutputFile::Create(const std::filesystem::path& path) {
  path_ = path;
  error_.clear();
  direct_ = false;
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return "cannot create " + path.string() + ": it is a folder";
  if (path.filename().empty()) return "cannot create " + path.string() + ": no file name";
  in_place_ = exists && !S_ISREG(existing.st_mode);
  if (in_place_) {
    written_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    std::string name = SideTemplate(path).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd_ = ::mkostemps(buffer.data(), static_cast<int>(path.extension().string().size()), O_CLOEXEC);
    if (fd_ >= 0) {
      written_ = buffer.data();
      ::fchmod(fd_, exists ? (existing.st_mode & 07777) : CreationMode());
    }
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

std::string OutputFile::Commit() {
  Close();
  if (!in_place_ && !written_.empty()) {
    if (error_.empty() && !direct_) {
      const int replaced = HoldReplaced(path_);
      if (::rename(written_.c_str(), path_.c_str()) != 0) FailWithErrno("cannot move into place");
      ReleaseReplaced(replaced);
    }
    if (!error_.empty()) ::unlink(written_.c_str());
    written_.clear();
  }
  return error_;
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!in_place_ && !written_.empty()) ::unlink(written_.c_str());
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
