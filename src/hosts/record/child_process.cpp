/*
 * Finds programs on the search path, and runs a helper that reads its input from pipes numbered
 * from descriptor 3 up. The parent keeps the write ends; closing them is how the helper learns
 * that its input is over. Waiting therefore closes whatever is still open before it blocks, and a
 * closed pipe is marked -1 so that closing it again does nothing.
 */
#include "hosts/record/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr int kFirstPipeDescriptor = 3;
constexpr int kParkedDescriptors = 100;  // read ends wait here, clear of 3, 4 ...
constexpr int kPipeBytes = 1 << 20;

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::optional<std::filesystem::path> FindOnPath(std::string_view name,
                                                std::string_view search_path) {
  while (true) {
    size_t colon = search_path.find(':');
    // For the last entry colon is npos, and substr takes all that remains.
    std::string_view folder = search_path.substr(0, colon);
    std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : std::string(folder)) / std::string(name);
    // With an error code, a folder that cannot be examined is passed over instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

std::optional<std::filesystem::path> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  return FindOnPath(name, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

// May block until the helper has exited.
ChildProcess::~ChildProcess() { Wait(); }

std::string ChildProcess::Start(const std::vector<std::string>& argv, int pipes) {
  SpawnActions actions;
  std::vector<int> read_ends;
  for (int i = 0; i < pipes; ++i) {
    int ends[2];
    // Close-on-exec keeps the write ends out of the helper; holding one itself, it would never see
    // the end of its input.
    if (pipe2(ends, O_CLOEXEC) != 0) return std::string("cannot make a pipe: ") + strerror(errno);
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // fewer wake-ups; the default works too
    // A read end that happened to be descriptor 3 could be overwritten by the copy made for pipe 0
    // before its own turn came.
    read_ends.push_back(fcntl(ends[0], F_DUPFD_CLOEXEC, kParkedDescriptors));
    close(ends[0]);
    write_ends_.push_back(ends[1]);
    // The copy made by dup2 is not close-on-exec, so it survives into the helper.
    posix_spawn_file_actions_adddup2(actions.Get(), read_ends.back(), kFirstPipeDescriptor + i);
  }
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Standard error stays shared, so the helper's own messages still reach the user.
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers borrow argv's strings, which outlive the spawn call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // A group of its own: Ctrl-C at the terminal reaches the recorder alone,
  // which then ends the helper's input so that it finishes its file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int result = posix_spawnp(&pid_, args[0], actions.Get(), &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // With the helper as the only reader, a write after its exit fails instead of filling a pipe
  // nobody empties.
  for (int fd : read_ends) close(fd);
  // posix_spawnp returns the error number itself and need not set errno.
  if (result != 0) {
    pid_ = -1;
    return "cannot start " + argv[0] + ": " + strerror(result);
  }
  return {};
}

void ChildProcess::ClosePipe(int i) {
  if (i >= static_cast<int>(write_ends_.size()) || write_ends_[i] < 0) return;
  close(write_ends_[i]);
  write_ends_[i] = -1;
}

int ChildProcess::Wait() {
  for (size_t i = 0; i < write_ends_.size(); ++i) ClosePipe(static_cast<int>(i));
  if (pid_ < 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A second Wait, such as the destructor's, returns -1 at once instead of waiting on a reaped
  // pid.
  pid_ = -1;
  // A helper ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Loops because write may take only part of the bytes or be interrupted. A reader that has gone
// shows up as false only while SIGPIPE is ignored; otherwise the signal ends the process.
bool WriteAll(int fd, const void* bytes, size_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(fd, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}
