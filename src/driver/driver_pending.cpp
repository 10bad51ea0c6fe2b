// Stand-ins for what has not been built yet. Delete each one as its real
// definition lands elsewhere in this folder; delete the file when empty.
#include "driver/driver.h"
#include "machine/platform.h"

void Main() {}
void ZeroDriverGlobals() {}
[[noreturn]] void FatalError(uint8_t code) { ProcessExit(code); }
[[noreturn]] void RuntimeFailureReport(uint16_t number, uint16_t) { ProcessExit(static_cast<uint8_t>(number)); }
[[noreturn]] void CardNotFoundReport() { ProcessExit(2); }
void WriteLine(const uint8_t* bytes, uint16_t count) { ConsoleWrite(bytes, count); }
