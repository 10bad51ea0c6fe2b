/*
 * Turns a score and its synthesised samples into an S3M module. MakeSamples must run first, and
 * its result goes to Arrange in the same order, because a sample is found by its instrument's
 * index. OrderPatterns draws each pattern as a grid of cells, adds the overlays of each order
 * entry, converts the result to events and stores equal patterns once. Faults tied to a place in
 * the score are thrown as ScoreError with that file and line.
 */
#include "song/arrange.h"

#include <cmath>
#include <map>
#include <string>

#include "player/command_set.h"
#include "song/cell.h"
#include "song/pitch.h"

namespace song {
namespace {

// At is kept for error messages. When several items merge into one cell, a complaint names the
// last of them, even if an earlier one supplied the part at fault.
struct GridCell {
  Cell Content;
  Place At;  // the last item that wrote to it
};

using Grid = std::vector<std::vector<GridCell>>;  // [row][channel]

[[noreturn]] void Fail(const Place& at, const std::string& message) {
  throw ScoreError(at.File, at.Line, message);
}

// Merges rather than replaces, so that several items can share a cell. Row and channel index the
// grid directly and must lie inside it.
void Put(Grid& grid, int row, int channel, const Cell& cell, const Place& at) {
  grid[row][channel].Content.MergeFrom(cell);
  grid[row][channel].At = at;
}

// Repeats the track from From up to and including the last row, cutting the final repeat short. A
// 16-row track laid from 0 to 39 starts at 0, 16 and 32, and the third repeat stops after its row
// 7. The track's row count must be above zero, or the loop would not advance.
void Lay(const Score& score, const Placement& lay, Grid& grid, int rows) {
  const Track& track = score.Tracks[lay.Track];
  int last = lay.To.value_or(rows - 1);
  for (int start = lay.From; start <= last; start += track.Rows) {
    for (const TrackEvent& event : track.Events) {
      int row = start + event.Row;
      // Skips this event instead of leaving the loop, so the track's events need not be sorted by
      // row.
      if (row > last) continue;
      Cell cell = event.Content;
      // A note-off is a marker, not a pitch, so transposing it would turn it into something else.
      // The placement's volume likewise replaces only that of real notes. `cell` is a copy, which
      // leaves the track unchanged for its other placements.
      if (cell.Note && *cell.Note != kNoteOff) {
        *cell.Note += lay.Transpose;
        if (lay.Volume) cell.Volume = lay.Volume;
      }
      Put(grid, row, lay.Channel, cell, event.At);
    }
  }
}

// The order of the items matters, since each one merges into what the earlier ones left in the
// grid.
void LayItems(const Score& score, const std::vector<PatternItem>& items, Grid& grid) {
  for (const PatternItem& item : items) {
    if (item.Lay) Lay(score, *item.Lay, grid, static_cast<int>(grid.size()));
    if (item.Event) Put(grid, item.Event->Row, item.Event->Channel, item.Event->Content, item.At);
  }
}

Grid PatternGrid(const Score& score, const PatternDef& pattern) {
  Grid grid(pattern.Rows, std::vector<GridCell>(score.Channels.size()));
  LayItems(score, pattern.Items, grid);
  return grid;
}

bool HasPositionCommand(const std::vector<GridCell>& row) {
  for (const GridCell& cell : row)
    if (cell.Content.Command == kPositionJump || cell.Content.Command == kPatternBreak) return true;
  return false;
}

// A pattern shorter than 64 rows ends with a break on its last row, unless
// that row already jumps or breaks.
void EndShortPattern(const Score& score, const PatternDef& pattern, Grid& grid) {
  if (pattern.Rows == 64 || HasPositionCommand(grid.back())) return;
  if (!score.ControlChannel)
    Fail(pattern.At, "pattern " + pattern.Name +
                         " is shorter than 64 rows, and no 'control' "
                         "channel is named to carry its break");
  // The break goes only to the control channel, and a command already there is an error rather
  // than being overwritten, since a cell holds just one command.
  GridCell& cell = grid.back()[*score.ControlChannel];
  if (cell.Content.Command)
    Fail(cell.At, "the last row of pattern " + pattern.Name +
                      " needs the control channel for its break, but it has a command there");
  cell.Content.Command = kPatternBreak;
  cell.Content.Info = 0;
}

// Commands whose effect in this player is not what their letter promises.
void CheckCommand(const Cell& cell, const Place& at) {
  if (!cell.Command) return;
  // `x` is the high half of the info byte, which for an S command selects the special effect: info
  // 8Ch gives 8.
  uint8_t command = *cell.Command, info = cell.Info, x = info >> 4;
  char letter = CommandLetter(command);
  if (!PlayerKnowsCommand(command)) Fail(at, std::string("the player knows no command ") + letter);
  if (command == kSpecial && !PlayerKnowsSpecial(x))
    Fail(at, std::string("the player knows no command S") + "0123456789ABCDEF"[x]);
  if ((command == kVolumeSlideK || command == kVolumeSlideL) && IsFineVolumeSlide(info))
    Fail(at, std::string(1, letter) + " with a fine slide runs on with a stale parameter; use D");
  // Slides that count as fine are exempt whatever their info byte; for the others 7Fh is the
  // highest value accepted.
  if (command == kPitchDown && !IsFinePitchSlide(info) && info >= 0x80)
    Fail(at, "E slides of 80h or more wrap around in this player");
}

// Never fewer than 14: a score of 4 channels gives 14, one of 20 gives 20. The result feeds the
// tuning check in ToEvent, so it affects which notes are accepted.
int ActiveVoices(const Score& score) {
  return std::max<int>(14, static_cast<int>(score.Channels.size()));
}

s3m::Event ToEvent(const Score& score, const std::vector<SynthSample>& samples, int row,
                   int channel, const GridCell& cell) {
  const Cell& c = cell.Content;
  CheckCommand(c, cell.At);
  s3m::Event event{.Row = static_cast<uint8_t>(row), .Channel = static_cast<uint8_t>(channel)};
  // The score counts instruments from 0 and the module from 1, where 0 means that the channel
  // keeps its instrument.
  if (c.Instrument) event.Instrument = static_cast<uint8_t>(*c.Instrument + 1);
  if (c.Note && *c.Note == kNoteOff) event.Note = s3m::kNoteOff;
  if (c.Note && *c.Note != kNoteOff) {
    // The stored note byte depends on the native pitch of the instrument's sample, so a note
    // cannot be converted without one.
    if (!c.Instrument) Fail(cell.At, "the note " + PitchName(*c.Note) + " names no instrument");
    const SynthSample& sample = samples[*c.Instrument];
    const std::string& name = score.Instruments[*c.Instrument].Name;
    int note = NoteByte(*c.Note, sample.NativePitch);
    // A negative note byte means there is none for this pitch. The huge error then fails the
    // tolerance test below, so the cast to uint8_t is reached only with a usable value.
    double error =
        note < 0 ? 1e9
                 : TuningError(static_cast<uint8_t>(note), sample.C2Speed, ActiveVoices(score));
    if (std::abs(error) > kTuningTolerance)
      Fail(cell.At, PitchName(*c.Note) + " lies outside what " + name + " plays in tune");
    event.Note = static_cast<uint8_t>(note);
  }
  event.Volume = c.Volume;
  if (c.Command) event.Command = c.Command, event.Info = c.Info;
  return event;
}

// Walks the cells row by row and channel by channel, so grids with equal content give the same
// event order and hence the same packed bytes, on which OrderPatterns relies to find repeats.
s3m::Pattern ToPattern(const Score& score, const std::vector<SynthSample>& samples,
                       const Grid& grid) {
  s3m::Pattern pattern;
  for (size_t row = 0; row < grid.size(); ++row)
    for (size_t channel = 0; channel < grid[row].size(); ++channel)
      if (!grid[row][channel].Content.Empty())
        pattern.Events.push_back(ToEvent(score, samples, static_cast<int>(row),
                                         static_cast<int>(channel), grid[row][channel]));
  return pattern;
}

std::vector<int> OrderPatterns(const Score& score, const std::vector<SynthSample>& samples,
                               s3m::Module& module) {
  std::vector<Grid> grids;
  for (const PatternDef& pattern : score.Patterns) grids.push_back(PatternGrid(score, pattern));
  // Keyed by the packed bytes as a string: GCC 12 warns falsely
  // (-Wstringop-overread) on comparing vectors of bytes at -O2.
  std::map<std::string, int> numbers;
  std::vector<int> orders;
  for (const Section& section : score.Sections) {
    // Checks the score's stated position against the entries counted so far: a section said to
    // start at order 8 needs exactly 8 entries before it.
    if (section.FirstOrder != static_cast<int>(orders.size()))
      Fail(section.At, "section " + section.Name + " starts at order " +
                           std::to_string(orders.size()) + ", not " +
                           std::to_string(section.FirstOrder));
    for (const OrderEntry& entry : section.Entries) {
      // A copy, because the same pattern may appear in other entries with different overlays or
      // none.
      Grid grid = grids[entry.Pattern];
      LayItems(score, entry.Overlays, grid);
      // Must follow the overlays: one of them may bring its own jump or break, or put a command in
      // the control channel.
      EndShortPattern(score, score.Patterns[entry.Pattern], grid);
      s3m::Pattern pattern = ToPattern(score, samples, grid);
      // Packs the default 64 rows even for a shorter grid; the rows after the break are stored
      // empty.
      std::vector<uint8_t> packed = s3m::PackEvents(pattern.Events);
      // The number offered is the index the pattern will have if it is new, so it must be pushed
      // before the next entry is tried. Three entries that pack as A, B, A give orders 0, 1, 0 and
      // two stored patterns.
      auto [it, fresh] = numbers.try_emplace(std::string(packed.begin(), packed.end()),
                                             static_cast<int>(module.Patterns.size()));
      if (fresh) module.Patterns.push_back(pattern);
      orders.push_back(it->second);
    }
  }
  if (orders.empty()) throw std::runtime_error("the score has no sections, so no order list");
  // Sections.back() exists here, since a non-empty order list came from at least one section.
  if (orders.size() > 255 || module.Patterns.size() > 100)
    Fail(score.Sections.back().At, "more than 255 order positions or 100 patterns");
  return orders;
}

}  // namespace

std::vector<SynthSample> MakeSamples(const Score& score) {
  std::vector<SynthSample> samples;
  for (const InstrumentDef& instrument : score.Instruments) {
    std::optional<SynthSample> sample = Synthesise(instrument.Recipe);
    if (!sample)
      Fail(instrument.At,
           "unknown recipe '" + instrument.Recipe + "' (the recipes are " + RecipeNameList() + ")");
    samples.push_back(std::move(*sample));
  }
  return samples;
}

s3m::Module Arrange(const Score& score, const std::vector<SynthSample>& samples) {
  s3m::Module module;
  module.Title = score.Title;
  module.InitialSpeed = score.Speed;
  module.InitialTempo = score.Tempo;
  // Clears the four channels a Module has in use by default, so that only the score's own channels
  // are active.
  module.ChannelSettings.fill(s3m::kChannelUnused);
  for (size_t i = 0; i < score.Channels.size(); ++i)
    module.ChannelSettings[i] = score.Channels[i].Setting;
  for (size_t i = 0; i < score.Instruments.size(); ++i) {
    const SynthSample& sample = samples[i];
    module.Instruments.push_back({.FileName = score.Instruments[i].Recipe,
                                  .Name = score.Instruments[i].Name,
                                  .Data = sample.Data,
                                  .Loop = sample.Loop,
                                  .LoopBegin = sample.LoopBegin,
                                  .LoopEnd = sample.LoopEnd,
                                  .Volume = score.Instruments[i].Volume,
                                  .C2Speed = sample.C2Speed});
  }
  // OrderPatterns runs once, before the first pass of the loop, and also fills module.Patterns.
  // Its limit of 100 patterns keeps each number at 99 or below, so the cast loses nothing and no
  // number can be mistaken for an order marker.
  for (int pattern : OrderPatterns(score, samples, module))
    module.Orders.push_back(static_cast<uint8_t>(pattern));
  module.Orders.push_back(s3m::kOrderEnd);
  return module;
}

}  // namespace song
