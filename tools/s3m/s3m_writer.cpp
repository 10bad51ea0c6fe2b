/*
 * Lays out a Module as the bytes of an S3M file. Build works in two passes: the first reserves the
 * pointer tables and instrument headers as zeros while it places patterns and sample data, and the
 * second fills them in once the offsets are known. PlaceAt decides where each part starts, and the
 * byte helpers write into space that must already exist. Values derived here give way to the
 * overrides in the Module, and raw header bytes are applied last.
 */
#include "s3m_writer.h"

#include <algorithm>
#include <stdexcept>

#include "module/module_format.h"

namespace s3m {
namespace {

// The file's layout is the system's own (module/module_format.h); what the
// writer chooses is the tracker version it names.
constexpr uint16_t kTrackerVersion = 0x1320;

// Stores the low byte first: 0x1320 becomes 20 13. The vector is not grown, so `at` + 1 must
// already lie inside it.
void Put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// Copies at most `size` characters and adds no terminator. Shorter text ends in zeros only because
// the callers pass a freshly zeroed header.
void PutText(std::vector<uint8_t>& bytes, uint32_t at, const std::string& text, uint32_t size) {
  std::copy_n(text.begin(), std::min<size_t>(text.size(), size), bytes.begin() + at);
}

void Append(std::vector<uint8_t>& file, const std::vector<uint8_t>& part) {
  file.insert(file.end(), part.begin(), part.end());
}

// Pads the file to `at` if given, else to the next paragraph; returns the
// offset where the next part starts.
uint32_t PlaceAt(std::vector<uint8_t>& file, std::optional<uint32_t> at, const char* what) {
  uint32_t end = static_cast<uint32_t>(file.size());
  // Rounds up to a multiple of 16: an end of 97 gives 112, while 96 stays 96.
  uint32_t aligned = (end + kParagraph - 1) / kParagraph * kParagraph;
  uint32_t offset = at.value_or(aligned);
  if (offset % kParagraph != 0) {
    throw std::invalid_argument(std::string(what) + " offset " + std::to_string(offset) +
                                " is not a multiple of 16");
  }
  if (offset < end) {
    throw std::invalid_argument(std::string(what) + " offset " + std::to_string(offset) +
                                " lies before the end of the file so far, " + std::to_string(end));
  }
  // The checks above ensure that `offset` is not below the current end, so this only ever grows
  // the file, filling the gap with zeros.
  file.resize(offset, 0);
  return offset;
}

std::vector<uint8_t> HeaderBytes(const Module& module) {
  std::vector<uint8_t> header(kHeaderSize, 0);
  // One character less than the field, so that a title of any length still ends in a zero byte.
  PutText(header, kTitleAt, module.Title, kTitleSize - 1);
  header[kEofMarkAt] = kEofMark;
  header[kFileTypeAt] = kModuleFileType;
  Put16(header, kOrderCountAt,
        module.OrderCount.value_or(static_cast<uint16_t>(module.Orders.size())));
  Put16(header, kInstrumentCountAt,
        module.InstrumentCount.value_or(static_cast<uint16_t>(module.Instruments.size())));
  Put16(header, kPatternCountAt,
        module.PatternCount.value_or(static_cast<uint16_t>(module.Patterns.size())));
  Put16(header, kTrackerVersionAt, kTrackerVersion);
  Put16(header, kSampleFormatAt, kUnsignedSamples);
  PutText(header, kSignatureAt, module.Signature, 4);
  header[kGlobalVolumeAt] = module.GlobalVolume;
  header[kInitialSpeedAt] = module.InitialSpeed;
  header[kInitialTempoAt] = module.InitialTempo;
  header[kMasterVolumeAt] = module.MasterVolume;
  std::copy(module.ChannelSettings.begin(), module.ChannelSettings.end(),
            header.begin() + kChannelSettingsAt);
  // Runs last so that a raw byte wins over whatever was derived for the same place. An offset
  // beyond the header makes at() throw std::out_of_range.
  for (auto [offset, value] : module.RawHeader) header.at(offset) = value;
  return header;
}

std::vector<uint8_t> InstrumentHeaderBytes(const Instrument& instrument, uint32_t data_at) {
  std::vector<uint8_t> header(kInstrumentHeaderSize, 0);
  header[0] = instrument.Type;
  PutText(header, kFileNameAt, instrument.FileName, kFileNameSize);
  // The paragraph number has 24 bits, split into a high byte and a low word. Data at 0x123450 is
  // paragraph 0x12345, stored as 0x01 and 0x2345. An instrument without data arrives with
  // `data_at` 0 and so stores 0.
  uint32_t paragraph = instrument.SampleParagraph.value_or(data_at / kParagraph);
  header[kSampleParagraphHighAt] = static_cast<uint8_t>(paragraph >> 16);
  Put16(header, kSampleParagraphAt, static_cast<uint16_t>(paragraph));
  Put32(header, kLengthAt,
        instrument.Length.value_or(static_cast<uint32_t>(instrument.Data.size())));
  Put32(header, kLoopBeginAt, instrument.LoopBegin);
  Put32(header, kLoopEndAt, instrument.LoopEnd);
  header[kVolumeAt] = instrument.Volume;
  header[kFlagsAt] = instrument.Flags.value_or(instrument.Loop ? kFlagLoop : 0);
  Put32(header, kC2SpeedAt, instrument.C2Speed);
  PutText(header, kSampleNameAt, instrument.Name, kSampleNameSize - 1);
  if (instrument.Type == kSampledInstrument)
    std::copy_n(kSampleSignature, 4, header.begin() + kSampleSignatureAt);
  for (auto [offset, value] : instrument.RawHeader) header.at(offset) = value;
  return header;
}

// The length word counts its own two bytes: 64 empty rows pack to 64 bytes and give 66. It is
// computed from the packed bytes actually stored, whether they were supplied or made from Events.
std::vector<uint8_t> PatternBytes(const Pattern& pattern) {
  std::vector<uint8_t> packed =
      pattern.Packed ? *pattern.Packed : PackEvents(pattern.Events, pattern.Rows);
  std::vector<uint8_t> bytes(2, 0);
  Put16(bytes, 0, pattern.LengthWord.value_or(static_cast<uint16_t>(packed.size() + 2)));
  Append(bytes, packed);
  return bytes;
}

// The first byte holds the channel and says which parts follow, so the parts must be written in
// just this order. Note and instrument share one flag and are stored as a pair, which is why a
// missing one needs a filler value.
void AppendEvent(std::vector<uint8_t>& bytes, const Event& event) {
  bool has_note = event.Note || event.Instrument;
  uint8_t flags = static_cast<uint8_t>(
      (event.Channel & kEventChannelMask) | (has_note ? kEventNoteFollows : 0) |
      (event.Volume ? kEventVolumeFollows : 0) | (event.Command ? kEventCommandFollows : 0));
  bytes.push_back(flags);
  if (has_note) {
    bytes.push_back(event.Note.value_or(kNoNote));
    bytes.push_back(event.Instrument.value_or(0));
  }
  if (event.Volume) bytes.push_back(*event.Volume);
  if (event.Command) {
    bytes.push_back(*event.Command);
    bytes.push_back(event.Info);
  }
}

}  // namespace

// Even channels go left and odd ones right: channels 0, 1, 2, 3 get 0, 8, 1, 9, channel 15 gets
// 15, and channel 16 starts again at 0. A count above 32 is cut to 32, and zero or less leaves all
// channels unused.
std::array<uint8_t, 32> StandardChannelSettings(int count) {
  std::array<uint8_t, 32> settings;
  settings.fill(kChannelUnused);
  for (int channel = 0; channel < std::min(count, 32); ++channel) {
    settings[channel] = static_cast<uint8_t>((channel % 2 ? 8 : 0) + (channel / 2) % 8);
  }
  return settings;
}

// Searches the whole list for each row, so events need not be sorted by row. An event whose row is
// not below `rows` is left out without an error.
std::vector<uint8_t> PackEvents(const std::vector<Event>& events, int rows) {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < rows; ++row) {
    for (const Event& event : events) {
      if (event.Row == row) AppendEvent(bytes, event);
    }
    bytes.push_back(0);
  }
  return bytes;
}

std::vector<uint8_t> Build(const Module& module, Layout* layout) {
  Layout where;
  std::vector<uint8_t> file = HeaderBytes(module);
  where.OrderListAt = static_cast<uint32_t>(file.size());
  Append(file, module.Orders);
  where.InstrumentPointersAt = static_cast<uint32_t>(file.size());
  // Two zero bytes per instrument hold the place until the second pass. The size follows the list,
  // not an overridden count in the header.
  file.resize(file.size() + 2 * module.Instruments.size(), 0);
  where.PatternPointersAt = static_cast<uint32_t>(file.size());
  file.resize(file.size() + 2 * module.Patterns.size(), 0);

  // All headers are placed before any pattern, and all patterns before any sample data. A chosen
  // offset must therefore lie beyond everything placed earlier in that sequence, not just beyond
  // its own instrument's parts.
  for (const Instrument& instrument : module.Instruments) {
    where.InstrumentHeaderAt.push_back(PlaceAt(file, instrument.HeaderAt, "instrument header"));
    file.resize(file.size() + kInstrumentHeaderSize, 0);
  }
  for (const Pattern& pattern : module.Patterns) {
    where.PatternAt.push_back(PlaceAt(file, pattern.At, "pattern"));
    Append(file, PatternBytes(pattern));
  }
  for (const Instrument& instrument : module.Instruments) {
    uint32_t data_at = 0;
    // With neither data nor a chosen offset, nothing is padded or appended and the recorded offset
    // stays 0. A chosen offset without data still extends the file to that point.
    if (!instrument.Data.empty() || instrument.DataAt) {
      data_at = PlaceAt(file, instrument.DataAt, "sample data");
      Append(file, instrument.Data);
    }
    where.SampleDataAt.push_back(data_at);
  }

  for (size_t i = 0; i < module.Instruments.size(); ++i) {
    const Instrument& instrument = module.Instruments[i];
    std::vector<uint8_t> header = InstrumentHeaderBytes(instrument, where.SampleDataAt[i]);
    // The header can be written only now, since it names the sample's paragraph. It exactly covers
    // the kInstrumentHeaderSize bytes reserved in the first pass.
    std::copy(header.begin(), header.end(), file.begin() + where.InstrumentHeaderAt[i]);
    // The table holds paragraphs, not bytes: a header at offset 112 is entered as 7. An override
    // changes only this entry, while the header stays where it was placed.
    Put16(file, where.InstrumentPointersAt + 2 * static_cast<uint32_t>(i),
          instrument.Parapointer.value_or(
              static_cast<uint16_t>(where.InstrumentHeaderAt[i] / kParagraph)));
  }
  for (size_t p = 0; p < module.Patterns.size(); ++p) {
    Put16(file, where.PatternPointersAt + 2 * static_cast<uint32_t>(p),
          module.Patterns[p].Parapointer.value_or(
              static_cast<uint16_t>(where.PatternAt[p] / kParagraph)));
  }
  where.End = static_cast<uint32_t>(file.size());
  if (layout) *layout = std::move(where);
  return file;
}

}  // namespace s3m
