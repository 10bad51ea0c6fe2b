// DOS file access in the machine's folder: opening, reading, seeking, closing
// and the DOS error numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "fixtures/machine_harness.h"
#include "machine/machine.h"
#include "machine/machine_core.h"
#include "platform/platform.h"

namespace {

class Files : public ::testing::Test {
 protected:
  Files() {
    folder.Write("data.bin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    folder.Write("readme.txt", {'h', 'i'});
    folder.Write("sub/inner.dat", {42});
    config.Directory = folder.Path();
  }
  TempDirectory folder;
  MachineConfig config;
};

TEST_F(Files, OpenErrors) {
  std::filesystem::create_directory(folder.Path() / "empty");
  struct Case {
    const char* name;
    uint16_t error;
  };
  // 2 is file not found, 3 path not found and 5 access denied. A missing folder, a file used as a
  // folder, a step above the root and a drive letter all count as path errors, while opening a
  // folder itself is denied.
  const Case cases[] = {
      {"data.bin", 0},        {"DATA.BIN", 0},    {"sub\\inner.dat", 0},
      {"SUB/INNER.DAT", 0},   {"missing.s3m", 2}, {"", 2},
      {"nofolder\\x.dat", 3}, {"data.bin\\x", 3}, {"..\\escape.dat", 3},
      {"C:data.bin", 3},      {"sub", 5},         {"empty", 5},
  };
  RunCode(config, [&] {
    for (const Case& c : cases) {
      FileHandle handle = 0;
      EXPECT_EQ(FileOpenRead(c.name, &handle), c.error) << '"' << c.name << '"';
      if (c.error == 0) FileClose(handle);
    }
  });
}

TEST_F(Files, OpenWithoutPermissionIsAccessDenied) {
  // Permission bits do not stop root, so the open below would succeed and the test would fail for
  // no fault of the machine.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  folder.Write("locked.dat", {1});
  chmod((folder.Path() / "locked.dat").c_str(), 0);
  RunCode(config, [] {
    FileHandle handle = 0;
    EXPECT_EQ(FileOpenRead("locked.dat", &handle), 5);
  });
}

TEST_F(Files, FifteenHandlesThenTooManyOpenFiles) {
  RunCode(config, [] {
    // Handles 0 to 4 are taken from the start, so these fifteen are 5 to 19.
    std::array<FileHandle, 15> handles{};
    for (FileHandle& handle : handles) ASSERT_EQ(FileOpenRead("data.bin", &handle), 0);
    EXPECT_EQ(handles.front(), 5) << "the first handle after the five standard ones";
    FileHandle extra = 0;
    EXPECT_EQ(FileOpenRead("data.bin", &extra), 4);
    // The handle check comes before the name lookup; the other way round this would return 2.
    EXPECT_EQ(FileOpenRead("missing", &extra), 4) << "DOS runs out of handles first";
    EXPECT_EQ(FileClose(handles[3]), 0);
    EXPECT_EQ(FileOpenRead("data.bin", &extra), 0);
    EXPECT_EQ(extra, handles[3]);
  });
}

TEST_F(Files, ReadsSeeksAndShortReads) {
  RunCode(config, [] {
    FileHandle handle = 0;
    // A failed ASSERT inside the lambda leaves only the lambda, so the program ends early and the
    // test function itself goes on.
    ASSERT_EQ(FileOpenRead("data.bin", &handle), 0);
    std::array<uint8_t, 8> buffer{};
    EXPECT_EQ(FileRead(handle, buffer.data(), 3), 0);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(FileSeek(handle, 8), 0);
    buffer.fill(0);
    // From offset 8 only the bytes 9 and 10 remain. They are still delivered, although the call
    // reports 100, the disk read error.
    EXPECT_EQ(FileRead(handle, buffer.data(), 4), 100) << "two of four bytes";
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 10);
    EXPECT_EQ(FileSeek(handle, 1000), 0) << "past the end is allowed";
    EXPECT_EQ(FileRead(handle, buffer.data(), 1), 100);
    EXPECT_EQ(FileSeek(handle, 0), 0);
    // A read of zero bytes succeeds and leaves the position at 0, which the next read shows by
    // returning 1.
    EXPECT_EQ(FileRead(handle, buffer.data(), 0), 0);
    EXPECT_EQ(FileRead(handle, buffer.data(), 1), 0);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(FileClose(handle), 0);
  });
}

TEST_F(Files, InvalidHandles) {
  RunCode(config, [] {
    FileHandle handle = 0;
    ASSERT_EQ(FileOpenRead("data.bin", &handle), 0);
    ASSERT_EQ(FileClose(handle), 0);
    uint8_t byte = 0;
    uint8_t block_bytes[4] = {};
    // Two standard handles, one just closed, the first number past the last handle 19, and the
    // largest 16-bit value.
    for (FileHandle bad :
         {FileHandle{0}, FileHandle{4}, handle, FileHandle{20}, FileHandle{0xFFFF}}) {
      EXPECT_EQ(FileRead(bad, &byte, 1), 6) << bad;
      EXPECT_EQ(FileReadBlock(bad, MakeBlock(block_bytes, 4), 0, 4), 6) << bad;
      EXPECT_EQ(FileSeek(bad, 0), 6) << bad;
      EXPECT_EQ(FileClose(bad), 6) << bad;
    }
  });
}

TEST_F(Files, ReadBlockNeverWritesPastTheBlock) {
  std::vector<uint8_t> memory(8, 0xEE);
  RunCode(config, [&] {
    const MemoryBlock block = MakeBlock(memory.data(), 6);  // two guard bytes after it
    FileHandle handle = 0;
    ASSERT_EQ(FileOpenRead("data.bin", &handle), 0);
    EXPECT_EQ(FileReadBlock(handle, block, 2, 3), 0);
    EXPECT_EQ(FileReadBlock(handle, block, 5, 4), 100) << "only one of four bytes fits";
    EXPECT_EQ(FileReadBlock(handle, block, 0, 1), 0) << "the position moved by what was read";
    EXPECT_EQ(FileReadBlock(handle, block, 6, 1), 100) << "nothing fits at the end";
    EXPECT_EQ(FileReadBlock(handle, block, 1, 0), 0);
  });
  // The first read puts 1, 2, 3 at offsets 2 to 4, and the clipped one puts 4 at offset 5. The
  // file position is then 4, so the third read puts 5 at offset 0. Offset 1 and the two guard
  // bytes keep their fill.
  EXPECT_EQ(memory, (std::vector<uint8_t>{5, 0xEE, 1, 2, 3, 4, 0xEE, 0xEE}));
}

TEST_F(Files, ReadBlockShortFileReportsDiskReadError) {
  std::vector<uint8_t> memory(16, 0);
  RunCode(config, [&] {
    FileHandle handle = 0;
    ASSERT_EQ(FileOpenRead("data.bin", &handle), 0);
    EXPECT_EQ(FileReadBlock(handle, MakeBlock(memory.data(), 16), 0, 16), 100);
  });
  EXPECT_EQ(memory[9], 10);
  EXPECT_EQ(memory[10], 0);
}

// Leaves the file open on purpose and passes the handle number out as the exit code, where the
// host can compare it.
void OpenAndExitWithTheHandle() {
  FileHandle handle = 0;
  FileOpenRead("data.bin", &handle);
  ProcessExit(static_cast<uint8_t>(handle));
}

TEST_F(Files, ARunClosesItsFilesWhenItEnds) {
  Machine machine(config);
  EXPECT_EQ(machine.Run(Program{nullptr, OpenAndExitWithTheHandle}).ExitCode, 5);
  // The same machine runs again: had the first run's handle stayed open, this open would get 6.
  EXPECT_EQ(machine.Run(Program{nullptr, OpenAndExitWithTheHandle}).ExitCode, 5);
}

}  // namespace

namespace {

// A stand-in answers for its name in any case, wherever its file is; other
// names still come from the folder.
TEST(FileStandIns, ANameOpensTheHostFileGivenForIt) {
  TempDirectory folder, elsewhere;
  folder.Write("song.s3m", {1});
  elsewhere.Write("my tune.bin", {7, 8});
  MachineConfig config;
  config.Directory = folder.Path();
  config.StandIns = {{"song.s3m", elsewhere.Path() / "my tune.bin"}};
  RunCode(config, [] {
    FileHandle handle = 0;
    uint8_t bytes[2] = {};
    ASSERT_EQ(FileOpenRead("SONG.S3M", &handle), 0);
    EXPECT_EQ(FileRead(handle, bytes, 2), 0);
    EXPECT_EQ(bytes[1], 8);
    FileClose(handle);
  });
}

// The last failure, as a host explains it: what, which file, where.
TEST(FileProblems, TheLastFailureIsKeptForTheHost) {
  TempDirectory folder;
  folder.Write("short.dat", {1, 2, 3});
  MachineConfig config;
  config.Directory = folder.Path();
  Machine machine(config);
  // The record belongs to the machine and outlives a run, so one reference serves the checks after
  // both runs.
  const DiskFiles& files = machine.Core().Files();
  machine.Run(Program{nullptr, [] {
                        FileHandle handle = 0;
                        uint8_t bytes[8];
                        FileOpenRead("short.dat", &handle);
                        FileRead(handle, bytes, 2);
                        // Starts at position 2 of a 3-byte file and asks for 8. The record below
                        // gives the position where the failed read began, not where the file
                        // ended.
                        FileRead(handle, bytes, 8);
                      }});
  ASSERT_TRUE(files.LastProblem());
  EXPECT_EQ(files.LastProblem()->What, FileProblem::Kind::kEndedEarly);
  EXPECT_EQ(files.LastProblem()->Path, folder.Path() / "short.dat");
  EXPECT_EQ(files.LastProblem()->Position, 2u);
  EXPECT_EQ(files.LastProblem()->Wanted, 8u);
  EXPECT_EQ(files.LastProblem()->Size, 3u);
  machine.Run(Program{nullptr, [] {
                        FileHandle handle = 0;
                        FileOpenRead("sub\\none.dat", &handle);
                      }});
  // This folder has no sub at all, yet the kind is still not found. Name keeps the program's
  // spelling, backslash included, and Folder is the machine's root.
  EXPECT_EQ(files.LastProblem()->What, FileProblem::Kind::kNotFound);
  EXPECT_EQ(files.LastProblem()->Name, "sub\\none.dat");
  EXPECT_EQ(files.LastProblem()->Folder, folder.Path());
}

}  // namespace
