// A helper program started without a shell, fed through pipes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first executable file called `name` in the folders of `search_path`
// (a PATH-style list; empty entries mean the current folder).
std::optional<std::filesystem::path> FindOnPath(std::string_view name,
                                                std::string_view search_path);
// The same in the PATH of this process.
std::optional<std::filesystem::path> FindOnPath(std::string_view name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // closes the pipes and waits
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up on PATH) with standard input and output on
  // /dev/null, standard error shared, and `pipes` pipes whose read ends are
  // its descriptors 3, 4 ... Returns empty or a one-line message.
  std::string Start(const std::vector<std::string>& argv, int pipes);

  // The write end of pipe i, or -1 once closed.
  int Pipe(int i) const { return i < static_cast<int>(write_ends_.size()) ? write_ends_[i] : -1; }
  void ClosePipe(int i);
  // Closes every pipe and waits for the program; returns its exit status, or
  // -1 when it ended by a signal (or never started).
  int Wait();

 private:
  pid_t pid_ = -1;
  std::vector<int> write_ends_;
};

// Writes all of `bytes` to a pipe, retrying after interruptions; false when the
// reader has gone or the write failed.
bool WriteAll(int fd, const void* bytes, size_t count);
