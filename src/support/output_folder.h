// An output folder whose files are written together and appear together:
// the folder is created (with its parents) and locked, the files go into a
// hidden folder of this writer's own inside it, and Commit moves them up, so
// that until then the files already there stay as they were, and a run that
// is not kept leaves the folder as it found it. The lock means two writers
// never mix their files in one folder. The folder beside OutputFile.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder() { Close(false); }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Why `folder` cannot be locked now (another writer holds it, or it cannot
  // be opened); empty when it can.
  static std::string CheckLock(const std::filesystem::path& folder);

  // Creates the folder, locks it and makes the hidden folder; returns empty
  // or a one-line message.
  std::string Create(const std::filesystem::path& folder);
  bool Open() const { return !staging_.empty(); }
  const std::filesystem::path& Path() const { return folder_; }
  // Where the files are written until Commit.
  const std::filesystem::path& Staging() const { return staging_; }

  // Moves the files `names` up into the folder, once the files already there
  // that `replaced` picks (none when null) are removed; returns the first
  // failure or empty.
  std::string Commit(const std::vector<std::string>& names,
                     bool (*replaced)(const std::string& name));
  // Removes the hidden folder, and, unless `keep`, the folder itself when
  // Create made it and it is empty; unlocks.
  void Close(bool keep);

 private:
  std::filesystem::path folder_;
  std::filesystem::path staging_;  // inside folder_, hidden
  bool made_folder_ = false;
  int lock_fd_ = -1;
};
