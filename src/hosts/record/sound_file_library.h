// libsndfile, loaded only by a run that writes FLAC: linked into the
// recorder, it and the codec libraries it brings (FLAC, Vorbis, Opus, MP3)
// added about 0.8 MB of resident memory and a millisecond of start-up to
// every run, which writes a plain WAV file by itself.
#pragma once

#include <sndfile.h>

#include <string>

class SoundFileLibrary {
 public:
  SoundFileLibrary() = default;
  ~SoundFileLibrary();
  SoundFileLibrary(const SoundFileLibrary&) = delete;
  SoundFileLibrary& operator=(const SoundFileLibrary&) = delete;

  // Loads the library (once); returns empty or a one-line message.
  std::string Load();

  decltype(&sf_open_fd) OpenFd = nullptr;
  decltype(&sf_writef_short) WriteFrames = nullptr;
  decltype(&sf_close) Close = nullptr;
  decltype(&sf_strerror) Error = nullptr;

 private:
  void* handle_ = nullptr;
};
