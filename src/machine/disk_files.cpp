#include "machine/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

uint16_t OpenErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

// Only A to Z are folded ('A' is 65, plus 32 gives 97, 'a'), so the result does not depend on the
// locale; other bytes have to be equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// DOS names ignore case: the exact name first, else the first match in
// name order, so the choice is the same on every run.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(folder / name, error)) return folder / name;
  std::optional<std::string> best;
  // A folder that cannot be opened yields no entries, and so no match.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string candidate = entry.path().filename().string();
    // The host lists entries in no fixed order, so the smallest name is kept: asked for "readme",
    // "README" beats "Readme", as 'E' sorts before 'e'.
    if (SameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  if (!best) return std::nullopt;
  return folder / *best;
}

std::vector<std::string> SplitName(std::string_view name) {
  // Starts with one empty part, so back() is valid from the start and the result is never empty. A
  // name ending in a separator gets an empty last part.
  std::vector<std::string> parts(1);
  for (char c : name) {
    if (c == '\\' || c == '/')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

}  // namespace

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const std::string& name) {
  return FindEntry(folder, name);
}

HostFile::~HostFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

HostFile::HostFile(HostFile&& other) noexcept : descriptor_(other.descriptor_) {
  // Without this, both objects would close the same descriptor.
  other.descriptor_ = -1;
}

bool HostFile::ReadAt(uint64_t position, uint8_t* destination, uint32_t count,
                      uint32_t* got) const {
  *got = 0;
  // One pread may bring fewer bytes than asked, so it repeats until the count is met or the file
  // ends. Reaching the end still returns true; the caller sees it from *got being less than count.
  while (*got < count) {
    const ssize_t n =
        ::pread(descriptor_, destination + *got, count - *got, static_cast<off_t>(position + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<uint32_t>(n);
  }
  return true;
}

// The directory is the whole disk: a name cannot climb out of it, and it has
// no drive letters, so either is a path that does not exist.
uint16_t DiskFiles::Resolve(const char* name, fs::path* path) const {
  const std::string_view text(name);
  if (text.find(':') != std::string_view::npos) return dos_error::kPathNotFound;
  std::vector<std::string> parts = SplitName(text);
  const std::string last = parts.back();
  parts.pop_back();
  // The folders entered so far, with the disk's root at the bottom, which is never popped.
  // "A\..\B" enters A, drops it again and looks for B in the root, but fails if A does not exist.
  std::vector<fs::path> folders{directory_};
  for (const std::string& part : parts) {
    // Skipping empty parts makes a leading separator harmless: "\A\B" means the same as "A\B".
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (folders.size() == 1) return dos_error::kPathNotFound;
      folders.pop_back();
      continue;
    }
    std::error_code error;
    const auto found = FindEntry(folders.back(), part);
    if (!found || !fs::is_directory(*found, error)) return dos_error::kPathNotFound;
    folders.push_back(*found);
  }
  if (last.empty() || last == "." || last == "..") return dos_error::kFileNotFound;
  const auto found = FindEntry(folders.back(), last);
  if (!found) return dos_error::kFileNotFound;
  *path = *found;
  return 0;
}

const FileStandIn* DiskFiles::StandInFor(const char* name) const {
  // Compared with the whole name as asked for, folders included, before any splitting; the first
  // match wins.
  for (const FileStandIn& stand_in : stand_ins_)
    if (SameIgnoringCase(stand_in.Name, name)) return &stand_in;
  return nullptr;
}

// Returns the error it is given, so a caller can record the problem and fail in one statement.
uint16_t DiskFiles::Refuse(uint16_t error, FileProblem problem) {
  last_problem_ = std::move(problem);
  return error;
}

uint16_t DiskFiles::Open(const char* name, FileHandle* handle) {
  if (name == nullptr) return dos_error::kFileNotFound;
  // DOS looks for a free handle before it looks for the file.
  int slot = 0;
  while (slot < kHandles && open_[slot]) ++slot;
  // This refusal and the one for a null name leave last_problem_ as it was.
  if (slot == kHandles) return dos_error::kTooManyOpenFiles;
  // Until a host path is known, the problem carries the name joined to the directory as the place
  // where the file would be.
  FileProblem problem{FileProblem::Kind::kNotFound, name, directory_ / name, directory_};
  fs::path path;
  if (const FileStandIn* stand_in = StandInFor(name)) {
    path = stand_in->Path;
    problem.Path = path;
    problem.Folder = path.parent_path();
  } else if (const uint16_t error = Resolve(name, &path)) {
    return Refuse(error, problem);
  }
  problem.Path = path;
  // Non-blocking, so that a pipe in the folder cannot hang the open.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // Saved at once, as later library calls may change errno.
    const int host_error = errno;
    problem.HostError = host_error;
    if (host_error != ENOENT && host_error != ENOTDIR)
      problem.What = FileProblem::Kind::kCannotOpen;
    return Refuse(OpenErrorFromErrno(host_error), problem);
  }
  // Owns the descriptor from here on, so the early return below closes it too.
  HostFile file(descriptor);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    problem.What = FileProblem::Kind::kNotAFile;
    return Refuse(dos_error::kAccessDenied, problem);  // a directory or a device
  }
  // Added before the slot is filled, so that size() - 1 is this file's own entry. Entries are
  // never removed, which keeps the index valid; opening a file again adds another.
  opened_.push_back({name, path});
  open_[slot].emplace(OpenFile{std::move(file), 0, opened_.size() - 1});
  *handle = static_cast<FileHandle>(kFirstHandle + slot);
  return 0;
}

DiskFiles::OpenFile* DiskFiles::Find(FileHandle handle) {
  // Handles 5 to 19 map to slots 0 to 14; anything else, or a closed slot, gives null.
  const int slot = static_cast<int>(handle) - kFirstHandle;
  if (slot < 0 || slot >= kHandles || !open_[slot]) return nullptr;
  return &*open_[slot];
}

uint16_t DiskFiles::Read(FileHandle handle, uint8_t* destination, uint32_t count, uint32_t* got) {
  *got = 0;
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  const uint64_t position = file->Position;
  const bool ok = file->File.ReadAt(position, destination, count, got);
  const int host_error = errno;
  // Moves on by what arrived, even when the read fell short or failed.
  file->Position += *got;
  // A read of 0 bytes succeeds, even at the end of the file.
  if (ok && *got == count) return 0;
  // A host read error is a disk read error to the program.
  const OpenedFile& opened = opened_[file->Opened];
  FileProblem problem{ok ? FileProblem::Kind::kEndedEarly : FileProblem::Kind::kReadFailed,
                      opened.Name, opened.Path, opened.Path.parent_path()};
  problem.HostError = ok ? 0 : host_error;
  problem.Position = position;
  problem.Wanted = count;
  // A read of 50 bytes at 100 that gets 20 puts the end at 120.
  problem.Size = position + *got;
  return Refuse(kShortRead, problem);
}

uint16_t DiskFiles::Seek(FileHandle handle, uint32_t position) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  // Not checked against the file's size; a position past the end shows up as a short read later.
  file->Position = position;
  return 0;
}

uint16_t DiskFiles::Close(FileHandle handle) {
  if (Find(handle) == nullptr) return dos_error::kInvalidHandle;
  // Destroying the entry closes the host file and frees the slot, so a later Open may give out the
  // same handle. Find has already shown the index to be in range.
  open_[handle - kFirstHandle].reset();
  return 0;
}

void DiskFiles::CloseAll() {
  // The list of opened files and the last problem remain for the host to read.
  for (auto& file : open_) file.reset();
}

int DiskFiles::OpenCount() const {
  int count = 0;
  for (const auto& file : open_) count += file ? 1 : 0;
  return count;
}
