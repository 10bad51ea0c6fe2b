#include "song/module_view.h"

#include <stdexcept>
#include <string>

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
  uint32_t Long(size_t at) const { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }
  // A name field of `size` bytes, up to its first zero byte.
  std::string Text(size_t at, size_t size) const {
    std::string text;
    for (size_t i = 0; i < size && Byte(at + i) != 0; ++i) text += static_cast<char>(Byte(at + i));
    return text;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

ViewInstrument ReadInstrument(const Reader& in, size_t at) {
  ViewInstrument instrument;
  instrument.Type = in.Byte(at);
  instrument.Name = in.Text(at + 0x30, 28);
  size_t data = static_cast<size_t>(in.Word(at + 0x0E)) * 16;
  instrument.Length = in.Long(at + 0x10);
  instrument.LoopBegin = in.Long(at + 0x14);
  instrument.LoopEnd = in.Long(at + 0x18);
  instrument.Volume = in.Byte(at + 0x1C);
  instrument.Flags = in.Byte(at + 0x1F);
  instrument.C2Speed = in.Long(at + 0x20);
  for (uint32_t i = 0; i < instrument.Length; ++i) instrument.Data.push_back(in.Byte(data + i));
  return instrument;
}

std::vector<ViewRow> ReadPattern(const Reader& in, size_t at) {
  size_t end = at + in.Word(at);
  size_t p = at + 2;
  std::vector<ViewRow> rows(64);
  for (ViewRow& row : rows) {
    while (p < end && in.Byte(p) != 0) {
      uint8_t flags = in.Byte(p++);
      ViewEvent event;
      event.Channel = flags & 0x1F;
      if (flags & 0x20) event.Note = in.Byte(p++), event.Instrument = in.Byte(p++);
      if (flags & 0x40) event.Volume = in.Byte(p++);
      if (flags & 0x80) event.Command = in.Byte(p++), event.Info = in.Byte(p++);
      row.push_back(event);
    }
    ++p;  // the row's 0 byte
  }
  return rows;
}

}  // namespace

int ModuleView::ChannelCount() const {
  int count = 0;
  for (uint8_t setting : ChannelSettings) count += setting < 16;
  return count;
}

ModuleView ReadModule(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  if (in.Long(0x2C) != 0x4D524353) throw std::runtime_error("no SCRM signature");
  ModuleView view;
  view.Title = in.Text(0, 28);
  uint16_t orders = in.Word(0x20), instruments = in.Word(0x22), patterns = in.Word(0x24);
  view.Speed = in.Byte(0x31);
  view.Tempo = in.Byte(0x32);
  for (size_t i = 0; i < 32; ++i) view.ChannelSettings[i] = in.Byte(0x40 + i);
  size_t at = 0x60;
  for (size_t i = 0; i < orders; ++i) view.Orders.push_back(in.Byte(at++));
  size_t instrument_table = at, pattern_table = at + 2 * instruments;
  for (size_t i = 0; i < instruments; ++i)
    view.Instruments.push_back(ReadInstrument(in, in.Word(instrument_table + 2 * i) * size_t{16}));
  for (size_t i = 0; i < patterns; ++i)
    view.Patterns.push_back(ReadPattern(in, in.Word(pattern_table + 2 * i) * size_t{16}));
  return view;
}

}  // namespace song
