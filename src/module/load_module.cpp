// LoadModule: reads an S3M module into SongData and hands every sample to
// UploadSample on the way.
#include "driver/failure.h"
#include "module/module_format.h"
#include "module/song_data.h"

namespace {

constexpr uint8_t kFewestVoices = 14;

// The longest sample SampleBuffer holds together with the byte behind it.
constexpr uint32_t kLongestSample = kSampleBufferSize - 1;

// The counts as the header states them; SongData keeps them cut to capacity.
struct StatedCounts {
  uint16_t Orders;
  uint16_t Instruments;
  uint16_t Patterns;
};

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

int32_t Long(const uint8_t* bytes) {
  return static_cast<int32_t>(Word(bytes) | static_cast<uint32_t>(Word(bytes + 2)) << 16);
}

uint16_t AtMost(uint16_t count, uint16_t capacity) { return count < capacity ? count : capacity; }

void SeekOrFail(uint32_t position) {
  if (FileSeek(ModuleFile, position) != 0) FatalError(kFatalReadError);
}

// A count of 0 reads nothing and so cannot fail.
void ReadOrFail(uint8_t* destination, uint16_t count) {
  if (count != 0 && FileRead(ModuleFile, destination, count) != 0) FatalError(kFatalReadError);
}

void ReadBlockOrFail(MemoryBlock block, uint32_t count) {
  if (count != 0 && FileReadBlock(ModuleFile, block, 0, count) != 0) FatalError(kFatalReadError);
}

bool HasSignature(const uint8_t* header) {
  for (uint8_t i = 0; i < sizeof kSignature; ++i) {
    if (header[kSignatureAt + i] != kSignature[i]) return false;
  }
  return true;
}

void TakeChannels(const uint8_t* header) {
  for (uint8_t channel = 0; channel < kChannelSettingCount; ++channel)
    SongData.ChannelSettings[channel] = header[kChannelSettingsAt + channel];
  const uint8_t count = ChannelsInUse(header);
  SongData.ChannelCount = count;
  SongData.ActiveVoices = count < kFewestVoices ? kFewestVoices : count;
}

StatedCounts ReadHeader() {
  uint8_t header[kHeaderSize];
  ReadOrFail(header, kHeaderSize);
  if (!HasSignature(header)) FatalError(kFatalInvalidFormat);
  StatedCounts stated = {Word(header + kOrderCountAt), Word(header + kInstrumentCountAt),
                         Word(header + kPatternCountAt)};
  // Our choice: cut to capacity; entries past a table's end are skipped, never stored.
  SongData.OrderCount = AtMost(stated.Orders, kMaxOrders);
  SongData.InstrumentCount = AtMost(stated.Instruments, kMaxInstruments);
  SongData.PatternCount = AtMost(stated.Patterns, kMaxPatterns);
  SongData.InitialSpeed = header[kInitialSpeedAt];
  SongData.InitialTempo = header[kInitialTempoAt];
  TakeChannels(header);
  return stated;
}

// Reads `kept` little-endian words into `table`, then skips any stated words
// that were cut so the next table is read from its own offset.
void ReadWordTable(uint16_t* table, uint16_t kept, uint16_t stated, uint32_t next_table_at) {
  uint8_t bytes[2 * kMaxPatterns];
  ReadOrFail(bytes, static_cast<uint16_t>(2 * kept));
  for (uint16_t i = 0; i < kept; ++i) table[i] = Word(bytes + 2 * i);
  if (kept < stated) SeekOrFail(next_table_at);
}

void ReadTables(const StatedCounts& stated) {
  uint32_t instrument_table_at = kTablesAt + stated.Orders;
  uint32_t pattern_table_at = instrument_table_at + 2u * stated.Instruments;
  uint32_t tables_end = pattern_table_at + 2u * stated.Patterns;
  ReadOrFail(SongData.OrderList, SongData.OrderCount);
  if (SongData.OrderCount < stated.Orders) SeekOrFail(instrument_table_at);
  ReadWordTable(&SongData.InstrumentParapointers[1], SongData.InstrumentCount, stated.Instruments,
                pattern_table_at);
  ReadWordTable(SongData.PatternParapointers, SongData.PatternCount, stated.Patterns, tables_end);
}

// Our choice: cut to capacity, the sample's first 64,001 bytes and a loop within them.
void CutToCapacity(InstrumentRecord& record) {
  uint32_t length = static_cast<uint32_t>(record.Length);
  if (length > kLongestSample) length = kLongestSample;
  record.Length = static_cast<int32_t>(length);
  if (!(record.Flags & kFlagLoop)) return;
  if (static_cast<uint32_t>(record.LoopBegin) > length) record.LoopBegin = record.Length;
  if (static_cast<uint32_t>(record.LoopEnd) > length) record.LoopEnd = record.Length;
}

void ReadInstrument(uint8_t n) {
  uint8_t header[kInstrumentHeaderSize];
  SeekOrFail(static_cast<uint32_t>(SongData.InstrumentParapointers[n]) * kParagraph);
  ReadOrFail(header, kInstrumentHeaderSize);
  InstrumentRecord& record = SongData.Instruments[n];
  record.Type = header[kTypeAt];
  record.SampleParagraph = Word(header + kSampleParagraphAt);
  record.Length = Long(header + kLengthAt);
  record.LoopBegin = Long(header + kLoopBeginAt);
  record.LoopEnd = Long(header + kLoopEndAt);
  record.Volume = header[kVolumeAt];
  record.Flags = header[kFlagsAt];
  record.C2Speed = Long(header + kC2SpeedAt);
  record.CardAddress = Long(header + kCardAddressAt);
  CutToCapacity(record);
}

void ReadPattern(uint16_t p) {
  uint8_t word[2];
  SeekOrFail(static_cast<uint32_t>(SongData.PatternParapointers[p]) * kParagraph);
  ReadOrFail(word, 2);
  uint16_t length = Word(word);
  // The whole word is compared, although the block is two bytes shorter.
  if (length > HeapLargestFree()) FatalError(kFatalNoPatternMemory);
  // Our choice: a word below 2 is cut to an empty pattern.
  uint32_t size = length < 2 ? 0 : length - 2u;
  MemoryBlock& block = SongData.PatternBlocks[p];
  // An empty pattern needs no memory, so it does not go to the heap.
  if (size != 0 && !HeapAllocate(size, &block)) FatalError(kFatalNoPatternMemory);
  ReadBlockOrFail(block, size);
}

void TakeSampleBuffer() {
  if (HeapLargestFree() < kSampleBufferSize) FatalError(kFatalNoSampleMemory);
  if (!HeapAllocate(kSampleBufferSize, &SampleBuffer)) FatalError(kFatalNoSampleMemory);
  UploadCursor = 0;
}

void ReadSample(uint8_t n) {
  const InstrumentRecord& record = SongData.Instruments[n];
  SeekOrFail(static_cast<uint32_t>(record.SampleParagraph) * kParagraph);
  uint32_t length = static_cast<uint32_t>(record.Length);
  uint16_t error = length == 0 ? 0 : FileReadBlock(ModuleFile, SampleBuffer, 0, length);
  if (error != 0) RuntimeFailureReport(error, kLocationSampleRead);
  UploadSample(n);
}

}  // namespace

void LoadModule(const char* name) {
  if (FileOpenRead(name, &ModuleFile) != 0) FatalError(kFatalFileNotFound);
  ReadTables(ReadHeader());
  for (uint8_t n = 1; n <= SongData.InstrumentCount; ++n) ReadInstrument(n);
  for (uint16_t p = 0; p < SongData.PatternCount; ++p) ReadPattern(p);
  TakeSampleBuffer();
  for (uint8_t n = 1; n <= SongData.InstrumentCount; ++n) ReadSample(n);
  uint16_t error = FileClose(ModuleFile);
  if (error != 0) RuntimeFailureReport(error, kLocationModuleClose);
  HeapFree(SampleBuffer);
  SampleBuffer = MemoryBlock{};
}
