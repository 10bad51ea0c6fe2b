// The score as read from its text files: channels, instruments by name,
// tracks (one channel's rows of events), patterns built from tracks and single
// events, and sections that lay patterns out along the order list.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/input_file.h"

namespace song {

// A word of the score as a message quotes it: a long one cut short, so that a
// faulty line of a megabyte does not flood the terminal.
inline std::string Cut(std::string_view word) { return Excerpt(std::string(word), 40); }

// A fault in the score, with the place it was found.
class ScoreError : public std::runtime_error {
 public:
  ScoreError(std::string file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
        file_(std::move(file)),
        line_(line) {}
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Where a score item was written, for messages about it later.
struct Place {
  std::string File;
  int Line = 0;
};

// The note column: a pitch in semitones from C-0 as written, or the note off.
constexpr int kNoteOff = -1;

// One cell of the grid. Absent parts are not stored; when cells meet on one
// row and channel, the parts of the later one replace those of the earlier.
struct Cell {
  std::optional<int> Note;         // semitones from C-0, or kNoteOff
  std::optional<int> Instrument;   // index into Score::Instruments
  std::optional<uint8_t> Volume;   // 0..64
  std::optional<uint8_t> Command;  // 1..26 for A..Z
  uint8_t Info = 0;

  bool Empty() const { return !Note && !Instrument && !Volume && !Command; }
  void MergeFrom(const Cell& later);
};

struct Channel {
  std::string Name;
  uint8_t Setting = 0;  // 0..7 left, 8..15 right
};

struct InstrumentDef {
  std::string Name;
  std::string Recipe;  // the synthesis recipe that makes its sample
  uint8_t Volume = 64;
  Place At;
};

struct TrackEvent {
  int Row = 0;
  Cell Content;
  Place At;
};

struct Track {
  std::string Name;
  int Rows = 0;  // the length after which it repeats
  std::vector<TrackEvent> Events;
  Place At;
};

// A track laid on a channel: repeated from row From through row To,
// transposed by Transpose semitones, its notes at Volume where one is given.
struct Placement {
  int Channel = 0;
  int Track = 0;
  int Transpose = 0;
  int From = 0;
  std::optional<int> To;  // default: the pattern's last row
  std::optional<uint8_t> Volume;
};

struct GridEvent {
  int Row = 0;
  int Channel = 0;
  Cell Content;
};

// A pattern item: a placement or a single event, applied in the order written.
struct PatternItem {
  std::optional<Placement> Lay;
  std::optional<GridEvent> Event;
  Place At;
};

struct PatternDef {
  std::string Name;
  int Rows = 64;  // fewer than 64 ends the pattern early with a break
  std::vector<PatternItem> Items;
  Place At;
};

// One order position: a pattern, with items laid over it for this position
// only (a tempo change, the lead's phrase).
struct OrderEntry {
  int Pattern = 0;
  std::vector<PatternItem> Overlays;
  Place At;
};

struct Section {
  std::string Name;
  int FirstOrder = 0;  // the order position at which it must start
  std::vector<OrderEntry> Entries;
  Place At;
};

struct Score {
  std::string Title;
  uint8_t Speed = 6;
  uint8_t Tempo = 125;
  std::vector<Channel> Channels;
  std::optional<int> ControlChannel;  // carries the breaks that end short patterns
  std::vector<InstrumentDef> Instruments;
  std::vector<Track> Tracks;
  std::vector<PatternDef> Patterns;
  std::vector<Section> Sections;
};

// One score file's text with the name used in messages.
struct ScoreText {
  std::string File;
  std::string Text;
};

// Reads the files in turn as one score. Throws ScoreError on the first fault.
Score ParseScore(const std::vector<ScoreText>& texts);

}  // namespace song
