// The card's output as a 16-bit PCM stereo WAV file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "machine/host_hooks.h"

typedef struct sf_private_tag SNDFILE;

// The card's rate can change during a run (the system sets the voice count
// at start-up, before the music), but a WAV file has one rate. The file takes
// the rate in force when the first non-silent audio arrives; the silence
// before it is kept as a duration and written at that rate, and any later
// chunk at another rate is converted by duration. A run that stays silent is
// written at the last rate seen (44,100 Hz, the card's power-on rate, when no
// audio arrived at all).
class WavWriter : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  WavWriter() = default;
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file at once so that a path that cannot be written fails
  // before the run; returns an empty string or a one-line message.
  std::string Open(const std::filesystem::path& path);
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  // Writes the header and the rest; returns the first failure or empty.
  std::string Finish();

  // The rate in the file's header: the card's rate rounded to whole hertz.
  static int HeaderRate(double frames_per_second);

 private:
  void Start(double rate);
  void WriteFrames(const int16_t* stereo, size_t frames);
  void WriteSilence(uint64_t frames);
  void Fail(const std::string& what);

  std::filesystem::path path_;
  int fd_ = -1;  // the created file until libsndfile takes it
  SNDFILE* sound_ = nullptr;
  RateConverter converter_{0};
  double last_rate_ = 44100;
  double silent_seconds_ = 0;  // heard before the file's rate was known
  std::vector<int16_t> converted_;
  std::string error_;
};
