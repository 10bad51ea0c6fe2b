// Every port access as a line of text: "1234.567 out 245 4c".
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "machine/host_hooks.h"
#include "support/output_file.h"

// One trace line without its line end: machine time in microseconds with
// three decimals (nanoseconds, cut), "in", "out" or "out16", the port in hex,
// the value in hex (two digits, four for out16).
std::string FormatTraceLine(const PortAccess& access);

class TraceWriter : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  Time PaceInterval() const override { return kNever; }
  std::string Open(const std::filesystem::path& path) { return file_.Create(path); }
  void Trace(const PortAccess& access) override;
  // With `keep`, writes what is buffered and moves the file into place; else
  // leaves the name as it was. Returns the first failure or empty.
  std::string Finish(bool keep);

 private:
  void Flush();

  OutputFile file_;
  std::array<char, 1 << 16> buffer_;
  size_t used_ = 0;
};
