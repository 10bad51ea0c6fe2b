/*
 * Turns pixels and 16-bit stereo samples into H.264 and AAC packets and muxes them into one file.
 * Open picks the container, sets up the encoders and writes the header, which must come before any
 * packet. Picture converts into one reused frame, which Repeat sends again under a new number,
 * while Sound gathers samples until they fill an encoder frame. Both paths end in Encode, where
 * the muxer is locked for each packet. Finish drains the encoders and writes the trailer; Abandon
 * only closes and frees.
 */
#include "hosts/record/libav/libav_video_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string Reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Pictures of flat colour and hard edges: the fast preset, told it is
// animation (fewer bits on noise it would otherwise keep, sharper edges).
// Pictures of flat colour with hard edges, most of them held for many frames:
// the encoder's fast preset told it is animation, on a few threads (more
// only wait on each other). No B-frames: at a variable frame rate their
// reordering would set decoding times seconds apart from the pictures' own.
void SetPictureOptions(AVCodecContext* codec) {
  codec->max_b_frames = 0;
  codec->thread_count = 4;
  av_opt_set(codec->priv_data, "preset", "superfast", 0);
  av_opt_set(codec->priv_data, "tune", "animation", 0);
}

}  // namespace

LibavVideoEncoder::~LibavVideoEncoder() { Close(); }

// `named` serves only to choose the container by its extension; the bytes go to `written`. After a
// failure, what was already set up stays in the members until Close frees it.
std::string LibavVideoEncoder::Open(const std::filesystem::path& written,
                                    const std::filesystem::path& named, const Settings& settings) {
  av_log_set_level(AV_LOG_ERROR);  // the libraries' own reports of failures only
  const std::string name = named.filename().string();
  const AVOutputFormat* container = av_guess_format(nullptr, name.c_str(), nullptr);
  // A name without an extension gets the usual container.
  if (container == nullptr && !named.has_extension())
    container = av_guess_format("mp4", nullptr, nullptr);
  if (container == nullptr) return "no video format has the extension of " + name;
  if (avformat_alloc_output_context2(&format_, container, nullptr, nullptr) < 0 || !format_)
    return "cannot set up the video format";
  if (std::string error = AddVideo(settings); !error.empty()) return error;
  if (settings.WithSound) {
    if (std::string error = AddAudio(); !error.empty()) return error;
  }
  // "file:" so that no part of the name is taken for a network protocol.
  const std::string url = "file:" + written.string();
  if (int error = avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE); error < 0)
    return "cannot open the file: " + Reason(error);
  if (int error = avformat_write_header(format_, nullptr); error < 0)
    return "cannot start the file: " + Reason(error);
  header_written_ = true;
  return {};
}

std::string LibavVideoEncoder::AddVideo(const Settings& settings) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  // Any other H.264 encoder will do. One that lacks the "preset" or "tune" option keeps its
  // defaults, since the results of av_opt_set are not looked at.
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (codec == nullptr) return "this libavcodec has no H.264 encoder";
  video_ = avcodec_alloc_context3(codec);
  video_->width = settings.Width;
  video_->height = settings.Height;
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  // One unit of time is one frame, so a frame number serves directly as a presentation time:
  // number 120 means 120 * kFrameTicks / kTicksPerSecond seconds.
  video_->time_base = AVRational{kFrameTicks, kTicksPerSecond};
  video_->framerate = AVRational{kTicksPerSecond, kFrameTicks};
  video_->sample_aspect_ratio = AVRational{settings.AspectNumerator, settings.AspectDenominator};
  // Containers such as MP4 keep the codec's parameter sets in the file's header instead of in the
  // packets. The encoder must know this before avcodec_open2.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  SetPictureOptions(video_);
  if (int error = avcodec_open2(video_, codec, nullptr); error < 0)
    return "cannot start the H.264 encoder: " + Reason(error);
  video_stream_ = avformat_new_stream(format_, nullptr);
  if (video_stream_ == nullptr) return "cannot add the picture stream";
  // Copied only after avcodec_open2, which fills in the extradata that the container's header
  // needs.
  avcodec_parameters_from_context(video_stream_->codecpar, video_);
  // Only a wish: avformat_write_header may choose another time base for the stream, which is why
  // Encode rescales every packet.
  video_stream_->time_base = video_->time_base;
  video_stream_->sample_aspect_ratio = video_->sample_aspect_ratio;
  picture_ = av_frame_alloc();
  video_packet_ = av_packet_alloc();
  if (picture_ == nullptr || video_packet_ == nullptr) return "out of memory";
  picture_->format = video_->pix_fmt;
  picture_->width = video_->width;
  picture_->height = video_->height;
  // Allocates by the format and size set just above, so those must come first.
  if (av_frame_get_buffer(picture_, 0) < 0) return "out of memory";
  return {};
}

std::string LibavVideoEncoder::AddAudio() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return "this libavcodec has no AAC encoder";
  audio_ = avcodec_alloc_context3(codec);
  // Planar floats: each channel has a plane of its own, data[0] for left and data[1] for right in
  // EncodeSoundFrame.
  audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = kAudioRate;
  audio_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  audio_->bit_rate = 128000;
  // The fast coder: the default one alone takes longer than the whole run.
  av_opt_set(audio_->priv_data, "aac_coder", "fast", 0);
  audio_->time_base = AVRational{1, kAudioRate};
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int error = avcodec_open2(audio_, codec, nullptr); error < 0)
    return "cannot start the AAC encoder: " + Reason(error);
  audio_stream_ = avformat_new_stream(format_, nullptr);
  if (audio_stream_ == nullptr) return "cannot add the sound stream";
  avcodec_parameters_from_context(audio_stream_->codecpar, audio_);
  audio_stream_->time_base = audio_->time_base;
  sound_ = av_frame_alloc();
  audio_packet_ = av_packet_alloc();
  if (sound_ == nullptr || audio_packet_ == nullptr) return "out of memory";
  sound_->format = audio_->sample_fmt;
  // The encoder sets frame_size when it is opened. The buffer is made for that many samples, the
  // most EncodeSoundFrame ever puts in.
  sound_->nb_samples = audio_->frame_size;
  sound_->sample_rate = kAudioRate;
  av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
  if (av_frame_get_buffer(sound_, 0) < 0) return "out of memory";
  return {};
}

std::string LibavVideoEncoder::Picture(const uint32_t* pixels, uint16_t width, uint16_t height,
                                       uint64_t number) {
  if (int error = av_frame_make_writable(picture_); error < 0) return Reason(error);
  // The context is reused while the sizes stay the same and replaced when the source's size
  // changes, so a change of screen mode needs no handling here. The output size stays as Open set
  // it; SWS_POINT takes the nearest pixel and does not blend.
  converter_ = sws_getCachedContext(converter_, width, height, AV_PIX_FMT_0RGB32, video_->width,
                                    video_->height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                                    nullptr);
  if (converter_ == nullptr) return "cannot set up the colour conversion";
  const uint8_t* source[] = {reinterpret_cast<const uint8_t*>(pixels)};
  // Bytes from one row to the next: a picture 320 pixels wide has rows of 1280 bytes.
  const int stride[] = {width * 4};
  sws_scale(converter_, source, stride, 0, height, picture_->data, picture_->linesize);
  return Repeat(number);
}

std::string LibavVideoEncoder::Repeat(uint64_t number) {
  // The encoder may still hold the frame: a copy of it is filled then.
  if (int error = av_frame_make_writable(picture_); error < 0) return Reason(error);
  // Only the time changes; the picture is the one last converted, so a Picture call must have come
  // before. Numbers must rise from call to call but may skip, since a picture lasts until the
  // next.
  picture_->pts = static_cast<int64_t>(number);
  return Encode(video_, video_stream_, picture_, video_packet_);
}

std::string LibavVideoEncoder::Sound(const int16_t* stereo, size_t frames) {
  pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  // Counted in single values, two for each stereo sample. With a frame_size of 1024 this is 2048:
  // 1500 stereo samples bring 3000 values, one frame is encoded and 952 values wait for the next
  // call.
  const size_t whole = size_t{2} * static_cast<size_t>(audio_->frame_size);
  while (pending_.size() >= whole) {
    if (std::string error = EncodeSoundFrame(audio_->frame_size); !error.empty()) return error;
  }
  return {};
}

std::string LibavVideoEncoder::EncodeSoundFrame(int samples) {
  if (int error = av_frame_make_writable(sound_); error < 0) return Reason(error);
  auto* left = reinterpret_cast<float*>(sound_->data[0]);
  auto* right = reinterpret_cast<float*>(sound_->data[1]);
  for (int i = 0; i < samples; ++i) {
    // Maps the 16-bit range onto -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    left[i] = pending_[2 * i] / 32768.0f;
    right[i] = pending_[2 * i + 1] / 32768.0f;
  }
  pending_.erase(pending_.begin(), pending_.begin() + 2 * samples);
  sound_->nb_samples = samples;
  // The time base is one sample, so the count of samples sent before this frame is its time.
  sound_->pts = samples_sent_;
  samples_sent_ += samples;
  return Encode(audio_, audio_stream_, sound_, audio_packet_);
}

std::string LibavVideoEncoder::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame,
                                      AVPacket* packet) {
  if (int error = avcodec_send_frame(codec, frame); error < 0) return Reason(error);
  // One frame sent may yield no packet or several. EAGAIN means the encoder wants more input;
  // AVERROR_EOF comes once a null frame has drained it.
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
    if (got < 0) return Reason(got);
    // A picture lasts until the next one; the muxer needs the last one's own.
    if (packet->duration == 0 && codec == video_) packet->duration = 1;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Held only for the write, so sound and pictures can be encoded at the same time. The write
    // takes over the packet's data and leaves the packet blank for the next round.
    std::lock_guard lock(muxer_);
    if (int error = av_interleaved_write_frame(format_, packet); error < 0) return Reason(error);
  }
}

// Needs an Open that succeeded. The first failure is the one returned and skips the encoding steps
// after it, but the file is closed and everything freed all the same.
std::string LibavVideoEncoder::Finish() {
  std::string error;
  if (audio_ != nullptr && !pending_.empty()) {
    const int rest = static_cast<int>(pending_.size() / 2);
    // An encoder that takes only whole frames gets the rest padded with silence.
    const bool small_last = audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    // With a frame_size of 1024 and 300 stereo samples left, the 600 values grow to 2048, the
    // added ones zero.
    if (!small_last) pending_.resize(size_t{2} * static_cast<size_t>(audio_->frame_size), 0);
    error = EncodeSoundFrame(small_last ? rest : audio_->frame_size);
  }
  // A null frame makes the encoder give up what it still holds. Both must be drained before the
  // trailer, after which no packet can be written.
  if (error.empty() && audio_ != nullptr)
    error = Encode(audio_, audio_stream_, nullptr, audio_packet_);
  if (error.empty()) error = Encode(video_, video_stream_, nullptr, video_packet_);
  if (error.empty()) {
    if (int failed = av_write_trailer(format_); failed < 0) error = Reason(failed);
  }
  header_written_ = false;
  if (format_ != nullptr && format_->pb != nullptr) {
    // Closed here rather than left to Close, so that a failure to write the last buffered bytes is
    // reported. avio_closep clears the pointer, so Close does not close it again.
    if (int failed = avio_closep(&format_->pb); failed < 0 && error.empty()) error = Reason(failed);
  }
  Close();
  return error;
}

// Also runs when little or nothing was set up, and again from the destructor: the free functions
// accept null. Two of them cannot clear the caller's pointer, so format_ and converter_ are set to
// null by hand. The streams belong to format_ and go with it, but the open file does not and is
// closed first.
void LibavVideoEncoder::Close() {
  if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
  avformat_free_context(format_);
  format_ = nullptr;
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&video_packet_);
  av_packet_free(&audio_packet_);
  sws_freeContext(converter_);
  converter_ = nullptr;
}

// C linkage keeps the name unmangled, so it can be looked up in the loaded module. The caller owns
// the encoder.
extern "C" VideoEncoder* QuarrytoneNewVideoEncoder() { return new LibavVideoEncoder(); }
