/*
 * Checks how terminal input becomes PC keys, in three layers: a decoder from bytes to 16-bit key
 * codes, a reader that waits on a descriptor and passes each decoded key to a callback, and a
 * guard that changes a terminal's mode for as long as it lives. The decoder gets plain strings,
 * the reader a pipe and the guard a pseudo-terminal, so the tests need no real terminal.
 */
#include "hosts/window/terminal_input.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "hosts/window/terminal_keys.h"

namespace {

TEST(TerminalKeys, BytesBecomePcKeyCodes) {
  struct Case {
    std::string Bytes;
    // The high byte is the scan code and the low byte the character: 'a' is 0x1E61, scan code 0x1E
    // with ASCII 0x61. Keys without a character, such as the arrows, have 0 in the low byte.
    std::vector<uint16_t> Keys;
  };
  const Case cases[] = {
      {"a", {0x1E61}},
      {"A", {0x1E41}},
      {" ", {0x3920}},
      {"1!", {0x0231, 0x0221}},
      {"\n", {0x1C0D}},  // Enter, as the terminal delivers it
      {"\r", {0x1C0D}},
      {"\x7f", {0x0E08}},
      {"\t", {0x0F09}},
      {"\x03", {0x2E03}},  // Ctrl-C on the C key
      {"/?\\|`~", {0x352F, 0x353F, 0x2B5C, 0x2B7C, 0x2960, 0x297E}},
      {"\x1b", {0x011B}},
      {"\x1b[A\x1b[D", {0x4800, 0x4B00}},
      {"\x1bOB", {0x5000}},
      {"\x1b[5~", {0x4900}},
      {"\x1bOP", {0x3B00}},
      {"\x1b[1;5C", {}},  // a sequence it does not know is dropped whole
      {"\x1bx", {0x011B, 0x2D78}},
      {"\xc3\x85z", {0x2C7A}},  // no PC key for non-ASCII text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeTerminalKeys(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
  }
}

class Pipe {
 public:
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function and does not
  // compile in a constructor.
  Pipe() { EXPECT_EQ(pipe(ends_), 0); }
  ~Pipe() {
    if (ends_[0] >= 0) close(ends_[0]);
    CloseWriteEnd();
  }
  int ReadEnd() const { return ends_[0]; }
  void Write(std::string_view bytes) {
    EXPECT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Setting the descriptor to -1 lets the destructor call this again without closing it twice.
  // Closing this end is what gives the reader its end of file.
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST(TerminalKeyReader, HandsOverWhatArrivesAndStopsAtTheEnd) {
  Pipe input;
  std::vector<uint16_t> keys;
  TerminalKeyReader reader(input.ReadEnd(), [&keys](uint16_t key) { keys.push_back(key); });
  EXPECT_FALSE(reader.WaitFor(0));  // nothing there yet
  input.Write("q\x1b[B");
  EXPECT_TRUE(reader.WaitFor(kSecond));  // returns as soon as the bytes are there
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1071, 0x5000}));
  input.Write("\xc3\x85");  // input, but no key in it
  // The result tells of keys, not of bytes: two bytes arrived, but none of them made a key.
  EXPECT_FALSE(reader.WaitFor(kSecond));
  input.CloseWriteEnd();
  EXPECT_FALSE(reader.WaitFor(0));
  EXPECT_FALSE(reader.WaitFor(kMillisecond));  // ended: a plain short sleep, no busy loop
  EXPECT_EQ(keys.size(), 2u);
}

class PseudoTerminal {
 public:
  PseudoTerminal() { EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, nullptr), 0); }
  ~PseudoTerminal() {
    close(terminal_);
    close(controller_);
  }
  int Terminal() const { return terminal_; }
  tcflag_t LocalFlags() const {
    termios mode{};
    tcgetattr(terminal_, &mode);
    return mode.c_lflag;
  }

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

TEST(TerminalMode, KeysOneAtATimeWhileAliveAndTheOldModeAfter) {
  PseudoTerminal pty;
  const tcflag_t before = pty.LocalFlags();
  // If canonical mode were off from the start, the check below that it is cleared would pass for
  // nothing.
  ASSERT_TRUE(before & ICANON);
  {
    // The inner block ends the guard's life while the pseudo-terminal is still open, so the flags
    // can be compared afterwards.
    TerminalMode mode(pty.Terminal());
    ASSERT_TRUE(mode.Active());
    EXPECT_FALSE(pty.LocalFlags() & (ICANON | ECHO));
    EXPECT_TRUE(pty.LocalFlags() & ISIG);  // Ctrl-C still ends the program
  }
  EXPECT_EQ(pty.LocalFlags(), before);
}

TEST(TerminalMode, NotATerminalIsLeftAlone) {
  Pipe input;
  TerminalMode mode(input.ReadEnd());
  EXPECT_FALSE(mode.Active());
}

TEST(TerminalModeDeathTest, ADeadlySignalRestoresTheTerminalFirst) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  PseudoTerminal pty;
  const tcflag_t before = pty.LocalFlags();
  EXPECT_EXIT(
      {
        TerminalMode mode(pty.Terminal());
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(pty.LocalFlags(), before);
}

TEST(TerminalModeDeathTest, AnExitRestoresTheTerminal) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  PseudoTerminal pty;
  const tcflag_t before = pty.LocalFlags();
  EXPECT_EXIT(
      {
        static TerminalMode* leaked = new TerminalMode(pty.Terminal());
        (void)leaked;
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(pty.LocalFlags(), before);
}

}  // namespace
