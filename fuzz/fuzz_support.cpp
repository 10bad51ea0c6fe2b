/*
 * Holds one temporary folder per process: WriteInput fills it, and FuzzConfig names it as the DOS
 * directory, so inputs must be written before RunBody starts the machine.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "driver/driver.h"

namespace fuzz {

namespace {

class ProcessFolder {
 public:
  ProcessFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quarrytone-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("quarrytone fuzz: cannot make a temporary folder");
      std::abort();
    }
    path_ = pattern;
  }
  ~ProcessFolder() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

ProcessFolder& Folder() {
  // A static's destructor doesn't run on abort, so a crashing input's folder stays.
  static ProcessFolder folder;
  return folder;
}

}  // namespace

std::filesystem::path InputPath(const char* name) { return Folder().Path() + "/" + name; }

void WriteInput(const char* name, const uint8_t* data, size_t size) {
  const std::string file = InputPath(name).string();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // Size 0 leaves an empty file; fclose is checked because buffered bytes may fail only there.
  if (out == nullptr || (size != 0 && std::fwrite(data, 1, size, out) != size) ||
      std::fclose(out) != 0) {
    std::perror(file.c_str());
    std::abort();
  }
}

MachineConfig FuzzConfig() {
  MachineConfig config;
  config.CardMemoryKib = kSmallCardKib;
  config.Directory = Folder().Path();
  config.StopAt = kStopAt;
  return config;
}

RunResult RunBody(const MachineConfig& config, void (*body)()) {
  Machine machine(config);
  return machine.Run(Program{ZeroSystemGlobals, body});
}

}  // namespace fuzz
