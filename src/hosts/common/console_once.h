// The console's text once: a run replayed after a seek writes what the runs
// before it wrote, which is not written again.
#pragma once

#include <cstddef>
#include <string_view>

#include "machine/host_hooks.h"

class ConsoleOnce : public HostHooks {
 public:
  // `console` must outlive this.
  explicit ConsoleOnce(HostHooks& console) : console_(console) {}
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  // A new run begins: its text is counted from its start again.
  void Restart() { position_ = 0; }
  // Other files: their runs' text is new.
  void Forget() { position_ = written_ = 0; }
  void Console(std::string_view utf8) override {
    const size_t start = position_;
    position_ += utf8.size();
    if (position_ <= written_) return;
    const size_t skip = written_ > start ? written_ - start : 0;
    console_.Console(utf8.substr(skip));
    written_ = position_;
  }

 private:
  HostHooks& console_;
  size_t position_ = 0;
  size_t written_ = 0;
};
