#include "hosts/window/terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "hosts/window/terminal_keys.h"

namespace {

// What a signal handler needs to put the terminal back. A handler can reach
// nothing else, so this state lives here, set only while a TerminalMode is
// active.
struct SavedTerminal {
  volatile sig_atomic_t Active = 0;
  int Fd = -1;
  termios Original{};
  termios Keys{};
  bool AtExitRegistered = false;
};
SavedTerminal saved;

constexpr std::array<int, 9> kDeadlySignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                               SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
std::array<struct sigaction, kDeadlySignals.size()> previous_deadly;
struct sigaction previous_stop, previous_continue;

void Restore() {
  if (saved.Active) tcsetattr(saved.Fd, TCSANOW, &saved.Original);
}

void OnDeadlySignal(int signal_number) {
  Restore();
  raise(signal_number);  // handled by the default action once this returns
}

void OnContinue(int);

void InstallHandler(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal_number, &action, previous);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped.
void OnStop(int) {
  Restore();
  raise(SIGTSTP);  // the default action, once this returns, stops the program
}

void OnContinue(int) {
  if (saved.Active) tcsetattr(saved.Fd, TCSANOW, &saved.Keys);
  InstallHandler(SIGTSTP, OnStop, nullptr);
  InstallHandler(SIGCONT, OnContinue, nullptr);
}

}  // namespace

TerminalMode::TerminalMode(int fd) {
  if (!isatty(fd) || saved.Active || tcgetattr(fd, &saved.Original) != 0) return;
  saved.Fd = fd;
  saved.Keys = saved.Original;
  saved.Keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  saved.Keys.c_cc[VMIN] = 0;  // a read takes what is there and never blocks
  saved.Keys.c_cc[VTIME] = 0;
  if (!saved.AtExitRegistered) {
    std::atexit(Restore);
    saved.AtExitRegistered = true;
  }
  for (size_t i = 0; i < kDeadlySignals.size(); ++i) {
    InstallHandler(kDeadlySignals[i], OnDeadlySignal, &previous_deadly[i]);
  }
  InstallHandler(SIGTSTP, OnStop, &previous_stop);
  InstallHandler(SIGCONT, OnContinue, &previous_continue);
  saved.Active = 1;
  active_ = true;
  tcsetattr(fd, TCSANOW, &saved.Keys);
}

TerminalMode::~TerminalMode() {
  if (!active_) return;
  Restore();
  saved.Active = 0;
  for (size_t i = 0; i < kDeadlySignals.size(); ++i) {
    sigaction(kDeadlySignals[i], &previous_deadly[i], nullptr);
  }
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
}

bool TerminalKeyReader::WaitFor(Time duration) {
  if (duration < 0) duration = 0;
  timespec timeout{static_cast<time_t>(duration / kSecond),
                   static_cast<long>(duration % kSecond / kNanosecond)};
  pollfd watch{fd_, POLLIN, 0};
  int ready = ppoll(&watch, ended_ ? 0 : 1, &timeout, nullptr);
  if (ready <= 0 || ended_) return false;
  return ReadKeys();
}

bool TerminalKeyReader::ReadKeys() {
  char bytes[256];
  ssize_t count = read(fd_, bytes, sizeof bytes);
  if (count <= 0) {
    ended_ = true;  // end of input, or a terminal that hung up
    return false;
  }
  std::vector<uint16_t> keys = DecodeTerminalKeys(std::string_view(bytes, count));
  for (uint16_t key : keys) sink_(key);
  return !keys.empty();
}
