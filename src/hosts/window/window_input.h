// What wakes the real-time machine: keys from the window and from the
// terminal, and the window's own events (closing, resizing, full screen).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "hosts/window/real_time/wall_clock.h"
#include "hosts/window/terminal_input.h"
#include "hosts/window/window_keys.h"

class WindowDisplay;

// Thrown out of the machine's run when the window is closed: the program ends
// at once, unwinding the way the machine's own stop does.
struct WindowClosed {};

// Thrown the same way when a file is dropped onto the window: the show starts
// again with it.
struct FileDropped {
  std::string Path;
};

class WindowInput : public InputWaiter {
 public:
  using KeySink = std::function<void(uint16_t key)>;
  // Told when the show is paused (true) and goes on (false).
  using PauseSink = std::function<void(bool paused)>;
  // While the display has no descriptor to wait on, waits are cut into
  // slices of this length to look at the window's events.
  static constexpr Time kSlice = 4 * kMillisecond;
  // Between the pacer's short sleeps, the window's events are looked at when
  // the display's descriptor woke the wait, else at most this often: each
  // look is a read of the display connection.
  static constexpr Time kLookInterval = 5 * kMillisecond;

  // `display` may be null (no window); `terminal_fd` is -1 without a
  // terminal. Both, and `clock`, must outlive this.
  WindowInput(WallClock& clock, WindowDisplay* display, int terminal_fd, KeySink sink);

  // Told of the window's own chords (seek, volume, captures, ...); it may
  // throw to end the run (a seek, Ctrl+Q).
  using ControlSink = std::function<void(KeyAction action)>;

  void OnPause(PauseSink sink) { pause_sink_ = std::move(sink); }
  void OnControl(ControlSink sink) { control_sink_ = std::move(sink); }
  // Before the show starts again (new files, or a seek's run): not paused,
  // keys go to the machine.
  void NewRun();
  bool Paused() const { return paused_; }

  void Poll() override;
  // Returns early, true, only for a key; other events are handled on the way.
  // While paused, returns only when the pause ends (or a stop signal came).
  bool WaitFor(Time duration) override;
  // After the run: until a key, the close button (true for both) or a stop
  // signal (false). Keys go nowhere.
  bool WaitForKeyOrClose();

 private:
  void StayPaused();
  void Deliver(uint16_t key);
  void TakeWindowEvents();
  void TakeWindowEventsWhenDue();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleWindow(const SDL_WindowEvent& window);
  // Sleeps up to `left`, or less when the window or the terminal has input.
  void Sleep(Time left);

  WallClock& clock_;
  WindowDisplay* display_;
  int display_fd_ = -1;
  bool display_woke_ = false;  // the last wait ended on the display's descriptor
  Time last_look_ = 0;
  int terminal_fd_;
  std::unique_ptr<TerminalKeyReader> terminal_;
  KeySink sink_;
  PauseSink pause_sink_;
  ControlSink control_sink_;
  bool key_arrived_ = false;
  bool paused_ = false;
  bool run_over_ = false;
};
