#include "hosts/window/sound_device.h"

#include <bit>
#include <cstdint>

namespace {

constexpr int kChannels = 2;

// The device's own rate where SDL can tell it, so that its mixer need not
// convert again.
int PreferredRate() {
  SDL_AudioSpec wanted{};
  if (SDL_GetDefaultAudioInfo(nullptr, &wanted, 0) == 0 && wanted.freq > 0) return wanted.freq;
  return SoundDevice::kFallbackRate;
}

}  // namespace

std::string SoundDevice::Open(std::unique_ptr<SoundDevice>& opened) {
  opened.reset();
  std::unique_ptr<SoundDevice> sound(new SoundDevice());
  SDL_AudioSpec wanted{};
  wanted.freq = PreferredRate();
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  // SDL asks for a power of two: some of its drivers (the dummy one) write a
  // whole power of two into a buffer of any other size.
  wanted.samples =
      static_cast<Uint16>(std::bit_ceil(static_cast<unsigned>(wanted.freq * kBufferMs / 1000)));
  wanted.callback = &SoundDevice::Callback;
  wanted.userdata = sound.get();
  sound->device_ =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &sound->spec_,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (sound->device_ == 0) return SDL_GetError();
  const size_t rate = static_cast<size_t>(sound->spec_.freq);
  sound->ring_ = std::make_unique<AudioRing>(rate * kRingMs / 1000);
  sound->consumer_ = std::make_unique<SoundConsumer>(*sound->ring_, sound->TargetFrames());
  opened = std::move(sound);
  return {};
}

SoundDevice::~SoundDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SoundDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* sound = static_cast<SoundDevice*>(self);
  const size_t frames = static_cast<size_t>(bytes) / (kChannels * sizeof(int16_t));
  sound->consumer_->Fill(reinterpret_cast<int16_t*>(stream), frames);
}
