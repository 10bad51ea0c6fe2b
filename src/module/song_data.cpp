#include "module/song_data.h"

const InstrumentRecord& InstrumentAt(uint8_t n) {
  // Record 0 is never filled, so it stands for every number without an instrument.
  return SongData.Instruments[n <= kMaxInstruments ? n : 0];
}
