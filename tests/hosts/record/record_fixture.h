// What the recorder's tests share: the recorder run in-process, and readers
// for the files it writes.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/captured_stream.h"
#include "hosts/record/recorder.h"

struct RecorderRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// args holds options only, with no program name in front, because the list goes to RecorderMain as
// it is. argv points into the strings of args, which outlive the call.
inline RecorderRun RunRecorder(const std::vector<std::string>& args, const Program& program) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CapturedStream out, err;
  RecorderRun run;
  run.Status = RecorderMain(argv, program, out.File(), err.File());
  run.Out = out.Text();
  run.Err = err.Text();
  return run;
}

// Changes the working folder for a scope: the recorder runs the system in it.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    // Runs after previous_ has been read in the initializer list, so the old folder is known
    // before it is left. Declare this object after the TempDirectory it enters: locals are
    // destroyed in reverse, so the process is out of the folder before that object goes.
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void ExitAtOnce() {}

inline std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A file that is missing or cannot be opened reads as an empty string, with no test failure of its
// own.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct WavContents {
  SF_INFO Info{};
  std::vector<int16_t> Samples;  // interleaved
};

inline WavContents ReadWav(const std::filesystem::path& path) {
  WavContents wav;
  // libsndfile needs the format field at zero before it opens a file for reading; the empty braces
  // on Info see to that.
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.Info);
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return wav;
  }
  wav.Samples.resize(static_cast<size_t>(wav.Info.frames * wav.Info.channels));
  sf_readf_short(file, wav.Samples.data(), wav.Info.frames);
  sf_close(file);
  return wav;
}
