// The card's output as a 16-bit PCM stereo WAV file, or a FLAC file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/rate_converter.h"
#include "hosts/record/resampler.h"
#include "hosts/record/sound_file_library.h"
#include "hosts/record/write_behind.h"
#include "machine/host_hooks.h"
#include "support/output_file.h"

// The card's rate can change during a run (the system sets the voice count
// at start-up, before the music), but a WAV file has one rate. The file takes
// the rate in force when the first non-silent audio arrives; the silence
// before it is kept as a duration and written at that rate, and any later
// chunk at another rate is converted by duration. A run that stays silent is
// written at the last rate seen (44,100 Hz, the card's power-on rate, when no
// audio arrived at all).
//
// The file's header counts its bytes in 32 bits, so it holds a little under
// 4 GiB of sound (6 h 45 min at 44,100 Hz): the writer stops there, keeps a
// valid file of what fits and says so in Finish.
//
// The file is the plain 44-byte header (RIFF, a 16-byte "fmt " chunk, "data")
// and the frames. The header's sizes are filled in by Finish, which writes the
// header again over the first one, so the output must be seekable: a pipe is
// refused with a message.
//
// Asked for FLAC, libsndfile writes the same frames losslessly, with no limit
// on their number. Asked for another rate, the frames at the card's rate are
// resampled to it (libsamplerate) before they are written; the card's own
// rate, the default, is written exactly.
//
// A WAV file at the card's rate, the usual case, is written one block behind
// on a thread of its own (write_behind.h); FLAC and resampled sound are
// written on the run's thread.
struct SoundFileFormat {
  bool Flac = false;
  std::optional<int> Rate;  // else the card's, rounded to whole hertz
};

class WavWriter : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  Time PaceInterval() const override { return kNever; }
  // The most stereo 16-bit frames a WAV file's header can count.
  static constexpr uint64_t kMostFrames = (0xFFFFFFFFull - 64) / 4;

  explicit WavWriter(uint64_t most_frames = kMostFrames) : most_frames_(most_frames) {}
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates the file (beside its name) at once so that a path that cannot be
  // written fails before the run; returns an empty string or a one-line
  // message.
  std::string Open(const std::filesystem::path& path, SoundFileFormat format = {});
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  // With `keep`, writes the header and the rest and moves the file into
  // place; else leaves the name as it was. Returns the first failure or
  // empty.
  std::string Finish(bool keep);

  // The rate in the file's header: the card's rate rounded to whole hertz.
  static int HeaderRate(double frames_per_second);

 private:
  void Start(double rate);
  void WriteFrames(const int16_t* stereo, size_t frames);
  void WriteSilence(uint64_t frames);
  void Drain();
  void Write(const int16_t* stereo, size_t frames);
  void WriteHeader();
  // A write has failed; safe while the writing thread runs.
  bool Failing() const;

  // 256 KiB a write: a long run makes a few hundred writes, not thousands
  // (measured: 32 KiB writes cost the default song about 1 ms more).
  static constexpr size_t kWriteFrames = 65536;
  // The blocks written behind the run; two of them are held.
  static constexpr size_t kBehindBytes = 128 * 1024;

  void WriteAtFileRate(const int16_t* stereo, size_t frames);

  OutputFile file_;
  SoundFileFormat format_;
  SoundFileLibrary sound_file_;  // loaded for FLAC only
  SNDFILE* flac_ = nullptr;
  std::unique_ptr<Resampler> resampler_;  // only for a rate other than the card's
  std::vector<int16_t> resampled_;
  bool started_ = false;  // the header is written and the rate fixed
  int header_rate_ = 0;
  uint64_t most_frames_;
  uint64_t frames_written_ = 0;
  bool full_ = false;  // reached most_frames_
  RateConverter converter_{0};
  double last_rate_ = 44100;
  double silent_seconds_ = 0;  // heard before the file's rate was known
  std::vector<int16_t> converted_;
  std::vector<int16_t> unwritten_;       // frames taken but not yet written
  std::unique_ptr<WriteBehind> behind_;  // declared after file_: ends before it
};
