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
// number when the page asks for a new run: -1 from the start (the user chose
// new files, or Play again), -2 - T to move the run to machine time T ms (a
// seek).
double WaitToRun(double machine_ms);
// Waits after a run has ended until the page asks for a new one; returns -1
// or -2 - T as WaitToRun does.
double WaitForNewRun();

// The song as a run of these files passes it, walked ahead of time: its
// position changes as triples (machine ms, order, row), and where the run
// ends (`ends` false: the song loops, and `end_ms` is as far as it was
// walked).
void SongMap(const double* triples, size_t count, double end_ms, bool ends);
// A seek has reached machine time `machine_ms`: what follows is seen and
// heard.
void SeekArrived(double machine_ms);

// Stereo 16-bit frames at `rate`, ending at machine time `machine_ms`.
void Sound(const int16_t* stereo, size_t frames, double rate, double machine_ms);
// A changed picture, RGBA bytes, top row first; the page copies it at once.
void Picture(const uint8_t* rgba, int width, int height, double machine_ms);
void Text(std::string_view utf8);
// The next key the user pressed (BIOS key code), or -1 when there is none.
int NextKey();
// `explained` names what a failed run could not read (empty when it ended
// well or there is nothing to add).
void RunEnded(int exit_code, std::string_view explained);

}  // namespace page
