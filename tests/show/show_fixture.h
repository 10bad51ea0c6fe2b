// Runs show code on a machine of its own, so a test can look at the frame
// buffer and the DAC afterwards. A scripted song position stands in for the
// player: a handler on vector 8 steps OrderPosition and Row from a table at
// 100 ticks per second and records what the show left at the end of each step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "driver/driver.h"
#include "fixtures/machine_harness.h"
#include "machine/machine.h"
#include "machine/vga/vga.h"
#include "player/player.h"
#include "show/show.h"

struct ScriptStep {
  uint8_t Order;
  uint8_t Row;
  uint16_t Ticks = 8;
  bool Key = false;  // a key is pressed as the step begins
};

// The show's state at the end of one step (or when the show ended in it).
struct StepRecord {
  uint16_t Picture;
  int16_t Phase;
  uint8_t Background;
  uint8_t Foreground;
  uint8_t Counter;
  size_t TraceEnd;  // Hooks.Accesses.size() at that moment
  std::vector<uint8_t> Screen;
};

// Marked pictures: picture p is p background pixels, one foreground pixel,
// end; so the screen tells which picture was drawn last.
uint16_t PictureOnScreen(const std::vector<uint8_t>& screen);
void WriteMarkedPictures();

class ShowFixture {
 public:
  static constexpr uint16_t kKey = 0x3920;

  explicit ShowFixture(const MachineConfig& config = {});
  ~ShowFixture();

  // Runs `body` as the whole program (globals zeroed first).
  RunResult Run(std::function<void()> body);
  // Mode 13h, marked pictures, `prepare`, then ShowScript with the position
  // following `steps`; after the last step the position becomes 63, row 12.
  RunResult RunScript(std::vector<ScriptStep> steps, std::function<void()> prepare = {});

  std::vector<uint8_t> Screen() const;
  // Port writes to `port` between two trace positions.
  std::vector<uint8_t> WritesTo(uint16_t port, size_t from, size_t to) const;

  RecordingHooks Hooks;
  std::vector<StepRecord> Steps;
  std::vector<uint16_t> TickPictures;  // CurrentPicture at every tick
  bool KeyWaitingAfterShow = false;
  std::unique_ptr<Machine> Pc;

 private:
  static void ScriptTick();
  void OnTick();
  void StartStep();
  void Record();

  std::vector<ScriptStep> script_;
  size_t step_ = 0;
  uint16_t ticks_in_step_ = 0;
};

namespace show_fixture {
inline std::function<void()> stashed_body;
inline ShowFixture* running_fixture = nullptr;
inline void RunStashedBody() { stashed_body(); }

constexpr uint16_t kPicControlPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kPitControlPort = 0x43;
constexpr uint16_t kPitChannel0Port = 0x40;
constexpr uint8_t kChannel0Rate = 0x34;
constexpr uint16_t kDivisor100Hz = 11932;
}  // namespace show_fixture

inline uint16_t PictureOnScreen(const std::vector<uint8_t>& screen) {
  for (uint16_t i = 1; i < 64000; ++i)
    if (screen[i] != screen[0]) return i;
  return 0;
}

inline void WriteMarkedPictures() {
  for (int p = 1; p <= kPictureCount; ++p) {
    const uint32_t at = PictureOffsetTable[p];
    const uint8_t bytes[] = {static_cast<uint8_t>(p), 0, 0x81, 0x00};
    for (uint32_t i = 0; i < sizeof bytes; ++i) BlockWrite(PictureBlock, at + i, bytes[i]);
  }
}

inline ShowFixture::ShowFixture(const MachineConfig& config)
    : Pc(std::make_unique<Machine>(config, &Hooks)) {}
inline ShowFixture::~ShowFixture() = default;

inline RunResult ShowFixture::Run(std::function<void()> body) {
  show_fixture::stashed_body = std::move(body);
  const RunResult result = Pc->Run(Program{ZeroSystemGlobals, show_fixture::RunStashedBody});
  show_fixture::stashed_body = nullptr;
  return result;
}

inline RunResult ShowFixture::RunScript(std::vector<ScriptStep> steps,
                                        std::function<void()> prepare) {
  script_ = std::move(steps);
  step_ = 0;
  ticks_in_step_ = 0;
  show_fixture::running_fixture = this;
  const RunResult result = Run([&] {
    SetVideoMode(0x13);
    WriteMarkedPictures();
    if (prepare) prepare();
    StartStep();
    SetInterruptVector(8, ScriptTick);
    PortWrite8(show_fixture::kPitControlPort, show_fixture::kChannel0Rate);
    PortWrite8(show_fixture::kPitChannel0Port, show_fixture::kDivisor100Hz & 0xFF);
    PortWrite8(show_fixture::kPitChannel0Port, show_fixture::kDivisor100Hz >> 8);
    ShowScript();
    Record();  // the step in which the show ended
    KeyWaitingAfterShow = KeyWaiting();
  });
  show_fixture::running_fixture = nullptr;
  return result;
}

inline void ShowFixture::ScriptTick() {
  PortWrite8(show_fixture::kPicControlPort, show_fixture::kEndOfInterrupt);
  show_fixture::running_fixture->OnTick();
}

inline void ShowFixture::OnTick() {
  TickPictures.push_back(CurrentPicture);
  if (step_ >= script_.size() || ++ticks_in_step_ < script_[step_].Ticks) return;
  Record();
  ++step_;
  ticks_in_step_ = 0;
  StartStep();
}

inline void ShowFixture::StartStep() {
  if (step_ >= script_.size()) {
    PlayerPosition.OrderPosition = 63;
    PlayerPosition.Row = 12;
    return;
  }
  PlayerPosition.OrderPosition = script_[step_].Order;
  PlayerPosition.Row = script_[step_].Row;
  if (script_[step_].Key) Pc->PressKey(kKey);
}

inline void ShowFixture::Record() {
  Steps.push_back({CurrentPicture, ColourPhase, BackgroundColour, ForegroundColour, SequenceCounter,
                   Hooks.Accesses.size(), Screen()});
}

inline std::vector<uint8_t> ShowFixture::Screen() const {
  std::vector<uint8_t> screen(65536);
  for (uint32_t i = 0; i < screen.size(); ++i)
    screen[i] = Pc->Display().FrameBufferByte(static_cast<uint16_t>(i));
  return screen;
}

inline std::vector<uint8_t> ShowFixture::WritesTo(uint16_t port, size_t from, size_t to) const {
  std::vector<uint8_t> values;
  for (size_t i = from; i < to && i < Hooks.Accesses.size(); ++i) {
    const PortAccess& access = Hooks.Accesses[i];
    if (access.Kind == PortAccessKind::kOut && access.Port == port)
      values.push_back(static_cast<uint8_t>(access.Value));
  }
  return values;
}
