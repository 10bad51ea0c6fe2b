// The three ways a run ends on a failure. None of them returns.
#include "driver/failure.h"

#include <string_view>

#include "driver/console.h"
#include "module/song_data.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kFirstCode = kFatalFileNotFound;
constexpr uint8_t kLastCode = kFatalTooManyChannels;

constexpr std::string_view kMessages[kLastCode - kFirstCode + 1] = {
    " File not found.",
    " Invalid file format.",
    " Read error.",
    " Not enough memory to load patterns.",
    " Not enough memory to allocate temporary area.",
    " Maximum 16 channels supported.",
};

constexpr std::string_view kCardNotFound = " gravis ultrasound not found.";

// The segment half of every location RuntimeFailureReport prints.
constexpr uint16_t kReportSegment = 0x0000;

// These codes come from LoadModule with the module file still open.
bool ModuleFileOpen(uint8_t code) {
  return code >= kFatalInvalidFormat && code <= kFatalNoSampleMemory;
}

char HexDigit(uint16_t value) {
  return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

uint8_t* PutHex(uint8_t* out, uint16_t value) {
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = HexDigit((value >> shift) & 0xF);
  return out;
}

uint8_t* PutText(uint8_t* out, std::string_view text) {
  for (char c : text) *out++ = static_cast<uint8_t>(c);
  return out;
}

}  // namespace

void FatalError(uint8_t code) {
  WriteText("", kLocationFatalErrorBlank);
  if (ModuleFileOpen(code)) {
    uint16_t error = FileClose(ModuleFile);
    if (error != 0) RuntimeFailureReport(error, kLocationFatalErrorClose);
  }
  // A code without a message of its own ends after the empty line.
  if (code >= kFirstCode && code <= kLastCode)
    WriteText(kMessages[code - kFirstCode], kLocationFatalErrorMessage);
  ProcessExit(code);
}

void CardNotFoundReport() {
  WriteText("", kLocationCardNotFoundBlank);
  WriteText(kCardNotFound, kLocationCardNotFoundMessage);
  ProcessExit(kCardNotFoundExitCode);
}

void RuntimeFailureReport(uint16_t number, uint16_t location) {
  uint8_t line[40];
  uint8_t* out = PutText(line, "Runtime error ");
  // Three digits, as every number the system meets has at most three.
  *out++ = static_cast<uint8_t>('0' + number / 100 % 10);
  *out++ = static_cast<uint8_t>('0' + number / 10 % 10);
  *out++ = static_cast<uint8_t>('0' + number % 10);
  out = PutText(out, " at ");
  out = PutHex(out, kReportSegment);
  *out++ = ':';
  out = PutHex(out, location);
  out = PutText(out, ".\r\n");
  // Straight to the console: this line is also the report of a failed console
  // write, so a failure here is not reported again.
  ConsoleWrite(line, static_cast<uint16_t>(out - line));
  ProcessExit(static_cast<uint8_t>(number));
}
