// What the machine hands to a host: console text, frames, sound, the port
// trace, and the points at which a real-time host may sleep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/time.h"

// One displayed frame, handed over at the start of every vertical retrace.
// The pixel data stays valid only for the duration of the call.
struct VgaFrame {
  uint64_t Number;  // on the 70 Hz frame clock, counted from power-on
  Time At;          // machine time of the retrace start
  bool Changed;     // differs from the frame handed over before
  uint16_t Width;   // 320 (mode 13h) or 720 (text mode)
  uint16_t Height;  // 200 or 400
  // Width * Height pixels, 0x00RRGGBB, top row first; null for a frame that
  // came indexed when no host asked for the pixels of such frames.
  const uint32_t* Pixels;
  // In mode 13h the same picture as palette indices with the 256 colours they
  // stand for, so a host can keep it indexed without sorting colours; null in
  // text mode.
  const uint8_t* Indices;   // Width * Height
  const uint32_t* Colours;  // 256 entries, 0x00RRGGBB
};

enum class PortAccessKind { kIn, kOut, kOut16 };

struct PortAccess {
  Time At;
  PortAccessKind Kind;
  uint16_t Port;
  uint16_t Value;
};

class HostHooks {
 public:
  virtual ~HostHooks() = default;
  // The console's text as UTF-8, as it is written.
  virtual void Console(std::string_view /*utf8*/) {}
  virtual void Frame(const VgaFrame& /*frame*/) {}
  // Stereo 16-bit frames, interleaved left then right, at the card's rate.
  virtual void Audio(const int16_t* /*stereo*/, size_t /*frames*/, double /*frames_per_second*/) {}
  virtual void Trace(const PortAccess& /*access*/) {}
  // Whether the host looks at frames or at the port trace at all. Asked once,
  // when the machine is built; a host that doesn't saves the machine the work
  // of drawing every changed frame or reporting every port access.
  virtual bool WantsFrames() const { return true; }
  virtual bool WantsTrace() const { return true; }
  // Whether the host reads Pixels also of frames that come indexed (mode
  // 13h). One that keeps to Indices and Colours there saves the machine
  // drawing them. Asked once, like the two above.
  virtual bool WantsPixelsOfIndexedFrames() const { return true; }
  // Called at least once per PaceInterval() of machine time while the
  // machine runs flat out. A real-time host sleeps here while the machine is
  // ahead of the wall clock.
  virtual void Pace(Time /*now*/) {}
  // The most machine time the host lets pass between two Pace calls; kNever
  // for one that does nothing there, which is then not called. Asked once,
  // when the machine is built (by a fan-out, when the hook is added). A
  // recording needs no millisecond steps: each costs the machine an event.
  virtual Time PaceInterval() const { return kMillisecond; }
  // Called where the system only polls (keyboard test, retrace status, a
  // delay) and nothing can change before `next_event`. Returns the time to move
  // the clock to, from now up to next_event; a real-time host sleeps until
  // then and returns earlier when something arrives (a key).
  virtual Time Idle(Time /*now*/, Time next_event) { return next_event; }
};
