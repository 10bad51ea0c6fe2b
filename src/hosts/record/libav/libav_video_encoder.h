// The video encoder on libavcodec and libavformat: H.264 pictures at their
// times on the frame clock and AAC sound, muxed into the container the file's
// name calls for. Built into the module that a run with --video loads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/record/video_encoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

class LibavVideoEncoder final : public VideoEncoder {
 public:
  LibavVideoEncoder() = default;
  ~LibavVideoEncoder() override;
  LibavVideoEncoder(const LibavVideoEncoder&) = delete;
  LibavVideoEncoder& operator=(const LibavVideoEncoder&) = delete;

  std::string Open(const std::filesystem::path& written, const std::filesystem::path& named,
                   const Settings& settings) override;
  std::string Picture(const uint32_t* pixels, uint16_t width, uint16_t height,
                      uint64_t number) override;
  std::string Repeat(uint64_t number) override;
  std::string Sound(const int16_t* stereo, size_t frames) override;
  std::string Finish() override;
  void Abandon() override { Close(); }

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
