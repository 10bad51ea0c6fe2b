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
  for (int32_t i = 0; i <= length; ++i) {
    const uint32_t address = UploadCursor + static_cast<uint32_t>(i);
    // The file's unsigned bytes become the card's signed ones: the top bit flips.
    const auto value =
        static_cast<uint8_t>(BlockRead(SampleBuffer, static_cast<uint32_t>(i)) - kUnsignedSilence);
    if (address < kCardAddressSpace) CardPoke(address, value);
  }
  UploadCursor += static_cast<uint32_t>(length) + 1;
}
