// The video file itself: H.264 pictures at their times on the frame clock and
// AAC sound, muxed by libavformat into the container the file's name calls for.
// Only pictures that change are encoded, each shown until the next one, so the
// encoder's work follows the show's changes, not its length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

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

  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens `written` as the file, in the format the name `named` asks for
  // (MP4 where it has no extension). Returns empty or a one-line message.
  std::string Open(const std::filesystem::path& written, const std::filesystem::path& named,
                   const Settings& settings);
  // A picture of `width` x `height` pixels, 0x00RRGGBB, scaled to the
  // video's size without smoothing and shown from frame `number` on. Numbers
  // only rise. Safe to call beside Sound on another thread.
  std::string Picture(const uint32_t* pixels, uint16_t width, uint16_t height, uint64_t number);
  // The same picture as the last one once more at frame `number`: what ends
  // the video there.
  std::string Repeat(uint64_t number);
  // Stereo frames at kAudioRate, interleaved.
  std::string Sound(const int16_t* stereo, size_t frames);
  // Drains both encoders and completes the file. Returns the first failure.
  std::string Finish();
  // Stops without completing the file (which the caller removes).
  void Abandon() { Close(); }

 private:
  std::string AddVideo(const Settings& settings);
  std::string AddAudio();
  std::string EncodeSoundFrame(int samples);
  // Sends `frame` (null: the end) and writes every packet that comes of it.
  std::string Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet);
  void Close();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* video_packet_ = nullptr;
  AVPacket* audio_packet_ = nullptr;
  SwsContext* converter_ = nullptr;
  std::vector<int16_t> pending_;  // sound short of a whole encoder frame
  int64_t samples_sent_ = 0;
  bool header_written_ = false;
  std::mutex muxer_;  // the two encoders' packets meet in the one file
};
