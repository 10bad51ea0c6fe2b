#include "support/output_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An exclusive lock on the folder itself, so nothing is created for it;
// the system drops it when the descriptor closes, or the process ends.
// Returns why it cannot be had (`fd` then -1), empty when `fd` holds it.
std::string LockFolder(const fs::path& folder, int& fd) {
  fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "cannot open the folder " + folder.string() + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    std::string error =
        errno == EWOULDBLOCK
            ? "another recorder is writing frames into " + folder.string()
            : "cannot lock the folder " + folder.string() + ": " + std::strerror(errno);
    ::close(fd);
    fd = -1;
    return error;
  }
  return {};
}

}  // namespace

std::string OutputFolder::CheckLock(const fs::path& folder) {
  int fd = -1;
  const std::string locked = LockFolder(folder, fd);
  if (fd >= 0) ::close(fd);
  return locked;
}

std::string OutputFolder::Create(const fs::path& folder) {
  folder_ = folder;
  std::error_code error;
  made_folder_ = fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    return "cannot create the folder " + folder.string() + ": " +
           (error ? error.message() : "not a folder");
  }
  std::string message = LockFolder(folder, lock_fd_);
  if (!message.empty()) {
    Close(false);
    return message;
  }
  std::string name = (folder / ".frames.part-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {
    message = "cannot create a folder in " + folder.string() + ": " + std::strerror(errno);
    Close(false);
    return message;
  }
  staging_ = name;
  return {};
}

std::string OutputFolder::Commit(const std::vector<std::string>& names,
                                 bool (*replaced)(const std::string& name)) {
  std::error_code error;
  if (replaced != nullptr) {
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (replaced(name) && !fs::remove(entry.path(), error)) break;
    }
    if (error)
      return "cannot remove the old frames in " + folder_.string() + ": " + error.message();
  }
  // Named from the two folders' descriptors: thousands of frames are moved,
  // and walking both whole paths for each cost more than the moves.
  const int from = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (from < 0) return "cannot open " + staging_.string() + ": " + std::strerror(errno);
  std::string failure;
  for (const std::string& name : names) {
    if (::renameat(from, name.c_str(), lock_fd_, name.c_str()) != 0) {
      failure = "cannot move " + name + " into " + folder_.string() + ": " + std::strerror(errno);
      break;
    }
  }
  ::close(from);
  return failure;
}

void OutputFolder::Close(bool keep) {
  std::error_code ignored;
  if (!staging_.empty()) fs::remove_all(staging_, ignored);
  staging_.clear();
  if (!keep && made_folder_) fs::remove(folder_, ignored);  // only if empty
  made_folder_ = false;
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}
