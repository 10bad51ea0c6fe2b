/*
 * Feeds the page pictures and sound and holds the machine to the time the page allows. Audio
 * gathers samples in sound_ until Flush sends them. Pace and Idle collect due sound, then wait
 * once the machine reaches allowed_. The wait either moves that limit and takes the pressed keys,
 * or throws to end the run.
 */
#include "hosts/web/web_host.h"

#include <algorithm>

#include "hosts/web/page_bridge.h"
#include "machine/machine.h"

namespace {

double Ms(Time t) { return static_cast<double>(t) / kMillisecond; }
Time FromMs(double ms) { return static_cast<Time>(ms * kMillisecond); }

// 0x00RRGGBB to the canvas's R, G, B, A byte order.
void ToRgba(const uint32_t* pixels, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i, out += 4) {
    out[0] = static_cast<uint8_t>(pixels[i] >> 16);
    out[1] = static_cast<uint8_t>(pixels[i] >> 8);
    out[2] = static_cast<uint8_t>(pixels[i]);
    out[3] = 0xFF;
  }
}

}  // namespace

NewRunRequested NewRunFrom(double answer) {
  // Splits -1 from the seeks, which start at -2: an answer of -2 seeks to 0 ms, and -1502 to 1500
  // ms.
  if (answer > -1.5) return {-1};
  return {static_cast<Time>((-answer - 2) * kMillisecond)};
}

void WebHost::Attach(Machine* machine, std::vector<KeyPress>* keys) {
  machine_ = machine;
  keys_ = keys;
  collector_.Attach(machine);
}

void WebHost::Frame(const VgaFrame& frame) {
  if (!frame.Changed) return;
  const size_t count = size_t{frame.Width} * frame.Height;
  rgba_.resize(count * 4);
  ToRgba(frame.Pixels, count, rgba_.data());
  page::Picture(rgba_.data(), frame.Width, frame.Height, Ms(frame.At));
}

void WebHost::Audio(const int16_t* stereo, size_t frames, double frames_per_second) {
  // A piece carries a single rate, so samples held at the old rate must leave first.
  if (frames_per_second != sound_rate_ && !sound_.empty()) Flush(machine_->Now());
  sound_rate_ = frames_per_second;
  sound_.insert(sound_.end(), stereo, stereo + 2 * frames);
}

void WebHost::Flush(Time now) {
  if (sound_.empty()) return;
  page::Sound(sound_.data(), sound_.size() / 2, sound_rate_, Ms(now));
  sound_.clear();
}

void WebHost::Pace(Time now) {
  if (collector_.CollectIfDue(now)) Flush(now);
  if (now >= allowed_) WaitUntilAllowed(now);
}

// The machine may skip to the next event, but no further than the page allows,
// and wakes when the collector wants to hand over sound.
Time WebHost::Idle(Time now, Time next_event) {
  const Time wake = collector_.CollectAndWake(now, next_event);
  Flush(now);
  if (now >= allowed_) WaitUntilAllowed(now);
  return std::min(wake, allowed_);
}

void WebHost::WaitUntilAllowed(Time now) {
  // Sound goes out before the wait, so the page is not left waiting without samples already made.
  Flush(now);
  const double allowed = page::WaitToRun(Ms(now));
  if (allowed < 0) throw NewRunFrom(allowed);
  // At least one step past now, so the machine moves on even if the page's answer is no later than
  // the present.
  allowed_ = std::max(FromMs(allowed), now + 1);
  TakeKeys();
}

void WebHost::TakeKeys() {
  for (int key = page::NextKey(); key >= 0; key = page::NextKey()) {
    if (keys_ != nullptr) keys_->push_back({machine_->Now(), static_cast<uint16_t>(key)});
    machine_->PressKey(static_cast<uint16_t>(key));
  }
}
