// What each platform operation costs on our PC: a 486-class machine with an
// ISA sound card. This is the only place such figures live.
#pragma once

#include "machine/time.h"

namespace costs {

constexpr Time kPortAccess = 1 * kMicrosecond;               // ISA bus cycle
constexpr Time kFrameBufferByte = 3800 * kNanosecond;        // single VGA write; 65,536: 1/4 s
constexpr Time kFrameBufferFillPerByte = 100 * kNanosecond;  // rep stosb, ~10 MB/s
constexpr Time kFrameBufferFillSetup = 1 * kMicrosecond;
constexpr Time kKeyboardTest = 10 * kMicrosecond;     // int 16h, AH 01h
constexpr Time kInterruptCall = 2 * kMicrosecond;     // int / iret, vector fetch
constexpr Time kVectorAccess = 1 * kMicrosecond;      // int 21h, AH 25h / 35h
constexpr Time kFlagChange = 10 * kNanosecond;        // cli / sti / pushf
constexpr Time kVideoModeSet = 20 * kMillisecond;     // int 10h, AH 00h
constexpr Time kHeapCall = 20 * kMicrosecond;         // int 21h, AH 48h/49h
constexpr Time kFileCall = 100 * kMicrosecond;        // int 21h open/seek/close
constexpr Time kFileReadPerByte = 200 * kNanosecond;  // disk cache, ~5 MB/s
constexpr Time kConsoleByte = 20 * kMicrosecond;      // int 10h teletype
constexpr Time kConsoleClear = 1 * kMillisecond;

}  // namespace costs
