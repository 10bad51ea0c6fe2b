/*
 * Carries calls between C++ and the page's JavaScript object. Each function in the page namespace
 * forwards to one JavaScript stub, splitting string views into pointer and length. The two waits
 * are asynchronous: the C++ call stays suspended until the page's promise settles, while the other
 * calls return directly.
 */
#include "hosts/web/page_bridge.h"

#include <emscripten.h>

// Module.page is set by the page (runner.js) before the program starts. Sound and pictures
// go over as views on the heap, which the page copies before it returns.
EM_ASYNC_JS(double, quarrytone_wait_to_run, (double machine_ms),
            { return await Module.page.waitToRun(machine_ms); });
EM_ASYNC_JS(double, quarrytone_wait_for_new_run, (), { return await Module.page.waitForNewRun(); });
// A pointer arrives as a byte address, but HEAPF64 is indexed in doubles, hence the shift by 3.
// With triples at 4096 and count 2, the view runs from index 512 up to 518.
EM_JS(void, quarrytone_song_map, (const double* triples, size_t count, double end, int ends), {
  Module.page.songMap(HEAPF64.subarray(triples >> 3, (triples >> 3) + 3 * count), end, ends > 0);
});
EM_JS(void, quarrytone_seek_arrived, (double ms), { Module.page.seekArrived(ms); });
// Indexes here are in 16-bit samples, two to a frame, so the address is halved and the frame count
// doubled.
EM_JS(void, quarrytone_sound, (const int16_t* stereo, size_t frames, double rate, double ms),
      { Module.page.sound(HEAP16.subarray(stereo >> 1, (stereo >> 1) + 2 * frames), rate, ms); });
EM_JS(void, quarrytone_picture, (const uint8_t* rgba, int width, int height, double ms), {
  Module.page.picture(HEAPU8.subarray(rgba, rgba + 4 * width * height), width, height, ms);
});
// The length goes along because a string view need not end in a zero byte.
EM_JS(void, quarrytone_text, (const char* utf8, size_t length),
      { Module.page.text(UTF8ToString(utf8, length)); });
EM_JS(int, quarrytone_next_key, (), { return Module.page.nextKey(); });
EM_JS(void, quarrytone_run_ended, (int code, const char* explained, size_t length),
      { Module.page.runEnded(code, UTF8ToString(explained, length)); });

namespace page {

double WaitToRun(double machine_ms) { return quarrytone_wait_to_run(machine_ms); }
double WaitForNewRun() { return quarrytone_wait_for_new_run(); }
void SongMap(const double* triples, size_t count, double end_ms, bool ends) {
  quarrytone_song_map(triples, count, end_ms, ends ? 1 : 0);
}
void SeekArrived(double machine_ms) { quarrytone_seek_arrived(machine_ms); }
void Sound(const int16_t* stereo, size_t frames, double rate, double machine_ms) {
  quarrytone_sound(stereo, frames, rate, machine_ms);
}
void Picture(const uint8_t* rgba, int width, int height, double machine_ms) {
  quarrytone_picture(rgba, width, height, machine_ms);
}
void Text(std::string_view utf8) { quarrytone_text(utf8.data(), utf8.size()); }
int NextKey() { return quarrytone_next_key(); }
void RunEnded(int exit_code, std::string_view explained) {
  quarrytone_run_ended(exit_code, explained.data(), explained.size());
}

}  // namespace page
