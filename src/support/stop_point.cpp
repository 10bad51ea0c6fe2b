/*
 * Raises SIGSTOP at the step an environment variable names, read at first call.
 */
#include "support/stop_point.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>

void StopPoint(const char* step) {
  static const char* const wanted = std::getenv("QUARRYTONE_STOP_AT");
  if (wanted != nullptr && std::strcmp(wanted, step) == 0) ::raise(SIGSTOP);
}
