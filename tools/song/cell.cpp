/*
 * Turns the words of one score cell and its row lists into Cell values and row numbers, and
 * pitches back into text. ParseCell offers each word to the readings in turn: note off, pitch,
 * volume, command, and last the caller's instrument lookup. A reader that does not recognise a
 * word returns false or nullopt so that the next can try, while a recognised but unacceptable word
 * throws std::invalid_argument. Those messages carry no file or line; the caller has to add them.
 */
#include "song/cell.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace song {
namespace {

constexpr std::array<std::string_view, 12> kPitchNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                          "F#", "G-", "G#", "A-", "A#", "B-"};

// Lower-case digits are refused, so "Sb0" is no command.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "D04", "SB0", "T8C": an upper-case letter and two upper-case hex digits.
bool ParseCommand(std::string_view token, Cell& cell) {
  if (token.size() != 3 || token[0] < 'A' || token[0] > 'Z') return false;
  std::optional<int> high = HexDigit(token[1]);
  std::optional<int> low = HexDigit(token[2]);
  if (!high || !low) return false;
  // Letters count from 1: "D04" gives command 4 with info 4, "T8C" gives command 20 with info
  // 0x8C, which is 140.
  cell.Command = static_cast<uint8_t>(token[0] - 'A' + 1);
  cell.Info = static_cast<uint8_t>(*high << 4 | *low);
  return true;
}

// False leaves the word to later readings, so an instrument may be called "vox". A 'v' followed by
// a number is settled here: "v48" is a volume and "v65" throws.
bool ParseVolume(std::string_view token, Cell& cell) {
  if (token.size() < 2 || token[0] != 'v') return false;
  std::optional<int> value = ParseNumber(token.substr(1));
  if (!value) return false;
  if (*value > 64) throw std::invalid_argument("volume " + std::string(token) + " is above 64");
  cell.Volume = static_cast<uint8_t>(*value);
  return true;
}

// T is deduced from both arguments, so the value must have exactly the type the optional holds.
template <typename T>
void SetOnce(std::optional<T>& part, T value, std::string_view what) {
  if (part) throw std::invalid_argument("two " + std::string(what) + "s in one cell");
  part = value;
}

}  // namespace

void Cell::MergeFrom(const Cell& later) {
  if (later.Note) Note = later.Note;
  if (later.Instrument) Instrument = later.Instrument;
  if (later.Volume) Volume = later.Volume;
  // Info means something only beside its command, so the two move together. A later "v20" over
  // "C-4 kick v48 D04" changes the volume alone and keeps D04.
  if (later.Command) {
    Command = later.Command;
    Info = later.Info;
  }
}

std::optional<int> ParseNumber(std::string_view token) {
  int value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The end check rejects trailing characters as in "12x". Empty text and numbers too large for an
  // int set the error, and negative ones are refused by the sign test.
  if (error != std::errc() || end != token.data() + token.size() || value < 0) return std::nullopt;
  return value;
}

// "F#4" gives 4 * 12 + 6 = 54; the single octave digit limits results to 0..119.
std::optional<int> ParsePitch(std::string_view token) {
  if (token.size() != 3 || token[2] < '0' || token[2] > '9') return std::nullopt;
  for (size_t semitone = 0; semitone < kPitchNames.size(); ++semitone) {
    if (token.substr(0, 2) == kPitchNames[semitone])
      return (token[2] - '0') * 12 + static_cast<int>(semitone);
  }
  return std::nullopt;
}

// Apart from kNoteOff the pitch must lie in 0..119, since the octave is written as one digit: 54
// gives "F#" and 54 / 12 = 4.
std::string PitchName(int pitch) {
  if (pitch == kNoteOff) return "^^^";
  return std::string(kPitchNames[pitch % 12]) + static_cast<char>('0' + pitch / 12);
}

Cell ParseCell(const std::vector<std::string_view>& tokens, const InstrumentLookup& instruments) {
  if (tokens.empty()) throw std::invalid_argument("an empty cell");
  Cell cell;
  for (std::string_view token : tokens) {
    // Volume and command are read into a scratch cell first, so that a second one in the same cell
    // is noticed instead of overwriting the first.
    Cell part;
    if (token == "^^^") {
      SetOnce(cell.Note, kNoteOff, "note");
    } else if (std::optional<int> pitch = ParsePitch(token)) {
      SetOnce(cell.Note, *pitch, "note");
    } else if (ParseVolume(token, part)) {
      SetOnce(cell.Volume, *part.Volume, "volume");
    } else if (ParseCommand(token, part)) {
      if (cell.Command) throw std::invalid_argument("two commands in one cell");
      cell.Command = part.Command;
      cell.Info = part.Info;
    } else if (std::optional<int> instrument = instruments(token)) {
      SetOnce(cell.Instrument, *instrument, "instrument");
    } else {
      throw std::invalid_argument("'" + Cut(token) + "' is no note, instrument, volume or command");
    }
  }
  return cell;
}

// Rows come out in the order written, with repeats kept: "0-31/4" gives 0, 4, 8 and so on up to
// 28.
std::vector<int> ParseRows(std::string_view list, int rows) {
  std::vector<int> result;
  auto bad = [&] { return std::invalid_argument("bad row list '" + Cut(list) + "'"); };
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    // Refuses a gap as in "0,,3" and a trailing comma, which would otherwise just end the loop.
    if (item.empty() || (comma != std::string_view::npos && list.empty())) throw bad();
    size_t slash = item.find('/');
    std::optional<int> step = 1;
    if (slash != std::string_view::npos) step = ParseNumber(item.substr(slash + 1));
    std::string_view range = item.substr(0, slash);
    size_t dash = range.find('-');
    std::optional<int> first = ParseNumber(range.substr(0, dash));
    // Without a dash the range is a single row, so "6" runs from 6 to 6.
    std::optional<int> last =
        dash == std::string_view::npos ? first : ParseNumber(range.substr(dash + 1));
    // A step of 0 would keep the loop below from ever advancing.
    if (!first || !last || !step || *step == 0 || *last < *first) throw bad();
    if (*last >= rows)
      throw std::invalid_argument("row " + std::to_string(*last) + " is past the last row " +
                                  std::to_string(rows - 1));
    for (int row = *first; row <= *last; row += *step) result.push_back(row);
  }
  // Reached with no rows only when the list was empty from the start.
  if (result.empty()) throw bad();
  return result;
}

}  // namespace song
