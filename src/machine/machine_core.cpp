#include "machine/machine_core.h"

#include <algorithm>

#include "machine/costs.h"
#include "machine/gf1/gf1.h"
#include "machine/vga/vga.h"

namespace {

// How ProcessExit and StopAt leave the program: unwound to Run, which is
// safe because the system keeps no resources in destructors.
struct ProgramExit {
  uint8_t Code;
};
struct RunStopped {};

}  // namespace

MachineCore::MachineCore(const MachineConfig& config, HostHooks* hooks)
    : config_(config),
      hooks_(hooks != nullptr ? *hooks : default_hooks_),
      // Never less than a microsecond: a smaller step would be an event at
      // every operation.
      pace_interval_(std::max(hooks_.PaceInterval(), kMicrosecond)),
      pit_(0),
      vga_(std::make_unique<Vga>(&hooks_)),
      card_(config.CardPresent
                ? std::make_unique<Gf1>(config.CardBase, config.CardMemoryKib, &hooks_)
                : nullptr),
      bus_(pic_, pit_, *vga_, card_.get(), hooks_),
      console_(std::make_unique<Console>(*vga_, hooks_)),
      heap_(config.HeapBytes),
      files_(config.Directory, config.StandIns) {
  cpu_.Reset(&Bios::TimerHandler, &Bios::NoOpHandler);
  next_retrace_ = NextRetraceAfter(0);
  RescheduleEvents();
}

MachineCore::~MachineCore() = default;

RunResult MachineCore::Run(const Program& program) {
  RunningMachine binding(this);
  RunResult result{0, false, 0};
  try {
    if (program.ZeroGlobals != nullptr) program.ZeroGlobals();
    ResetForRun();
    if (program.Main != nullptr) program.Main();
  } catch (const ProgramExit& exit) {
    result.ExitCode = exit.Code;
  } catch (const RunStopped&) {
    result.ExitCode = kStoppedExitCode;
    result.Stopped = true;
  }
  FinishRun();
  result.EndedAt = Now();
  return result;
}

// Every run starts as after boot: the BIOS's vectors, the timer at its boot
// rate counting from now, nothing in service, the whole heap free.
void MachineCore::ResetForRun() {
  cpu_.Reset(&Bios::TimerHandler, &Bios::NoOpHandler);
  pic_.Reset();
  pit_.Reset(Now());
  heap_.Reset();
  files_.CloseAll();
  next_retrace_ = NextRetraceAfter(Now());
  next_pace_ = NextPaceAfter(Now());
  console_writes_ = 0;
  RescheduleEvents();
}

void MachineCore::FinishRun() {
  files_.CloseAll();
  vga_->CatchUp(Now());
  if (card_) card_->CatchUp(Now());
}

void MachineCore::Exit(uint8_t code) { throw ProgramExit{code}; }

void MachineCore::HandleEventsAt(Time t) {
  if (t >= config_.StopAt) throw RunStopped{};
  if (pit_.NextDue() <= t) {
    pit_.ConsumeTick();
    pic_.RequestIrq0();
  }
  if (next_retrace_ <= t) CatchUpDevices(t);
  if (keyboard_.NextArrival() <= t) keyboard_.Arrive(t);
  if (next_pace_ <= t) {
    next_pace_ = NextPaceAfter(t);
    hooks_.Pace(t);
  }
  RescheduleEvents();
  DeliverPending();
}

// Advance, when an event falls due on the way.
void MachineCore::AdvanceThroughEvents(Time cost) {
  Time remaining = cost;
  for (;;) {
    const Time due = NextEventTime();
    if (due - Now() > remaining) break;
    remaining -= std::max<Time>(due - Now(), 0);
    clock_.MoveTo(due);
    HandleEventsAt(Now());  // a handler run here moves the clock on by its own costs
  }
  clock_.MoveTo(Now() + remaining);
}

void MachineCore::AdvanceTo(Time t) {
  DeliverPending();
  for (Time due = NextEventTime(); due <= t; due = NextEventTime()) {
    clock_.MoveTo(due);
    HandleEventsAt(Now());
  }
  clock_.MoveTo(t);
}

void MachineCore::DeliverEveryPending() {
  while (cpu_.InterruptFlag() && !cpu_.InHandler() && pic_.Irq0Ready()) {
    pic_.AcknowledgeIrq0();
    RunHardwareHandler(Bios::kTimerVector);
  }
}

// Handlers never nest: while one runs, ticks only set the request bit.
void MachineCore::RunHardwareHandler(uint8_t vector) {
  const bool flag = cpu_.InterruptFlag();
  cpu_.SetInterruptFlag(false);
  cpu_.SetInHandler(true);
  ++delivered_;
  if (InterruptHandler handler = cpu_.Vector(vector)) handler();
  Advance(costs::kInterruptCall);  // the return, still inside the handler
  cpu_.SetInHandler(false);
  cpu_.SetInterruptFlag(flag);
}

bool MachineCore::MayTakeAccessesAtOnce() const {
  // An interrupt waiting would be taken at the first access's end.
  return !bus_.Traces() && card_ != nullptr &&
         !(pic_.Irq0Ready() && cpu_.InterruptFlag() && !cpu_.InHandler());
}

uint64_t MachineCore::StepsBefore(Time now, Time limit, Time offset, Time step, uint64_t most) {
  if (limit == kNever) return most;
  const Time room = limit - now - offset;
  return room > 0 ? std::min(most, static_cast<uint64_t>((room + step - 1) / step)) : 0;
}

// Poll j starts at Now() + j * per_poll. It sees the same while its answer
// is taken before answer_changes, and crosses no event while it ends before
// the next one (an event at its very end is handled inside it).
uint32_t MachineCore::SkipForeseenPolls(const PortPoll& poll, uint32_t most) {
  if (most == 0 || !MayTakeAccessesAtOnce()) return 0;
  const Time answer_changes = card_->PollAnswerChangesAt(poll, Now());
  const Time per_poll = (poll.SelectWrites + 2) * costs::kPortAccess;
  const Time to_answer = poll.SelectWrites * costs::kPortAccess;  // the index write takes it
  const uint64_t polls = std::min(StepsBefore(Now(), answer_changes, to_answer, per_poll, most),
                                  StepsBefore(Now(), NextEventTime(), per_poll, per_poll, most));
  clock_.MoveTo(Now() + static_cast<Time>(polls) * per_poll);
  return static_cast<uint32_t>(polls);
}

uint32_t MachineCore::WriteIndexedBytesAtOnce(const IndexedMemoryPorts& ports, uint32_t address,
                                              MemoryBlock block, uint32_t offset, uint32_t most,
                                              uint8_t add) {
  constexpr int kAccessesPerByte = 5;
  if (most == 0 || !MayTakeAccessesAtOnce()) return 0;
  const Time per_byte = kAccessesPerByte * costs::kPortAccess;
  const auto bytes =
      static_cast<uint32_t>(StepsBefore(Now(), NextEventTime(), per_byte, per_byte, most));
  if (bytes == 0 || !card_->WriteIndexedBytes(ports, address, block, offset, bytes, add, Now(),
                                              costs::kPortAccess))
    return 0;
  clock_.MoveTo(Now() + static_cast<Time>(bytes) * per_byte);
  return bytes;
}

void MachineCore::RaiseSoftwareInterrupt(uint8_t vector) {
  const bool flag = cpu_.InterruptFlag();
  cpu_.SetInterruptFlag(false);
  if (InterruptHandler handler = cpu_.Vector(vector)) handler();
  cpu_.SetInterruptFlag(flag);  // the interrupt return restores the flags
  Advance(costs::kInterruptCall);
}

Time MachineCore::NextPaceAfter(Time t) const {
  return pace_interval_ >= kNever - t ? kNever : t + pace_interval_;
}

void MachineCore::CatchUpDevices(Time t) {
  vga_->CatchUp(t);
  if (card_) card_->CatchUp(t);
  next_retrace_ = NextRetraceAfter(t);
  RescheduleEvents();
}

Time MachineCore::NextRetraceAfter(Time t) const {
  Time next = vga_->NextRetraceStart(t);
  if (next <= t) next = vga_->NextRetraceStart(t + 1);
  return next > t ? next : t + kMillisecond;
}

bool MachineCore::TimerCouldInterrupt() const {
  return cpu_.InterruptFlag() && !cpu_.InHandler() && !(pic_.InService() & Pic::kIrq0) &&
         !(pic_.Mask() & Pic::kIrq0);
}

// The next moment at which something the system can see may change.
Time MachineCore::IdleHorizon() const {
  Time next = std::min({next_retrace_, keyboard_.NextArrival(), config_.StopAt});
  if (TimerCouldInterrupt()) next = std::min(next, pit_.NextDue());
  return next;
}

Time MachineCore::AskIdle(Time next) {
  ++idle_skips_;
  return std::clamp(hooks_.Idle(Now(), next), Now(), next);
}

void MachineCore::IdleOnce() {
  const Time next = IdleHorizon();
  if (next == kNever) return;  // nothing can ever happen: leave the spin to the caller
  AdvanceTo(AskIdle(next));
}

void MachineCore::Delay(Time length) {
  const Time target = Now() + length;
  DeliverPending();
  while (Now() < target) AdvanceTo(AskIdle(std::min(IdleHorizon(), target)));
}

// At a polling point the poll itself sees the present; only the time until
// the next event, which a polling loop would spend seeing the same, is skipped.
bool MachineCore::PollKey() {
  const bool waiting = keyboard_.KeyWaiting();
  if (!waiting) IdleOnce();
  Advance(costs::kKeyboardTest);
  return waiting;
}

void MachineCore::IdleUnlessInRetrace() {
  if (!vga_->InRetrace(Now())) IdleOnce();
}

void MachineCore::SetVideoMode(uint8_t mode) {
  vga_->SetMode(mode, Now());
  console_->Home();
  next_retrace_ = NextRetraceAfter(Now());
  RescheduleEvents();
  Advance(costs::kVideoModeSet);
}

void MachineCore::ScheduleKey(Time at, uint16_t key) {
  keyboard_.Schedule(std::max(at, Now()), key);
  keyboard_.Arrive(Now());
  RescheduleEvents();
}
