// The default audio device, fed from the ring the machine's thread writes.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

#include "hosts/window/real_time/audio_ring.h"
#include "hosts/window/real_time/sound_consumer.h"

class SoundDevice {
 public:
  // The ring's steady fill: with the device's own buffer on top, the sound
  // stays well within 50 ms of the picture.
  static constexpr int kTargetMs = 24;
  // Room for a stall of the machine's thread before frames are left out.
  static constexpr int kRingMs = 250;
  // The device's buffer: the callback runs about every 10 ms (the power of
  // two of frames at or above 10 ms: 512 at 48 kHz).
  static constexpr int kBufferMs = 10;
  static constexpr int kFallbackRate = 48000;

  // Opens the device, paused, into `sound`; returns the reason where it
  // cannot, empty when it opened. Needs SDL's audio subsystem, for the
  // object's lifetime.
  static std::string Open(std::unique_ptr<SoundDevice>& sound);
  // Closes the device first: its callback has stopped before the ring goes.
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  void Start() { SDL_PauseAudioDevice(device_, 0); }
  // A paused device fades out, then plays silence and leaves the ring as it is.
  void Pause(bool paused) { consumer_->SetPaused(paused); }
  void SetVolume(double volume) { consumer_->SetVolume(volume); }

  double Rate() const { return spec_.freq; }
  size_t BufferFrames() const { return spec_.samples; }
  size_t TargetFrames() const { return static_cast<size_t>(spec_.freq) * kTargetMs / 1000; }
  AudioRing& Ring() { return *ring_; }
  const SoundConsumer& Consumer() const { return *consumer_; }

 private:
  SoundDevice() = default;
  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::unique_ptr<AudioRing> ring_;
  std::unique_ptr<SoundConsumer> consumer_;
};
