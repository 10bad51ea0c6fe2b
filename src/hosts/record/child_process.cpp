#include "hosts/record/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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

// Forked by hand rather than spawned, for the one thing a spawn cannot set:
// the child is killed when the recorder dies, so that a killed recorder does
// not leave an encoder finishing a file nobody will move into place. Between
// fork and exec the child makes only calls that are safe there.
std::string ChildProcess::Start(const std::vector<std::string>& argv, int pipes) {
  const std::optional<std::filesystem::path> program = FindOnPath(argv.at(0));
  if (!program) return "cannot start " + argv[0] + ": " + strerror(ENOENT);
  std::vector<int> read_ends;
  auto close_read_ends = [&read_ends] {
    for (int fd : read_ends) close(fd);
  };
  for (int i = 0; i < pipes; ++i) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      close_read_ends();
      return std::string("cannot make a pipe: ") + strerror(errno);
    }
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // fewer wake-ups; the default works too
    read_ends.push_back(fcntl(ends[0], F_DUPFD_CLOEXEC, kParkedDescriptors));
    close(ends[0]);
    write_ends_.push_back(ends[1]);
  }
  // The child's exec failure comes back through this pipe; a successful exec
  // closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close_read_ends();
    return std::string("cannot make a pipe: ") + strerror(errno);
  }
  const int report_write = fcntl(report[1], F_DUPFD_CLOEXEC, kParkedDescriptors);
  close(report[1]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string path = program->string();
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own: Ctrl-C at the terminal reaches the recorder alone,
    // which then ends the helper's input so that it finishes its file.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the recorder died before the line above
    int error = 0;
    for (int i = 0; i < pipes && error == 0; ++i)
      if (dup2(read_ends[static_cast<size_t>(i)], kFirstPipeDescriptor + i) < 0) error = errno;
    const int null_in = open("/dev/null", O_RDONLY);
    const int null_out = open("/dev/null", O_WRONLY);
    if (error == 0 && (null_in < 0 || null_out < 0 || dup2(null_in, STDIN_FILENO) < 0 ||
                       dup2(null_out, STDOUT_FILENO) < 0))
      error = errno;
    if (error == 0) {
      execve(path.c_str(), args.data(), environ);
      error = errno;
    }
    (void)!write(report_write, &error, sizeof error);
    _exit(127);
  }
  const int fork_error = errno;
  close(report_write);
  close_read_ends();
  if (pid_ < 0) {
    close(report[0]);
    pid_ = -1;
    return "cannot start " + argv[0] + ": " + strerror(fork_error);
  }
  int exec_error = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    Wait();
    return "cannot start " + argv[0] + ": " + strerror(exec_error);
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
