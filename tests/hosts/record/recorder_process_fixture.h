// The built recorder as a child process, for what only a real process shows:
// a signal or a kill at a chosen step (the recorder stops itself there when
// QUARRYTONE_STOP_AT names it), two recorders at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class RecorderProcess {
 public:
  struct Setup {
    std::vector<std::string> Args;  // after the show's two files
    std::string StopAt;             // a step, or empty
    long MostFileBytes = -1;        // RLIMIT_FSIZE, or none
    int Gate = -1;                  // a pipe read end to wait on before starting
    int GateWriteEnd = -1;          // its write end, closed in the child
  };

  // Starts the recorder in `folder` with the default show's files; its
  // standard output is dropped and its standard error kept for Err().
  RecorderProcess(const std::filesystem::path& folder, const Setup& setup)
      : err_path_(folder.parent_path() /
                  (folder.filename().string() + "." + std::to_string(counter_++) + ".err")) {
    const std::string program = QUARRYTONE_PROGRAM_DIR "/quarrytone-record";
    std::vector<std::string> args = {program, "--module", QUARRYTONE_DEFAULT_MODULE, "--pictures",
                                     QUARRYTONE_DEFAULT_PICTURES};
    args.insert(args.end(), setup.Args.begin(), setup.Args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(folder.c_str()) != 0) _exit(99);
    const int null = open("/dev/null", O_WRONLY);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!setup.StopAt.empty()) setenv("QUARRYTONE_STOP_AT", setup.StopAt.c_str(), 1);
    if (setup.MostFileBytes >= 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      const rlimit limit{static_cast<rlim_t>(setup.MostFileBytes),
                         static_cast<rlim_t>(setup.MostFileBytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.Gate >= 0) {
      close(setup.GateWriteEnd);
      char byte;
      while (read(setup.Gate, &byte, 1) < 0) {
      }
    }
    alarm(60);  // a recorder that hangs fails its test instead of holding it up
    execv(program.c_str(), argv.data());
    _exit(98);
  }
  ~RecorderProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    std::error_code ignored;
    std::filesystem::remove(err_path_, ignored);
  }
  RecorderProcess(const RecorderProcess&) = delete;
  RecorderProcess& operator=(const RecorderProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether the recorder stopped itself at its step (false: it ended).
  bool ReachesStop() {
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    ended_ = true;
    status_ = status;
    return false;
  }
  // Delivers `signal` to the stopped recorder and lets it go on.
  void SignalAndContinue(int signal) {
    kill(pid_, signal);
    kill(pid_, SIGCONT);
  }
  // The raw wait status once it has ended.
  int Wait() {
    if (!ended_) {
      while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      ended_ = true;
    }
    return status_;
  }
  // The exit status, or -signal when a signal ended it.
  int ExitStatus() {
    const int status = Wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  std::string Err() const {
    std::ifstream file(err_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path err_path_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};
