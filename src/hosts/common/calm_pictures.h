// Calm mode: the pictures a host shows, held back where they would flash the
// screen more often than three times a second. A flash here is a large
// change of luminance between two pictures: at least a quarter of the
// screen changes its relative luminance by a tenth of the range or more.
// A picture that would flash too soon after the last is held back, and the
// newest picture is shown once enough time has passed; pictures that change
// less pass at once. The machine and its run are not touched: only what
// the host passes on.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host_hooks.h"

// A picture as relative luminance (0 to 1), one a pixel.
struct LuminanceMap {
  uint16_t Width = 0, Height = 0;
  std::vector<float> Values;
};

LuminanceMap LuminanceOf(const VgaFrame& frame);
// Whether going from `before` to `after` is a flash (a new size is).
bool LargeLuminanceChange(const LuminanceMap& before, const LuminanceMap& after);

class CalmPictures : public HostHooks {
 public:
  // Large changes at least this far apart: three fit into any second.
  static constexpr Time kLeastGap = kSecond / 3 + kMillisecond;

  // `inner` must outlive this.
  explicit CalmPictures(HostHooks& inner, bool calm = false) : inner_(inner), calm_(calm) {}

  void SetCalm(bool calm) { calm_ = calm; }
  bool Calm() const { return calm_; }

  void Frame(const VgaFrame& frame) override;
  // Sound and port accesses pass as they come.
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override {
    inner_.Audio(stereo, frames, frames_per_second);
  }
  void Trace(const PortAccess& access) override { inner_.Trace(access); }
  bool WantsFrames() const override { return inner_.WantsFrames(); }
  bool WantsTrace() const override { return inner_.WantsTrace(); }
  bool WantsPixelsOfIndexedFrames() const override { return inner_.WantsPixelsOfIndexedFrames(); }

 private:
  void Show(const VgaFrame& frame, bool changed);

  HostHooks& inner_;
  bool calm_;
  bool shown_any_ = false;
  bool holding_ = false;  // a newer picture than the one shown waits
  LuminanceMap shown_;
  LuminanceMap latest_;
  Time last_flash_ = -kLeastGap;  // the first flash passes
};
