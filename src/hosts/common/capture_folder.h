// The folder the window's captures go to: pictures and sound recordings
// under numbered names ("quarrytone-0001.png"), each a name never used
// before in the folder, so a capture never replaces a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host_hooks.h"

class CaptureFolder {
 public:
  explicit CaptureFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // $XDG_DATA_HOME/quarrytone/captures, or ~/.local/share/quarrytone/captures.
  static std::filesystem::path DefaultFolder();
  const std::filesystem::path& Folder() const { return folder_; }

  // Writes `bytes` beside the folder's next free name and links them under
  // it once complete; `saved` names the file. Returns empty or a one-line
  // message.
  std::string SaveNew(std::string_view extension, const std::vector<uint8_t>& bytes,
                      std::filesystem::path& saved);
  // Creates the next free name, empty, for a file that grows as it is
  // written; `fd` is then the caller's to close.
  std::string CreateNew(std::string_view extension, int& fd, std::filesystem::path& created);

 private:
  std::string MakeFolder();
  std::filesystem::path Numbered(uint32_t number, std::string_view extension) const;

  std::filesystem::path folder_;
  uint32_t next_ = 1;  // no lower number is free
};

// The card's sound from the moment it starts as a 16-bit stereo WAV that is
// valid at every moment: the header's sizes are brought up to date after
// every piece, so a program that ends however it ends leaves a playable
// file of what was heard.
class SoundCapture : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  SoundCapture() = default;
  ~SoundCapture() override;
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;

  // Starts a new WAV in `folder`; returns empty or a one-line message.
  std::string Start(CaptureFolder& folder);
  // Closes the file; returns the first failure while writing it, or empty.
  std::string Stop();
  bool Recording() const { return fd_ >= 0; }
  const std::filesystem::path& File() const { return file_; }

  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;

 private:
  bool Put(const void* bytes, size_t count, int64_t offset);
  void WriteHeader();

  int fd_ = -1;
  std::filesystem::path file_;
  int rate_ = 0;  // fixed by the first piece
  uint64_t data_bytes_ = 0;
  std::string error_;
};
