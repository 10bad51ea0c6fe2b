// Exit statuses of the host programs beside the system's own codes.
#pragma once

namespace exit_codes {

constexpr int kUsage = 64;         // bad options, or a tool the options need is missing
constexpr int kCannotCreate = 73;  // an output file or folder could not be created
constexpr int kWriteFailed = 74;   // an output failed while or after the run
constexpr int kStopped = 124;      // the run reached --max-seconds

}  // namespace exit_codes
