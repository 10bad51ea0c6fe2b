// SDL for the window program: the library for the lifetime of one object,
// and each subsystem for the lifetime of another.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

class SdlLibrary {
 public:
  // Sets the hints the program runs with and starts SDL with no subsystem.
  SdlLibrary();
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

class SdlSubsystem {
 public:
  // Starts the subsystem into `subsystem`; returns SDL's reason where it
  // cannot be had, empty when it started.
  static std::string Start(uint32_t flag, std::unique_ptr<SdlSubsystem>& subsystem);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;

 private:
  explicit SdlSubsystem(uint32_t flag) : flag_(flag) {}
  uint32_t flag_;
};
