// What encodes the video: H.264 pictures at their times on the frame clock
// and AAC sound. Only pictures that change are encoded, each shown until the
// next, so the encoder's work follows the show's changes, not its length.
//
// The encoder lives in a module of its own, beside the programs, that only a
// run with a video loads: the libraries it needs would add 28 MB to the
// memory of every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class VideoEncoder {
 public:
  struct Settings {
    uint16_t Width, Height;
    int AspectNumerator, AspectDenominator;  // the shape of a pixel on screen
    bool WithSound;
  };
  // The mode 13h frame clock, 25.175 MHz / (800 x 449): a picture's time is
  // its frame number in steps of 1796 / 125875 s.
  static constexpr int kFrameTicks = 1796, kTicksPerSecond = 125875;
  static constexpr int kAudioRate = 48000;

  virtual ~VideoEncoder() = default;

  // Opens `written` as the file, in the format the name `named` asks for
  // (MP4 where it has no extension). Returns empty or a one-line message, as
  // every operation here does.
  virtual std::string Open(const std::filesystem::path& written, const std::filesystem::path& named,
                           const Settings& settings) = 0;
  // A picture of `width` x `height` pixels, 0x00RRGGBB, scaled to the
  // video's size without smoothing and shown from frame `number` on. Numbers
  // only rise. Safe to call beside Sound on another thread.
  virtual std::string Picture(const uint32_t* pixels, uint16_t width, uint16_t height,
                              uint64_t number) = 0;
  // The last picture once more at frame `number`: what ends the video there.
  virtual std::string Repeat(uint64_t number) = 0;
  // Stereo frames at kAudioRate, interleaved.
  virtual std::string Sound(const int16_t* stereo, size_t frames) = 0;
  // Drains both encoders and completes the file.
  virtual std::string Finish() = 0;
  // Stops without completing the file (which the caller removes).
  virtual void Abandon() = 0;
};

// The encoder's module, loaded while this lives; encoders it made must go
// first.
class VideoEncoderModule {
 public:
  VideoEncoderModule() = default;
  ~VideoEncoderModule();
  VideoEncoderModule(const VideoEncoderModule&) = delete;
  VideoEncoderModule& operator=(const VideoEncoderModule&) = delete;

  // Loads the module from beside this program, else from the build's show
  // folder. Returns empty or a one-line message.
  std::string Load();
  std::unique_ptr<VideoEncoder> NewEncoder() const;

  static constexpr const char* kFileName = "quarrytone-video.so";

 private:
  void* handle_ = nullptr;
  VideoEncoder* (*make_)() = nullptr;
};
