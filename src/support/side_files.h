// The hidden names an output is built under beside its final name, and the
// removal of those a killed run left behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

// ".NAME.part-XXXXXX.EXT" for NAME.EXT, the six X made random: short enough
// for any legal name (the NAME part cut where the whole would pass 255 bytes,
// a long extension dropped), so that every name that can be written can be
// written beside.
struct SideName {
  std::string Prefix;  // ".NAME.part-"
  std::string Suffix;  // ".EXT", or empty

  std::string Template() const { return Prefix + "XXXXXX" + Suffix; }
  bool Matches(std::string_view name) const;
};
SideName SideNameFor(const std::filesystem::path& target);

// Creates a new side file for `target` in its folder, locked for as long as
// the descriptor is open, so that a later run can tell a killed writer's
// file from a live one's. Returns the descriptor (and its name in `written`)
// or -1 with errno set.
int CreateSideFile(const std::filesystem::path& target, mode_t mode,
                   std::filesystem::path& written);

// Removes the side files of `target` that no live writer holds: what a run
// killed while writing it left.
void RemoveLeftoverSideFiles(const std::filesystem::path& target);
