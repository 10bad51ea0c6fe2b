// Keys from the terminal for the real-time hosts.
#pragma once

#include <termios.h>

#include <functional>

#include "hosts/window/real_time/wall_clock.h"

// Puts a terminal into key-at-a-time mode (no line editing, no echo; Ctrl-C
// still ends the program, and output is still translated) for its lifetime.
// The old mode comes back on destruction, at exit, on a deadly signal (which
// then goes on to end the program) and while the program is stopped with
// Ctrl-Z. One at a time.
class TerminalMode {
 public:
  explicit TerminalMode(int fd);  // does nothing unless fd is a terminal
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

// Reads a terminal (or any readable descriptor) and hands every key it
// decodes to a sink. Once the descriptor ends, waiting is plain sleeping.
class TerminalKeyReader : public InputWaiter {
 public:
  using KeySink = std::function<void(uint16_t key)>;
  TerminalKeyReader(int fd, KeySink sink) : fd_(fd), sink_(std::move(sink)) {}

  void Poll() override { WaitFor(0); }
  bool WaitFor(Time duration) override;

 private:
  bool ReadKeys();  // true when keys arrived

  int fd_;
  KeySink sink_;
  bool ended_ = false;
};
