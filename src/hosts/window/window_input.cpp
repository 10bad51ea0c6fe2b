/*
 * Turns SDL events and terminal input into keys for the machine, actions for the control sink, and
 * exceptions that end a run. Window events are handled inside Poll, WaitFor and WaitForKeyOrClose,
 * so whatever a handler or sink throws leaves through those calls. Keys from both sources meet in
 * Deliver, where paused_ and run_over_ decide whether the machine gets them. Sleep is the one
 * place that blocks; it reads the terminal itself but only notes that the display woke it.
 */
#include "hosts/window/window_input.h"

#include <poll.h>

#include <algorithm>
#include <array>

#include "hosts/common/stop_signals.h"
#include "hosts/window/window_display.h"
#include "hosts/window/window_keys.h"

WindowInput::WindowInput(WallClock& clock, WindowDisplay* display, int terminal_fd, KeySink sink)
    : clock_(clock), display_(display), terminal_fd_(terminal_fd), sink_(std::move(sink)) {
  if (display_ != nullptr) display_fd_ = display_->EventDescriptor();
  if (terminal_fd_ >= 0) {
    terminal_ =
        std::make_unique<TerminalKeyReader>(terminal_fd_, [this](uint16_t key) { Deliver(key); });
  }
}

// Does not wait unless the show is paused; then it returns only once the pause is over or a stop
// signal came.
void WindowInput::Poll() {
  TakeWindowEvents();
  if (terminal_) terminal_->Poll();
  if (paused_) StayPaused();
}

// The machine's thread stops here, so its time stands still; the pacer gives
// up the wall time that passed, as after any long stall.
void WindowInput::StayPaused() {
  // An exception from the loop (a close, a drop, a seek) skips the closing pause_sink_(false);
  // RunShow makes up for the sound by reading Paused() before NewRun clears it.
  if (pause_sink_) pause_sink_(true);
  while (paused_ && StopSignals::Caught() == 0) {
    TakeWindowEvents();
    if (paused_) Sleep(kSecond / 10);
  }
  if (pause_sink_) pause_sink_(false);
}

void WindowInput::NewRun() {
  run_over_ = false;
  paused_ = false;
  key_arrived_ = false;
}

// With run_over_ set, Deliver notes a key without passing it on. Only WindowClosed is caught: a
// dropped file, or a throw from the control sink, still reaches the caller and can start the show
// again.
bool WindowInput::WaitForKeyOrClose() {
  run_over_ = true;
  key_arrived_ = false;
  try {
    while (!key_arrived_ && StopSignals::Caught() == 0) {
      TakeWindowEvents();
      if (!key_arrived_) Sleep(kSecond / 10);
    }
  } catch (const WindowClosed&) {
    return true;
  }
  return key_arrived_;
}

bool WindowInput::WaitFor(Time duration) {
  // The deadline is fixed once, so early wakes don't lengthen the wait, and paused time counts: 20
  // ms asked for, then a 2 s pause, leaves nothing and returns false.
  const Time deadline = clock_.Now() + std::max<Time>(duration, 0);
  key_arrived_ = false;
  for (;;) {
    TakeWindowEventsWhenDue();
    if (paused_) StayPaused();
    if (key_arrived_) return true;
    if (StopSignals::Caught() != 0) return false;
    const Time left = deadline - clock_.Now();
    if (left <= 0) return false;
    Sleep(left);
    if (key_arrived_) return true;
  }
}

void WindowInput::Deliver(uint16_t key) {
  // Set before the test, so a key pressed during a pause still ends the wait once the pause is
  // over, though the machine never gets it.
  key_arrived_ = true;
  if (!run_over_ && !paused_) sink_(key);
}

void WindowInput::TakeWindowEvents() {
  if (display_ == nullptr) return;
  // Reset before the loop because Handle may throw; the events not yet taken then stay in SDL's
  // queue for the next call.
  display_woke_ = false;
  last_look_ = clock_.Now();
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) Handle(event);
}

// Events that arrive wake the wait through the descriptor; those SDL queued
// itself, or read along with a reply, wait at most kLookInterval.
void WindowInput::TakeWindowEventsWhenDue() {
  if (display_fd_ < 0 || display_woke_ || clock_.Now() - last_look_ >= kLookInterval)
    TakeWindowEvents();
}

// Reached only through TakeWindowEvents, which returns early without a display, so display_ is not
// null here.
void WindowInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw WindowClosed{};
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      HandleWindow(event.window);
      break;
    case SDL_RENDER_DEVICE_RESET:
      display_->ForgetTextures();
      break;
    case SDL_RENDER_TARGETS_RESET:
      display_->RequestRedraw();
      break;
    case SDL_DROPFILE: {
      // Copied and freed before the throw, so the exception neither leaks SDL's string nor points
      // into it.
      std::string path = event.drop.file != nullptr ? event.drop.file : "";
      SDL_free(event.drop.file);
      if (!path.empty()) throw FileDropped{std::move(path)};
      break;
    }
    default:
      break;
  }
}

void WindowInput::HandleKey(const SDL_KeyboardEvent& key) {
  const KeyDecision decision = DecideKey(key.keysym.scancode, key.keysym.mod);
  switch (decision.Action) {
    case KeyAction::kPress:
      Deliver(decision.Code);
      break;
    case KeyAction::kToggleFullScreen:
      if (!key.repeat) display_->ToggleFullScreen();
      break;
    case KeyAction::kTogglePause:
      // Only flips the flag; Poll and WaitFor act on it after the queue is drained, so two presses
      // in one drain cancel out.
      if (!key.repeat && !run_over_) paused_ = !paused_;
      break;
    case KeyAction::kIgnore:
      break;
    case KeyAction::kSeekBack:
    case KeyAction::kSeekForward:
    case KeyAction::kVolumeUp:
    case KeyAction::kVolumeDown:
      if (control_sink_) control_sink_(decision.Action);  // held down, they go on
      break;
    default:
      // Repeats are dropped here, so that a held toggle such as mute switches once.
      if (control_sink_ && !key.repeat) control_sink_(decision.Action);
      break;
  }
}

void WindowInput::HandleWindow(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      throw WindowClosed{};
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      display_->RequestRedraw();
      break;
    default:
      break;
  }
}

void WindowInput::Sleep(Time left) {
  std::array<pollfd, 2> watch{};
  nfds_t count = 0;
  const bool sliced = display_ != nullptr && display_fd_ < 0;
  if (display_fd_ >= 0) watch[count++] = {display_fd_, POLLIN, 0};
  const nfds_t terminal_slot = count;
  if (terminal_) watch[count++] = {terminal_fd_, POLLIN, 0};
  const Time wait = sliced ? std::min(left, kSlice) : left;
  // Whole seconds and the rest in nanoseconds: 1.25 s becomes 1 and 250,000,000.
  const timespec timeout = {static_cast<time_t>(wait / kSecond),
                            static_cast<long>(wait % kSecond / kNanosecond)};
  // Covers the timeout and a signal's interruption alike; the waiting loops check StopSignals
  // themselves.
  if (ppoll(watch.data(), count, &timeout, nullptr) <= 0) return;
  if (display_fd_ >= 0 && watch[0].revents != 0) display_woke_ = true;
  if (!terminal_) return;
  const short seen = watch[terminal_slot].revents;
  if (seen != 0) terminal_->Poll();
  // A terminal that hung up stays readable for ever: no longer waited on.
  if (seen & (POLLHUP | POLLERR | POLLNVAL)) terminal_.reset();
}
