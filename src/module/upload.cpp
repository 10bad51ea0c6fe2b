// Moving one instrument's sample from the sample buffer into card memory.
#include "card/card.h"
#include "module/module_format.h"
#include "module/song_data.h"

namespace {

constexpr uint8_t kUnsignedSilence = 128;
// The card's address space. Bytes past it would wrap onto the samples already
// uploaded; they are dropped instead, so those samples stay intact: a guard
// of ours (docs/system.md).
constexpr uint32_t kCardAddressSpace = 1u << 20;

}  // namespace

void UploadSample(uint8_t instrument) {
  if (instrument == 0 || instrument > kMaxInstruments) return;
  InstrumentRecord& record = SongData.Instruments[instrument];
  if (record.Type != kSampledInstrument) return;
  const int32_t length = record.Length;
  BlockWrite(SampleBuffer, static_cast<uint32_t>(length), kUnsignedSilence);
  if (record.Flags & kFlagLoop) {
    BlockWrite(SampleBuffer, static_cast<uint32_t>(record.LoopEnd),
               BlockRead(SampleBuffer, static_cast<uint32_t>(record.LoopBegin)));
  }
  record.CardAddress = static_cast<int32_t>(UploadCursor);
  // The bytes up to the end of the card's address space, and the one after
  // the sample. The file's unsigned bytes become the card's signed ones: the
  // top bit flips.
  const uint32_t bytes = length >= 0 ? static_cast<uint32_t>(length) + 1 : 0;
  const uint32_t room = UploadCursor < kCardAddressSpace ? kCardAddressSpace - UploadCursor : 0;
  CardPokeBlock(UploadCursor, SampleBuffer, 0, bytes < room ? bytes : room, kUnsignedSilence);
  UploadCursor += static_cast<uint32_t>(length) + 1;
}
