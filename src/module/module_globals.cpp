#include "driver/zeroing.h"
#include "module/song_data.h"

// The module reader's state: the song, the sample buffer, the open module file
// and where the next sample goes in card memory.
SongDataRecord SongData;
MemoryBlock SampleBuffer;
FileHandle ModuleFile;
uint32_t UploadCursor;

void ZeroModuleGlobals() {
  SongData = SongDataRecord{};
  SampleBuffer = MemoryBlock{};
  ModuleFile = 0;
  UploadCursor = 0;
}
