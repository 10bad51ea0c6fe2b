// The emulated PC's insides: the clock, the CPU's interrupt state, the
// interrupt controller, the timer, the bus and its devices, the keyboard, the
// console, the BIOS and DOS. Platform operations and the BIOS handlers reach
// the running machine through CurrentMachineCore().
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "machine/bios.h"
#include "machine/bus.h"
#include "machine/clock.h"
#include "machine/console.h"
#include "machine/costs.h"
#include "machine/cpu.h"
#include "machine/disk_files.h"
#include "machine/heap.h"
#include "machine/host_hooks.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/pic.h"
#include "machine/pit.h"
#include "platform/platform.h"

class MachineCore {
 public:
  static constexpr uint16_t kInputStatusPort = 0x3DA;

  MachineCore(const MachineConfig& config, HostHooks* hooks);
  ~MachineCore();
  MachineCore(const MachineCore&) = delete;
  MachineCore& operator=(const MachineCore&) = delete;

  RunResult Run(const Program& program);

  Time Now() const { return clock_.Now(); }
  // An operation's cost: the clock moves on, and every interrupt that falls
  // due on the way and may be taken runs at its due time. Inline, because
  // every platform operation ends here and most cross no event.
  void Advance(Time cost) {
    DeliverPending();
    const Time target = Now() + cost;
    if (NextEventTime() > target) {
      clock_.MoveTo(target);
      return;
    }
    AdvanceThroughEvents(cost);
  }
  // Waits `length` of machine time, event by event.
  void Delay(Time length);
  // Takes a pending timer interrupt if the flag, the handler state and the
  // controller allow it.
  void DeliverPending() {
    // The request first: between ticks it is clear, and one test settles it.
    if (pic_.Irq0Ready() && cpu_.InterruptFlag() && !cpu_.InHandler()) DeliverEveryPending();
  }
  [[noreturn]] void Exit(uint8_t code);

  // The operations that do more than touch one device.
  // Inline, as every port read of the system passes here; a poll of the
  // retrace bit may skip to the next event (IdleOnce).
  uint8_t ReadPort(uint16_t port) {
    const uint8_t value = bus_.In(port, Now());
    if (port == kInputStatusPort) [[unlikely]]
      IdleUnlessInRetrace();
    Advance(costs::kPortAccess);
    return value;
  }
  // After a poll that found its bit clear: moves the clock over as many of the
  // next `most` polls as are sure to find the same and to cross no event, and
  // returns their number (0 while tracing, which sees every access).
  uint32_t SkipForeseenPolls(const PortPoll& poll, uint32_t most);
  // Takes as many of the next `most` bytes of a PortWriteIndexedBytes at
  // once as end before the next event, with no interrupt waiting, and
  // returns their number (0 while tracing, or for ports not the card's).
  uint32_t WriteIndexedBytesAtOnce(const IndexedMemoryPorts& ports, uint32_t address,
                                   MemoryBlock block, uint32_t offset, uint32_t most, uint8_t add);
  void RaiseSoftwareInterrupt(uint8_t vector);
  bool PollKey();
  void SetVideoMode(uint8_t mode);
  void ScheduleKey(Time at, uint16_t key);

  Cpu& Processor() { return cpu_; }
  Pic& InterruptController() { return pic_; }
  Pit& Timer() { return pit_; }
  Bus& IoBus() { return bus_; }
  Vga& Display() { return *vga_; }
  Gf1* Card() { return card_.get(); }
  Keyboard& Keys() { return keyboard_; }
  Console& Text() { return *console_; }
  Bios& BiosState() { return bios_; }
  Heap& Memory() { return heap_; }
  DiskFiles& Files() { return files_; }
  const MachineConfig& Config() const { return config_; }

  // Counts a console write; true for the one the configuration makes fail.
  bool ConsoleWriteFails() { return ++console_writes_ == config_.ConsoleFailsAtWrite; }

  // After a write to the timer's ports: its next pulse may have moved.
  void RescheduleEvents() {
    next_event_ = std::min(
        {pit_.NextDue(), next_retrace_, keyboard_.NextArrival(), config_.StopAt, next_pace_});
  }

  uint64_t InterruptsDelivered() const { return delivered_; }
  uint64_t IdleSkips() const { return idle_skips_; }

 private:
  void ResetForRun();
  void FinishRun();
  // The earliest of the next timer pulse, retrace, key arrival, stop and pace
  // call, which every operation compares with: kept, and worked out again by
  // whatever may bring one of them forward.
  Time NextEventTime() const { return next_event_; }
  void AdvanceThroughEvents(Time cost);
  void DeliverEveryPending();
  void HandleEventsAt(Time t);
  void AdvanceTo(Time t);
  void RunHardwareHandler(uint8_t vector);
  void CatchUpDevices(Time t);
  Time NextRetraceAfter(Time t) const;
  Time NextPaceAfter(Time t) const;
  bool TimerCouldInterrupt() const;
  Time IdleHorizon() const;
  void IdleOnce();
  void IdleUnlessInRetrace();
  Time AskIdle(Time next);
  // Whether the platform operations may take several port accesses in one
  // step: nobody sees them one by one, and no interrupt waits to come between.
  bool MayTakeAccessesAtOnce() const;
  // The number of j >= 0, at most `most`, with now + j * step + offset < limit.
  static uint64_t StepsBefore(Time now, Time limit, Time offset, Time step, uint64_t most);

  MachineConfig config_;
  // Without a host nothing is drawn or traced for anybody.
  struct NoHost : HostHooks {
    bool WantsFrames() const override { return false; }
    bool WantsTrace() const override { return false; }
  };
  NoHost default_hooks_;
  HostHooks& hooks_;
  Time pace_interval_;  // the hooks' PaceInterval(), asked once
  Clock clock_;
  Cpu cpu_;
  Pic pic_;
  Pit pit_;
  std::unique_ptr<Vga> vga_;
  std::unique_ptr<Gf1> card_;
  Bus bus_;  // a member, not behind a pointer: every port access passes it
  Keyboard keyboard_;
  std::unique_ptr<Console> console_;
  Bios bios_;
  Heap heap_;
  DiskFiles files_;
  Time next_retrace_ = kNever;
  Time next_pace_ = 0;
  Time next_event_ = 0;  // NextEventTime()
  uint64_t delivered_ = 0;
  uint64_t idle_skips_ = 0;
  uint32_t console_writes_ = 0;
};

// The machine whose Run is in progress on this thread.
MachineCore& CurrentMachineCore();

// Binds the platform operations to a machine for the lifetime of a run.
class RunningMachine {
 public:
  explicit RunningMachine(MachineCore* core);
  ~RunningMachine();
  RunningMachine(const RunningMachine&) = delete;
  RunningMachine& operator=(const RunningMachine&) = delete;

 private:
  MachineCore* previous_;
};
