#include "driver/driver.h"
#include "module/song_data.h"

void ZeroModuleGlobals() {
  SongData = SongDataRecord{};
  SampleBuffer = MemoryBlock{};
  ModuleFile = 0;
  UploadCursor = 0;
}
