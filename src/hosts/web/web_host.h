// The machine's hooks in the web page: pictures and sound go to the page (the
// text goes by main.cpp, once across a seek's runs),
// keys come from it, and the machine runs only as far ahead as the page lets
// it (the page paces it by its sound clock, see page/clock.js).
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/card_collector.h"
#include "machine/host_hooks.h"

class Machine;

#include "hosts/common/song_map.h"

// Thrown from a hook when the page asks for a new run; it unwinds the
// machine's run to the loop in main. `SeekTo` is where the new run is to
// be seen from, or negative for a run from the start with its keys forgotten.
struct NewRunRequested {
  Time SeekTo;
};

// What the page's wait answers mean (page_bridge.h), as a NewRunRequested.
NewRunRequested NewRunFrom(double answer);

class WebHost : public HostHooks {
 public:
  // The machine whose card to collect and whose keyboard to fill; the keys
  // the page passes on are noted in `keys` with their times. Sound goes to
  // the page in the collector's pieces (CardCollector::kInterval), so the
  // queue before the speakers can stay short.
  void Attach(Machine* machine, std::vector<KeyPress>* keys);

  void Frame(const VgaFrame& frame) override;
  void Audio(const int16_t* stereo, size_t frames, double frames_per_second) override;
  bool WantsTrace() const override { return false; }
  void Pace(Time now) override;
  Time Idle(Time now, Time next_event) override;

  // Hands the page the sound made up to `now`.
  void Flush(Time now);

 private:
  void WaitUntilAllowed(Time now);
  void TakeKeys();

  Machine* machine_ = nullptr;
  std::vector<KeyPress>* keys_ = nullptr;
  CardCollector collector_;
  Time allowed_ = 0;  // the page lets the machine run to here
  std::vector<int16_t> sound_;
  double sound_rate_ = 0;
  std::vector<uint8_t> rgba_;
};
