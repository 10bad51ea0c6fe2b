// The system's console text on a stream, as a terminal or a file wants it.
#pragma once

#include <cstdio>
#include <string_view>

#include "machine/host_hooks.h"

// Writes the console's UTF-8 text with each CR LF turned into LF; a CR on its
// own stays. The stream is flushed after every piece, so the text shows as the
// system writes it.
class ConsoleWriter : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  Time PaceInterval() const override { return kNever; }
  explicit ConsoleWriter(std::FILE* out) : out_(out) {}
  ~ConsoleWriter() override;
  ConsoleWriter(const ConsoleWriter&) = delete;
  ConsoleWriter& operator=(const ConsoleWriter&) = delete;

  void Console(std::string_view utf8) override;
  // Writes a CR still held back at the end of the text; returns false when
  // any of the text could not be written.
  bool Finish();

 private:
  std::FILE* out_;
  bool held_cr_ = false;  // the last piece ended in CR: it may be half of a CR LF
};
