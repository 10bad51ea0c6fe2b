// The PC's interval timer counts at 105/88 MHz (about 1,193,182 Hz), on every
// PC: the emulated timer keeps this rate, and the song tool times a song by it.
// docs/hardware.md, "Timer and interrupts".
#pragma once

#include <cstdint>

// One count lasts 88,000,000 / 105 ps.
constexpr int64_t kTimerCountPicosecondsTimes105 = 88'000'000;
constexpr int64_t kTimerCountPicosecondsDivisor = 105;
// The same in seconds, for tools that time a song; the system itself has no
// floating point.
constexpr double kTimerCountSeconds = 88.0 / 105e6;
