// The failure reports: where a failure happened, the fatal error codes, and
// the calls that report a failure and end the run.
#pragma once

#include <cstdint>

// Where RuntimeFailureReport says a failure happened: one location per
// failing step, printed as SSSS:OOOO.
enum FailureLocation : uint16_t {
  kLocationImageBuffer = 0x0010,
  kLocationPictureOpen = 0x0020,
  kLocationPictureBlock = 0x0030,
  kLocationPicturePalette = 0x0040,
  kLocationPictureImage = 0x0050,
  kLocationPictureClose = 0x0060,
  kLocationSampleRead = 0x0070,
  kLocationModuleClose = 0x0080,
  kLocationFatalErrorBlank = 0x0090,
  kLocationFatalErrorClose = 0x00A0,
  kLocationFatalErrorMessage = 0x00B0,
  kLocationCardNotFoundBlank = 0x00C0,
  kLocationCardNotFoundMessage = 0x00D0,
  kLocationCredits = 0x00E0,
  kLocationCreditsBlank = 0x00F0,
  kLocationBootDialogue = 0x0100,  // plus the line's number, 1 to 7
};

// The codes FatalError reports, each with its own message; each is also the
// run's exit code. The card-not-found report ends with code 2 as well.
enum FatalErrorCode : uint8_t {
  kFatalFileNotFound = 2,
  kFatalInvalidFormat = 3,  // 3 to 6 come while the module file is open
  kFatalReadError = 4,
  kFatalNoPatternMemory = 5,
  kFatalNoSampleMemory = 6,
  kFatalTooManyChannels = 7,
};
constexpr uint8_t kCardNotFoundExitCode = 2;

[[noreturn]] void FatalError(uint8_t code);
[[noreturn]] void RuntimeFailureReport(uint16_t number, uint16_t location);
[[noreturn]] void CardNotFoundReport();
