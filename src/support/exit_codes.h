// Exit statuses of the host programs and the tools beside the system's own
// codes, in the conventions of BSD's sysexits and of shells.
#pragma once

namespace exit_codes {

constexpr int kFailure = 1;        // a tool's input is faulty or cannot be read
constexpr int kUsage = 64;         // bad options, colliding outputs, a needed tool missing
constexpr int kCannotCreate = 73;  // an output file or folder could not be created
constexpr int kWriteFailed = 74;   // an output failed while or after the run
constexpr int kInterrupted = 130;  // SIGINT: 128 + 2
constexpr int kTerminated = 143;   // SIGTERM: 128 + 15

// 128 + the signal's number, as a shell reports a program the signal ended.
constexpr int ForSignal(int signal) { return 128 + signal; }

}  // namespace exit_codes
