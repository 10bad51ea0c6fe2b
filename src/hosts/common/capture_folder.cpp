/*
 * Saves captures under numbered names without replacing a file. A finished capture is written to a
 * side file and then linked to its name, while a recording claims its name first and grows in
 * place. Both draw on the same counter, so pictures and recordings share one sequence.
 * SoundCapture gets its descriptor from CreateNew and owns it until Stop or a failed write closes
 * it; a descriptor of -1 means that nothing is being recorded.
 */
#include "hosts/common/capture_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The most a 32-bit RIFF size can count, with the header.
constexpr uint64_t kMostDataBytes = 0xFFFFFFFFull - 64;

// Low byte first, whatever the machine's own order: 44100 (0xAC44) in two bytes becomes 44 AC.
void PutLittle(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

fs::path CaptureFolder::DefaultFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over, as the XDG rules ask, and HOME is used.
  if (data != nullptr && data[0] == '/') return fs::path(data) / "quarrytone" / "captures";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && home[0] != '\0' ? home : ".") / ".local" / "share" /
         "quarrytone" / "captures";
}

fs::path CaptureFolder::Numbered(uint32_t number, std::string_view extension) const {
  char name[48];
  // The extension is a view without a sure terminator, so its length is passed as the precision.
  // Four digits are the least, not the most: 10000 simply makes a longer name.
  std::snprintf(name, sizeof name, "quarrytone-%04u.%.*s", number,
                static_cast<int>(extension.size()), extension.data());
  return folder_ / name;
}

std::string CaptureFolder::MakeFolder() {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_))
    return "cannot create the captures folder " + folder_.string() + ": " +
           (error ? error.message() : "not a folder");
  return {};
}

std::string CaptureFolder::SaveNew(std::string_view extension, const std::vector<uint8_t>& bytes,
                                   fs::path& saved) {
  if (std::string error = MakeFolder(); !error.empty()) return error;
  // The side file lies in the same folder because a hard link cannot cross file systems. mkstemp
  // fills in the X's in place, hence the writable string.
  std::string side = (folder_ / ".capture.part-XXXXXX").string();
  const int fd = ::mkstemp(side.data());
  if (fd < 0) return "cannot write into " + folder_.string() + ": " + std::strerror(errno);
  size_t done = 0;
  // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  const int write_errno = errno;
  if (::close(fd) != 0 || done < bytes.size()) {
    ::unlink(side.c_str());
    return "cannot write into " + folder_.string() + ": " + std::strerror(write_errno);
  }
  // link() never replaces a name that is there: a taken number tries the next.
  for (;; ++next_) {
    saved = Numbered(next_, extension);
    // The name appears with the whole content already behind it. If 0001 is taken and 0002 is
    // free, the file becomes 0002 and next_ ends at 3.
    if (::link(side.c_str(), saved.c_str()) == 0) break;
    if (errno != EEXIST) {
      // The reason is taken before unlink, which may overwrite errno.
      const std::string reason = std::strerror(errno);
      ::unlink(side.c_str());
      return "cannot save " + saved.string() + ": " + reason;
    }
  }
  ::unlink(side.c_str());
  ++next_;
  return {};
}

std::string CaptureFolder::CreateNew(std::string_view extension, int& fd, fs::path& created) {
  fd = -1;
  if (std::string error = MakeFolder(); !error.empty()) return error;
  for (;; ++next_) {
    created = Numbered(next_, extension);
    // O_EXCL makes the creation itself the test for a free name, leaving no gap between looking
    // and taking.
    fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) break;
    if (errno != EEXIST) return "cannot create " + created.string() + ": " + std::strerror(errno);
  }
  ++next_;
  return {};
}

SoundCapture::~SoundCapture() { Stop(); }

std::string SoundCapture::Start(CaptureFolder& folder) {
  // A recording still running is finished first; its error is then cleared with the rest of its
  // state.
  Stop();
  error_.clear();
  rate_ = 0;
  data_bytes_ = 0;
  if (std::string error = folder.CreateNew("wav", fd_, file_); !error.empty()) return error;
  // With no sound yet this is already a complete, empty WAV. A failure here closes the file and is
  // left in error_.
  WriteHeader();
  return error_;
}

std::string SoundCapture::Stop() {
  // The first error is kept over one from close, and a second Stop finds no descriptor and changes
  // nothing.
  if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty())
    error_ = "cannot write " + file_.string() + ": " + std::strerror(errno);
  fd_ = -1;
  return error_;
}

bool SoundCapture::Put(const void* bytes, size_t count, int64_t offset) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // An offset of 0 or more writes at that place without moving the file position; a negative one
    // would append at the position.
    const ssize_t wrote = offset >= 0 ? ::pwrite(fd_, at, count, offset) : ::write(fd_, at, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that takes nothing sets no errno, so it is reported as a full disk.
      error_ = "cannot write " + file_.string() + ": " + std::strerror(wrote < 0 ? errno : ENOSPC);
      ::close(fd_);
      // From here Recording() is false and Audio ignores further pieces.
      fd_ = -1;
      return false;
    }
    at += wrote;
    count -= static_cast<size_t>(wrote);
    if (offset >= 0) offset += wrote;
  }
  return true;
}

// RIFF, a 16-byte "fmt " chunk for 16-bit stereo PCM, and "data".
void SoundCapture::WriteHeader() {
  std::array<uint8_t, 44> header{};
  std::memcpy(header.data(), "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, so 1000 data bytes give
  // 1036.
  PutLittle(&header[4], static_cast<uint32_t>(36 + data_bytes_), 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  PutLittle(&header[16], 16, 4);
  PutLittle(&header[20], 1, 2);  // PCM
  PutLittle(&header[22], 2, 2);  // channels
  PutLittle(&header[24], static_cast<uint32_t>(rate_), 4);
  PutLittle(&header[28], static_cast<uint32_t>(rate_ * 4), 4);
  PutLittle(&header[32], 4, 2);   // bytes a frame
  PutLittle(&header[34], 16, 2);  // bits a sample
  std::memcpy(&header[36], "data", 4);
  PutLittle(&header[40], static_cast<uint32_t>(data_bytes_), 4);
  Put(header.data(), header.size(), 0);
}

// A piece at another rate than the first (the card's rate set anew) ends
// the recording, which has one rate; so does a full file.
void SoundCapture::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  if (fd_ < 0 || frames == 0) return;
  const int rate = static_cast<int>(std::lround(frames_per_second));
  if (rate_ == 0) rate_ = rate;
  const uint64_t bytes = uint64_t{frames} * 4;
  if (rate != rate_ || data_bytes_ + bytes > kMostDataBytes) {
    Stop();
    return;
  }
  // The sound goes in before the header counts it, so a run that ends between the two leaves sizes
  // that cover only bytes really present.
  if (!Put(stereo, static_cast<size_t>(bytes), static_cast<int64_t>(44 + data_bytes_))) return;
  data_bytes_ += bytes;
  WriteHeader();
}
