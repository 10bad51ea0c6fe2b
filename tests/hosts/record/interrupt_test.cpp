// Ctrl-C on a real recorder process: the WAV it leaves is whole and readable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures/machine_harness.h"

namespace {

namespace fs = std::filesystem;

// The child writes its trace into a pipe that this test stops reading: the
// run cannot get far past what was read, so the signal always arrives
// mid-show, and draining the pipe afterwards lets the recorder finish.
TEST(RecorderProcess, SigintLeavesAValidWav) {
  TempDirectory folder;
  const fs::path wav = folder.Path() / "cut.wav";
  const fs::path fifo = folder.Path() / "trace";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open before the child starts: a pipe nobody reads is refused, not waited
  // for. A writer of our own keeps reads waiting until the child's come.
  const int trace = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(trace, 0);
  int keep_open = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(keep_open, 0);
  fcntl(trace, F_SETFL, fcntl(trace, F_GETFL) & ~O_NONBLOCK);
  const std::string program = QUARRYTONE_PROGRAM_DIR "/quarrytone-record";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder.Path().c_str()) != 0) _exit(99);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(program.c_str(), program.c_str(), "--wav", wav.c_str(), "--trace", fifo.c_str(),
          "--module", QUARRYTONE_DEFAULT_MODULE, "--pictures", QUARRYTONE_DEFAULT_PICTURES,
          static_cast<char*>(nullptr));
    _exit(98);
  }
  char buffer[1 << 16];
  size_t seen = 0;
  while (seen < 4096) {
    const ssize_t n = read(trace, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the recorder ended early";
    seen += static_cast<size_t>(n);
    if (keep_open >= 0) close(keep_open);  // the child writes now
    keep_open = -1;
  }
  ASSERT_EQ(kill(child, SIGINT), 0);
  while (read(trace, buffer, sizeof buffer) > 0) {
  }
  close(trace);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);

  SF_INFO info{};
  SNDFILE* sound = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
  sf_close(sound);
  EXPECT_EQ(info.channels, 2);
  EXPECT_GT(info.frames, 0);
  // The header's count is the file's: 44 bytes of header, 4 a frame.
  EXPECT_EQ(static_cast<sf_count_t>(fs::file_size(wav)), 44 + 4 * info.frames);
}

}  // namespace
