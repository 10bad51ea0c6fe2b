#include "support/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::string ReadRegularFile(const std::filesystem::path& path, size_t most_bytes,
                            std::vector<uint8_t>& bytes) {
  // Non-blocking, so that opening a pipe cannot wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return "not found";
    return std::string("cannot be opened: ") + std::strerror(errno);
  }
  struct stat status {};
  std::string error;
  if (::fstat(fd, &status) != 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    error = "is a folder, not a file";
  } else if (!S_ISREG(status.st_mode)) {
    error = "is not a regular file (a device or a pipe)";
  } else if (static_cast<uint64_t>(status.st_size) > most_bytes) {
    error = "has " + std::to_string(status.st_size) + " bytes, more than the " +
            std::to_string(most_bytes) + " such a file can have";
  }
  if (error.empty()) {
    // As much as the file has, and one byte more, so that a file that grew is
    // seen; the buffer grows only while it keeps growing, up to the limit.
    bytes.resize(static_cast<size_t>(status.st_size) + 1);
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (got > most_bytes) break;
        bytes.resize(std::min(most_bytes + 1, 2 * bytes.size()));
      }
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (error.empty() && got > most_bytes)
      error = "has more than the " + std::to_string(most_bytes) + " bytes such a file can have";
    bytes.resize(error.empty() ? got : 0);
  }
  ::close(fd);
  return error;
}

std::string Excerpt(const std::string& text, size_t most) {
  if (text.size() <= most) return text;
  size_t cut = most;
  // Not in the middle of a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}
