// A folder whose set of files is replaced whole or not at all, even when the
// program is killed: the new set is built in a hidden folder beside it, and
// the two swap places in one rename.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder();  // discards unless committed
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Creates `folder` (and its parents) where it is not there and locks it for
  // this object's life; removes what killed runs left beside it; makes the
  // new set's hidden folder. Returns empty or a one-line message; `busy` says
  // whether another program holds the lock.
  std::string Open(const std::filesystem::path& folder, bool& busy);
  // Where the new set is written until Commit.
  const std::filesystem::path& Staging() const { return staging_; }
  // Whether a live program holds `folder`'s lock now.
  static bool Locked(const std::filesystem::path& folder);

  // Carries everything of the folder that `replaced` does not name over into
  // the new set (files as hard links, or copies where the file system has
  // none), swaps the two folders, and removes the old set. Returns empty or
  // a one-line message; on failure the folder is as it was.
  std::string Commit(const std::function<bool(const std::string& name)>& replaced);
  // Removes the new set, and the folders Open made while they are empty.
  void Discard();

 private:
  void Unlock();

  std::filesystem::path given_;   // as named, for messages
  std::filesystem::path folder_;  // absolute, through links
  std::filesystem::path staging_;
  std::vector<std::filesystem::path> made_;  // by Open, innermost first
  int lock_fd_ = -1;
};
