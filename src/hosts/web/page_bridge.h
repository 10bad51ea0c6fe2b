// The page's side of the web host: the few JavaScript functions the C++ side
// calls (page/runner.js, "the bridge"). Only this pair of files knows it runs in
// a browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace page {

// Waits, handing the page the event loop, until the page lets the machine run
// past `machine_ms`; returns the machine time it may run to, or a negative
// number when the page asks for a new run (the user chose new files).
double WaitToRun(double machine_ms);
// Waits after a run has ended until the page asks for a new one.
void WaitForNewRun();

// Stereo 16-bit frames at `rate`, ending at machine time `machine_ms`.
void Sound(const int16_t* stereo, size_t frames, double rate, double machine_ms);
// A changed picture, RGBA bytes, top row first; the page copies it at once.
void Picture(const uint8_t* rgba, int width, int height, double machine_ms);
void Text(std::string_view utf8);
// The next key the user pressed (BIOS key code), or -1 when there is none.
int NextKey();
void RunEnded(int exit_code);

}  // namespace page
