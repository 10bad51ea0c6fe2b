#include "support/output_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "support/side_files.h"
#include "support/stop_point.h"

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock of the folder now under `folder`: a folder swapped away
// while this waited for it is let go, and the new one tried.
int LockFolder(const fs::path& folder, std::string& error, bool& busy) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      error = Reason(errno);
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      busy = errno == EWOULDBLOCK;
      error = Reason(errno);
      ::close(fd);
      return -1;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(folder.c_str(), &named) == 0 && SameFile(held, named))
      return fd;
    ::close(fd);
  }
  error = "it keeps being replaced";
  return -1;
}

// The new set's folder gets what a copy of `from` gets: files as hard links
// (the same files, no bytes copied), folders made anew, links and pipes made
// again. Returns empty or the reason.
std::string CarryOver(const fs::path& from, const fs::path& to) {
  struct stat status {};
  if (::lstat(from.c_str(), &status) != 0) return Reason(errno);
  if (S_ISREG(status.st_mode)) {
    if (::link(from.c_str(), to.c_str()) == 0) return {};
    std::error_code error;
    fs::copy_file(from, to, error);
    return error ? error.message() : std::string();
  }
  if (S_ISLNK(status.st_mode)) {
    std::error_code error;
    const fs::path target = fs::read_symlink(from, error);
    if (!error) fs::create_symlink(target, to, error);
    return error ? error.message() : std::string();
  }
  if (S_ISFIFO(status.st_mode))
    return ::mkfifo(to.c_str(), status.st_mode & 07777) == 0 ? std::string() : Reason(errno);
  if (!S_ISDIR(status.st_mode)) return "it is not a file, a link or a folder";
  if (::mkdir(to.c_str(), status.st_mode & 07777) != 0) return Reason(errno);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(from, error)) {
    const fs::path name = entry.path().filename();
    if (std::string reason = CarryOver(from / name, to / name); !reason.empty()) return reason;
  }
  return error ? error.message() : std::string();
}

}  // namespace

OutputFolder::~OutputFolder() { Discard(); }

bool OutputFolder::Locked(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

std::string OutputFolder::Open(const fs::path& folder, bool& busy) {
  busy = false;
  given_ = folder;
  std::error_code error;
  folder_ = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (!folder_.has_filename()) folder_ = folder_.parent_path();
  if (error || folder_.filename().empty() || folder_ == folder_.root_path())
    return "cannot use " + folder.string() +
           " as the folder: " + (error ? error.message() : "it has no name of its own");
  // The folders made here, so that a run that ends badly can take them away.
  for (fs::path at = folder_; !at.empty() && !fs::exists(fs::symlink_status(at, error));
       at = at.parent_path()) {
    made_.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto at = made_.rbegin(); at != made_.rend(); ++at) {
    if (::mkdir(at->c_str(), 0777) != 0 && errno != EEXIST) {
      const int reason = errno;
      made_.erase(made_.begin(), at.base());
      Discard();
      return "cannot create the folder " + folder.string() + ": " + Reason(reason);
    }
  }
  struct stat status {};
  if (::stat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    made_.clear();
    return folder.string() + " is there and is not a folder";
  }
  std::string reason;
  lock_fd_ = LockFolder(folder_, reason, busy);
  if (lock_fd_ < 0) {
    made_.clear();  // another program may be using them now
    return busy ? "another program is writing into " + folder.string()
                : "cannot lock the folder " + folder.string() + ": " + reason;
  }
  // With the lock held, a new set's folder beside this one is a killed run's.
  const SideName side = SideNameFor(folder_);
  const fs::path parent = folder_.parent_path();
  for (const auto& entry : fs::directory_iterator(parent, error)) {
    if (side.Matches(entry.path().filename().string()) &&
        fs::is_directory(fs::symlink_status(entry.path(), error)))
      fs::remove_all(entry.path(), error);
  }
  std::string name = (parent / side.Template()).string();
  if (::mkdtemp(name.data()) == nullptr) {
    const int failure = errno;
    Discard();
    return "cannot create a folder beside " + folder.string() + ": " + Reason(failure);
  }
  staging_ = name;
  // The new folder is the old one's to its owner: a run by another user (root,
  // say) does not take the folder over. Where that is not allowed it stays ours.
  if (::chown(staging_.c_str(), status.st_uid, status.st_gid) != 0) {
  }
  ::chmod(staging_.c_str(), status.st_mode & 07777);
  return {};
}

std::string OutputFolder::Commit(const std::function<bool(const std::string& name)>& replaced) {
  if (staging_.empty()) return "the folder " + given_.string() + " was not opened";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (replaced(name)) continue;
    if (std::string reason = CarryOver(folder_ / name, staging_ / name); !reason.empty()) {
      Discard();
      return "cannot keep " + (given_ / name).string() + " in the new set: " + reason;
    }
  }
  if (error) {
    Discard();
    return "cannot read the folder " + given_.string() + ": " + error.message();
  }
  StopPoint("set-staged");
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) != 0) {
    const int failure = errno;
    Discard();
    return "cannot replace the folder " + given_.string() + ": " + Reason(failure);
  }
  StopPoint("set-swapped");
  // The old set now; a failure leaves it to the next run's clearing.
  fs::remove_all(staging_, error);
  staging_.clear();
  made_.clear();
  Unlock();
  return {};
}

void OutputFolder::Discard() {
  std::error_code error;
  if (!staging_.empty()) fs::remove_all(staging_, error);
  staging_.clear();
  for (const fs::path& folder : made_) {
    if (::rmdir(folder.c_str()) != 0) break;  // not empty: no longer only ours
  }
  made_.clear();
  Unlock();
}

void OutputFolder::Unlock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}
