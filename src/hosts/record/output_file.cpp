/*
 * Wraps a C stream so that callers need not check each write: the first failure is stored, later
 * writes do nothing, and Close reports it.
 */
#include "hosts/record/output_file.h"

#include <cerrno>
#include <cstring>

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string OutputFile::Create(const std::filesystem::path& path) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return "cannot create " + path.string() + ": " + std::strerror(errno);
  return {};
}

void OutputFile::Write(const void* bytes, size_t count) {
  if (file_ == nullptr || !error_.empty()) return;
  if (std::fwrite(bytes, 1, count, file_) != count) Fail("cannot write");
}

std::string OutputFile::Close() {
  if (file_ != nullptr) {
    // Buffered bytes may reach the disk only now; an earlier failure keeps its message.
    if (std::fclose(file_) != 0 && error_.empty()) Fail("cannot write");
    file_ = nullptr;
  }
  return error_;
}

void OutputFile::Fail(const char* what) {
  error_ = std::string(what) + " " + path_.string() + ": " + std::strerror(errno);
}
