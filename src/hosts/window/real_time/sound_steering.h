// How the sound is kept in step with an audio device whose clock runs a
// little fast or slow against the wall clock, from how far the ring's fill
// strays from its target. Small strays (any real device's clock) are taken up
// by resampling the sound a little faster or slower, too little for anyone to
// hear; larger ones (a device far off, such as one that sleeps by whole
// milliseconds) by pacing the machine itself a little slower or faster than
// the wall clock, which leaves the sound untouched.
#pragma once

struct Steering {
  double Resample = 0;  // the relative change of the output rate: >0 makes fewer frames
  double Pace = 0;      // the machine's clock against the wall clock's: >0 runs faster
  bool operator==(const Steering&) const = default;
};

struct SteeringLimits {
  double ResampleBandMs = 1.0;  // strays within this leave the rate alone
  double ResampleSpanMs = 3.0;  // past the band, the change grows to its largest over this
  double ResampleMax = 0.001;   // 0.1 %: far below a change of pitch anyone hears
  double PaceBandMs = 4.0;
  double PaceSpanMs = 4.0;
  double PaceMax = 0.02;
};

// `stray_ms` is the smoothed fill minus the target: positive when the device
// takes less than the machine makes.
Steering Steer(double stray_ms, const SteeringLimits& limits = {});
