#include "support/side_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMostNameBytes = 255;  // NAME_MAX of every file system here
constexpr size_t kRandomChars = 6;
constexpr size_t kMostKeptExtension = 16;
constexpr std::string_view kPart = ".part-";

// Cut to at most `most` bytes, not inside a UTF-8 character.
std::string CutAt(const std::string& text, size_t most) {
  if (text.size() <= most) return text;
  size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

bool RandomChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string RandomPart() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string part(kRandomChars, 'X');
  for (char& c : part) c = kChars[pick(generator)];
  return part;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a new file called `name`, locked before it can be seen: unnamed in
// the folder first, then linked under its name. Where the file system cannot
// (no O_TMPFILE, no /proc), it is created and locked at once after.
int CreateLocked(const fs::path& folder, const std::string& name, mode_t mode) {
  const fs::path path = folder / name;
  const int unnamed =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (unnamed >= 0) {
    ::flock(unnamed, LOCK_EX);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return unnamed;
    const int error = errno;
    ::close(unnamed);
    if (error == EEXIST || error == ENAMETOOLONG || error == EACCES) {
      errno = error;
      return -1;
    }
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

}  // namespace

bool SideName::Matches(std::string_view name) const {
  if (name.size() != Prefix.size() + kRandomChars + Suffix.size()) return false;
  if (!name.starts_with(Prefix) || !name.ends_with(Suffix)) return false;
  for (size_t i = 0; i < kRandomChars; ++i)
    if (!RandomChar(name[Prefix.size() + i])) return false;
  return true;
}

SideName SideNameFor(const fs::path& target) {
  const fs::path name = target.filename();
  std::string extension = name.extension().string();
  std::string base = name.stem().string();
  if (extension.size() > kMostKeptExtension) {
    base = name.string();
    extension.clear();
  }
  const size_t fixed = 1 + kPart.size() + kRandomChars + extension.size();
  SideName side;
  side.Prefix = "." + CutAt(base, kMostNameBytes - fixed) + std::string(kPart);
  side.Suffix = extension;
  return side;
}

int CreateSideFile(const fs::path& target, mode_t mode, fs::path& written) {
  const SideName side = SideNameFor(target);
  const fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = side.Prefix + RandomPart() + side.Suffix;
    const int fd = CreateLocked(folder, name, mode);
    if (fd >= 0) {
      written = folder / name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A side file is a leftover when its lock can be had: a live writer holds it
// from before the name appears until the file is moved into place. It is
// removed only if the name still is the file that was locked.
void RemoveLeftoverSideFiles(const fs::path& target) {
  const SideName side = SideNameFor(target);
  const fs::path folder = target.parent_path();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!side.Matches(name)) continue;
    const fs::path path = folder / name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(held, named))
      ::unlink(path.c_str());
    ::close(fd);
  }
}
