// A file an output writes to, with the first failure kept for the report.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates (or truncates) the file; returns an empty string or a one-line
  // message naming the file and the reason.
  std::string Create(const std::filesystem::path& path);
  void Write(const void* bytes, size_t count);
  // Flushes and closes; returns the first failure since Create, or empty.
  std::string Close();

  const std::filesystem::path& Path() const { return path_; }

 private:
  void Fail(const char* what);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::string error_;
};
