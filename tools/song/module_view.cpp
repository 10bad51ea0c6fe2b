/*
 * Unpacks the bytes of an S3M module into a ModuleView. ReadModule checks the signature, takes the
 * counts and the order list, then follows the instrument and pattern tables, whose entries are
 * paragraph numbers, through ReadInstrument and ReadPattern. They share one Reader over the
 * caller's bytes, so a read past the end throws and no partial view is returned.
 */
#include "song/module_view.h"

#include <stdexcept>
#include <string>

#include "module/module_format.h"

namespace song {
namespace {

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  uint8_t Byte(size_t at) const {
    if (at >= bytes_.size()) throw std::runtime_error("the module ends at " + std::to_string(at));
    return bytes_[at];
  }
  uint16_t Word(size_t at) const { return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8); }
  // The cast comes before the shift because a high word of 8000h or more, promoted to int, would
  // be shifted into the sign bit.
  uint32_t Long(size_t at) const { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }
  // A name field of `size` bytes, up to its first zero byte.
  std::string Text(size_t at, size_t size) const {
    std::string text;
    for (size_t i = 0; i < size && Byte(at + i) != 0; ++i) text += static_cast<char>(Byte(at + i));
    return text;
  }

 private:
  // Held by reference, so the vector must outlive the Reader, as it does within ReadModule.
  const std::vector<uint8_t>& bytes_;
};

ViewInstrument ReadInstrument(const Reader& in, size_t at) {
  ViewInstrument instrument;
  instrument.Type = in.Byte(at);
  instrument.Name = in.Text(at + kSampleNameAt, kSampleNameSize);
  size_t data = static_cast<size_t>(in.Word(at + kSampleParagraphAt)) * kParagraph;
  instrument.Length = in.Long(at + kLengthAt);
  instrument.LoopBegin = in.Long(at + kLoopBeginAt);
  instrument.LoopEnd = in.Long(at + kLoopEndAt);
  instrument.Volume = in.Byte(at + kVolumeAt);
  instrument.Flags = in.Byte(at + kFlagsAt);
  instrument.C2Speed = in.Long(at + kC2SpeedAt);
  // Copied byte by byte, so a Length that runs past the file throws at the first missing byte
  // instead of first reserving whatever size the file claims.
  for (uint32_t i = 0; i < instrument.Length; ++i) instrument.Data.push_back(in.Byte(data + i));
  return instrument;
}

std::vector<ViewRow> ReadPattern(const Reader& in, size_t at) {
  // The length word counts itself: 64 empty rows are 64 zero bytes, stored with a length of 66.
  size_t end = at + in.Word(at);
  size_t p = at + 2;
  std::vector<ViewRow> rows(64);
  for (ViewRow& row : rows) {
    // A zero flags byte ends the row. Testing p < end first leaves the remaining rows empty once
    // the packed data runs out.
    while (p < end && in.Byte(p) != 0) {
      uint8_t flags = in.Byte(p++);
      ViewEvent event;
      event.Channel = flags & kEventChannelMask;
      // The comma operator fixes the order of the two reads, which must follow the order of the
      // bytes in the file.
      if (flags & kEventNoteFollows) event.Note = in.Byte(p++), event.Instrument = in.Byte(p++);
      if (flags & kEventVolumeFollows) event.Volume = in.Byte(p++);
      if (flags & kEventCommandFollows) event.Command = in.Byte(p++), event.Info = in.Byte(p++);
      row.push_back(event);
    }
    ++p;  // the row's 0 byte
  }
  return rows;
}

}  // namespace

int ModuleView::ChannelCount() const {
  int count = 0;
  for (uint8_t setting : ChannelSettings) count += ChannelInUse(setting) ? 1 : 0;
  return count;
}

ModuleView ReadModule(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  for (size_t i = 0; i < sizeof kSignature; ++i) {
    if (in.Byte(kSignatureAt + i) != kSignature[i]) throw std::runtime_error("no SCRM signature");
  }
  ModuleView view;
  view.Title = in.Text(kTitleAt, kTitleSize);
  uint16_t orders = in.Word(kOrderCountAt), instruments = in.Word(kInstrumentCountAt),
           patterns = in.Word(kPatternCountAt);
  view.Speed = in.Byte(kInitialSpeedAt);
  view.Tempo = in.Byte(kInitialTempoAt);
  for (size_t i = 0; i < kChannelSettingCount; ++i)
    view.ChannelSettings[i] = in.Byte(kChannelSettingsAt + i);
  size_t at = kTablesAt;
  for (size_t i = 0; i < orders; ++i) view.Orders.push_back(in.Byte(at++));
  // Orders take one byte each and table entries two: with 4 orders and 3 instruments the pattern
  // table starts 4 + 6 = 10 bytes after kTablesAt.
  size_t instrument_table = at, pattern_table = at + 2 * instruments;
  for (size_t i = 0; i < instruments; ++i)
    view.Instruments.push_back(
        ReadInstrument(in, in.Word(instrument_table + 2 * i) * size_t{kParagraph}));
  for (size_t i = 0; i < patterns; ++i)
    view.Patterns.push_back(ReadPattern(in, in.Word(pattern_table + 2 * i) * size_t{kParagraph}));
  return view;
}

}  // namespace song
