// Stand-ins for what has not been built yet. Delete each one as its real
// definition lands elsewhere in this folder; delete the file when empty.
#include "module/song_data.h"
#include "driver/driver.h"

SongDataRecord SongData;
MemoryBlock SampleBuffer;
uint32_t UploadCursor;
const InstrumentRecord& InstrumentAt(uint8_t n) { return SongData.Instruments[n <= kMaxInstruments ? n : 0]; }
void LoadModule(const char*) {}
void UploadSample(uint8_t) {}
void ZeroModuleGlobals() {}
