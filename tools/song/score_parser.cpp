// Reads the score's line format. Every line is a directive, a line inside a
// block (track, pattern, section) or a comment (from a # that begins a word
// to the end of the line).
#include <algorithm>
#include <optional>
#include <string_view>

#include "song/cell.h"
#include "song/score.h"

namespace song {
namespace {

using Tokens = std::vector<std::string_view>;

// The tokens are views into the score text, so whatever the score keeps is copied into strings.
// Counting '\r' as a blank lets files with CRLF line ends read the same.
Tokens Split(std::string_view line) {
  Tokens tokens;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) tokens.push_back(line.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// A comment starts with a # that begins a word; the # of a sharp (F#4) is none.
std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  return line;
}

// Names start with a lower-case letter, which keeps them apart from pitches ("C-4"), commands
// ("D04") and row lists, which start with a digit. ItemsOf relies on the last of these.
bool IsName(std::string_view token) {
  if (token.empty() || token[0] < 'a' || token[0] > 'z') return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The score stores these indexes instead of names; they stay valid because the parser only appends
// to its lists.
template <typename T>
std::optional<int> FindByName(const std::vector<T>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Name == name) return static_cast<int>(i);
  return std::nullopt;
}

// Reads lines one at a time and fills the score as it goes. Outside a block a line is a directive;
// the track, pattern and section directives append an item and open a block, whose lines then
// extend the last item of that list until 'end'. Names are looked up among what has been read so
// far, so channels, instruments, tracks and patterns must be defined before they are used.
class Parser {
 public:
  explicit Parser(Score& score) : score_(score) {}

  // Line numbers restart with each file, while names and channel counts carry over. A block must
  // end in the file that opened it.
  void File(const ScoreText& text) {
    place_.File = text.File;
    place_.Line = 0;
    std::string_view rest = text.Text;
    while (!rest.empty()) {
      size_t newline = rest.find('\n');
      // When no newline is left, npos makes this the whole remainder, so a last line without a
      // line end is still read.
      std::string_view line = rest.substr(0, newline);
      rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
      ++place_.Line;
      Line(WithoutComment(line));
    }
    // Reported at the line that opened the block, since the end of the file would not show which
    // 'end' is absent.
    if (block_ != Block::kNone)
      Fail("the " + BlockName() + " that starts here has no 'end'", open_);
  }

 private:
  enum class Block { kNone, kTrack, kPattern, kSection };

  [[noreturn]] void Fail(const std::string& message) const { Fail(message, place_); }
  // Being [[noreturn]], it lets callers use an optional's value right after the check that calls
  // it.
  [[noreturn]] static void Fail(const std::string& message, const Place& at) {
    throw ScoreError(at.File, at.Line, message);
  }

  std::string BlockName() const {
    switch (block_) {
      case Block::kTrack:
        return "track";
      case Block::kPattern:
        return "pattern";
      case Block::kSection:
        return "section";
      case Block::kNone:
        break;
    }
    return "block";
  }

  void Line(std::string_view line) {
    Tokens tokens = Split(line);
    if (tokens.empty()) return;
    // Handled before the switch, so 'end' alone on a line closes whichever block is open.
    if (tokens[0] == "end" && tokens.size() == 1) {
      if (block_ == Block::kNone) Fail("'end' without a block to end");
      block_ = Block::kNone;
      return;
    }
    // The parsers in cell.h throw std::invalid_argument without a place; it is added here. A
    // ScoreError thrown by Fail is a std::runtime_error and passes this handler unchanged.
    try {
      switch (block_) {
        case Block::kNone:
          Directive(tokens);
          break;
        case Block::kTrack:
          TrackLine(tokens);
          break;
        case Block::kPattern:
          PatternLine(tokens);
          break;
        case Block::kSection:
          SectionLine(tokens);
          break;
      }
    } catch (const std::invalid_argument& error) {
      Fail(error.what());
    }
  }

  void Directive(const Tokens& t) {
    std::string_view word = t[0];
    if (word == "title") return Title(t);
    if (word == "speed" || word == "tempo") return StartValue(t);
    if (word == "channel") return ChannelLine(t);
    if (word == "control") return ControlLine(t);
    if (word == "instrument") return InstrumentLine(t);
    if (word == "track") return TrackStart(t);
    if (word == "pattern") return PatternStart(t);
    if (word == "section") return SectionStart(t);
    Fail("unknown directive '" + Cut(word) + "'");
  }

  void Title(const Tokens& t) {
    if (t.size() < 2) Fail("'title' needs a text");
    score_.Title.clear();
    // Words are joined with one space, so runs of blanks in the title shrink to one.
    for (size_t i = 1; i < t.size(); ++i) score_.Title += (i > 1 ? " " : "") + std::string(t[i]);
  }

  void StartValue(const Tokens& t) {
    // A wrong number of words also gives nullopt and thus the same message as a bad number.
    std::optional<int> value = t.size() == 2 ? ParseNumber(t[1]) : std::nullopt;
    if (!value || *value > 255) Fail("'" + Cut(t[0]) + "' needs one number from 0 to 255");
    (t[0] == "speed" ? score_.Speed : score_.Tempo) = static_cast<uint8_t>(*value);
  }

  // The caller looks for the name in its own list only, so a track and an instrument may share
  // one.
  std::string NewName(std::string_view token, bool taken) const {
    if (!IsName(token)) Fail("'" + Cut(token) + "' is no name (lower-case letters, digits, _)");
    if (taken) Fail("'" + Cut(token) + "' is defined twice");
    return std::string(token);
  }

  void ChannelLine(const Tokens& t) {
    if (t.size() != 3 || (t[2] != "left" && t[2] != "right"))
      Fail("'channel' needs a name and 'left' or 'right'");
    bool left = t[2] == "left";
    // A reference, so that the increment below reaches the member.
    int& used = left ? left_channels_ : right_channels_;
    if (used == 8) Fail("more than 8 channels on the " + std::string(t[2]));
    Channel channel;
    channel.Name = NewName(t[1], FindByName(score_.Channels, t[1]).has_value());
    // Each side numbers its channels in the order declared: the third right channel gets 8 + 2 =
    // 10. The limit of 8 keeps left settings from running into the right ones.
    channel.Setting = static_cast<uint8_t>((left ? 0 : 8) + used++);
    score_.Channels.push_back(channel);
  }

  void ControlLine(const Tokens& t) {
    if (t.size() != 2) Fail("'control' needs a channel name");
    score_.ControlChannel = ChannelNamed(t[1]);
  }

  void InstrumentLine(const Tokens& t) {
    if (t.size() != 3 && !(t.size() == 5 && t[3] == "volume"))
      Fail("'instrument' needs a name, a recipe and optionally 'volume N'");
    InstrumentDef instrument;
    instrument.Name = NewName(t[1], FindByName(score_.Instruments, t[1]).has_value());
    // Only the form is checked here; MakeSamples reports a recipe that does not exist.
    if (!IsName(t[2])) Fail("'" + Cut(t[2]) + "' is no recipe name");
    instrument.Recipe = std::string(t[2]);
    if (t.size() == 5) {
      std::optional<int> volume = ParseNumber(t[4]);
      if (!volume || *volume > 64) Fail("an instrument's volume is 0 to 64");
      instrument.Volume = static_cast<uint8_t>(*volume);
    }
    instrument.At = place_;
    // Tested before the append, so the 99th instrument is accepted and the 100th refused.
    if (score_.Instruments.size() == 99) Fail("more than 99 instruments");
    score_.Instruments.push_back(instrument);
  }

  int RowCount(std::string_view token) const {
    std::optional<int> rows = ParseNumber(token);
    if (!rows || *rows < 1 || *rows > 64) Fail("a length in rows is 1 to 64");
    return *rows;
  }

  void TrackStart(const Tokens& t) {
    if (t.size() != 3 && t.size() != 4)
      Fail("'track' needs a name, its rows and optionally an instrument");
    Track track;
    track.Name = NewName(t[1], FindByName(score_.Tracks, t[1]).has_value());
    track.Rows = RowCount(t[2]);
    track.At = place_;
    // Cleared first, so that a track without an instrument does not inherit the previous track's.
    default_instrument_.reset();
    if (t.size() == 4) default_instrument_ = InstrumentNamed(t[3]);
    score_.Tracks.push_back(track);
    Open(Block::kTrack);
  }

  void PatternStart(const Tokens& t) {
    if (t.size() != 3) Fail("'pattern' needs a name and its rows");
    PatternDef pattern;
    pattern.Name = NewName(t[1], FindByName(score_.Patterns, t[1]).has_value());
    pattern.Rows = RowCount(t[2]);
    pattern.At = place_;
    score_.Patterns.push_back(pattern);
    // Notes written directly in a pattern get no default instrument.
    default_instrument_.reset();
    Open(Block::kPattern);
  }

  void SectionStart(const Tokens& t) {
    // The word count is tested first, so the later words are read only when they exist.
    std::optional<int> first = t.size() == 4 && t[2] == "at" ? ParseNumber(t[3]) : std::nullopt;
    if (!first) Fail("'section' needs a name, 'at' and its first order position");
    Section section;
    section.Name = NewName(t[1], FindByName(score_.Sections, t[1]).has_value());
    section.FirstOrder = *first;
    section.At = place_;
    score_.Sections.push_back(section);
    Open(Block::kSection);
  }

  // Keeps the place of the opening line for File's message about an unclosed block.
  void Open(Block block) {
    block_ = block;
    open_ = place_;
  }

  int ChannelNamed(std::string_view name) const {
    std::optional<int> channel = FindByName(score_.Channels, name);
    if (!channel) Fail("unknown channel '" + Cut(name) + "'");
    return *channel;
  }

  int InstrumentNamed(std::string_view name) const {
    std::optional<int> instrument = FindByName(score_.Instruments, name);
    if (!instrument) Fail("unknown instrument '" + Cut(name) + "'");
    return *instrument;
  }

  // A word shaped like a name must be a known instrument, or InstrumentNamed reports it as
  // unknown. Other words yield nullopt, and ParseCell then gives its general message.
  Cell CellOf(const Tokens& tokens) const {
    Cell cell = ParseCell(tokens, [this](std::string_view name) {
      return IsName(name) ? std::optional<int>(InstrumentNamed(name)) : std::nullopt;
    });
    // Only a pitch takes the track's instrument. With default "kick", "C-4" becomes "C-4 kick",
    // while "^^^" and a lone "v20" stay without one.
    if (!cell.Instrument && cell.Note && *cell.Note != kNoteOff)
      cell.Instrument = default_instrument_;
    return cell;
  }

  // "<rows> <cell...>" in a track of `rows` rows.
  void TrackLine(const Tokens& t) {
    // The open track is the last one, because no other can start before its 'end'.
    Track& track = score_.Tracks.back();
    if (t.size() < 2) Fail("a track line is a row list and a cell");
    Cell cell = CellOf(Tokens(t.begin() + 1, t.end()));
    // Each listed row gets its own copy of the cell: "0-15/4 C-4" in a track of 16 rows adds four
    // events.
    for (int row : ParseRows(t[0], track.Rows)) track.Events.push_back({row, cell, place_});
  }

  // "<rows> <channel> <cell...>" in a pattern or section of `rows` rows.
  std::vector<GridEvent> EventsOf(const Tokens& t, int rows) const {
    if (t.size() < 3) Fail("an event line is a row list, a channel and a cell");
    int channel = ChannelNamed(t[1]);
    Cell cell = CellOf(Tokens(t.begin() + 2, t.end()));
    std::vector<GridEvent> events;
    for (int row : ParseRows(t[0], rows)) events.push_back({row, channel, cell});
    return events;
  }

  // An event line or a placement, told apart by the row list's first digit.
  void ItemsOf(const Tokens& t, int rows, std::vector<PatternItem>& items) const {
    // Comes from two ';' in a row or one at the end of a line, and must be caught before the first
    // token is looked at.
    if (t.empty()) Fail("an empty item between ';'");
    if (t[0][0] >= '0' && t[0][0] <= '9') {
      // One item per row, kept in the order written, because later items replace parts of earlier
      // ones.
      for (const GridEvent& event : EventsOf(t, rows))
        items.push_back({std::nullopt, event, place_});
      return;
    }
    items.push_back({LayOf(t, rows), std::nullopt, place_});
  }

  void PatternLine(const Tokens& t) {
    PatternDef& pattern = score_.Patterns.back();
    ItemsOf(t, pattern.Rows, pattern.Items);
  }

  // "<channel> <track> [+N|-N] [from R] [to R] [volume N]"
  Placement LayOf(const Tokens& t, int rows) const {
    if (t.size() < 2) Fail("a pattern line is a channel and a track, or an event");
    Placement lay;
    lay.Channel = ChannelNamed(t[0]);
    std::optional<int> track = FindByName(score_.Tracks, t[1]);
    if (!track) Fail("unknown track '" + Cut(t[1]) + "'");
    lay.Track = *track;
    for (size_t i = 2; i < t.size(); ++i) {
      // A 'from' or 'to' as the last word has no row and ends in the error below. For 'to',
      // emplace() creates the value and returns a reference to it, so both arms of the conditional
      // can be assigned.
      if ((t[i] == "from" || t[i] == "to") && i + 1 < t.size()) {
        std::optional<int> row = ParseNumber(t[i + 1]);
        if (!row || *row >= rows) Fail("'" + Cut(t[i]) + "' needs a row of the pattern");
        (t[i] == "from" ? lay.From : lay.To.emplace()) = *row;
        ++i;
      } else if (t[i] == "volume" && i + 1 < t.size()) {
        std::optional<int> volume = ParseNumber(t[++i]);
        if (!volume || *volume > 64) Fail("'volume' needs a number from 0 to 64");
        lay.Volume = static_cast<uint8_t>(*volume);
      } else if ((t[i][0] == '+' || t[i][0] == '-') && ParseNumber(t[i].substr(1))) {
        // The sign is split off because ParseNumber refuses negative numbers: "-12" gives 12 * -1.
        lay.Transpose = *ParseNumber(t[i].substr(1)) * (t[i][0] == '-' ? -1 : 1);
      } else {
        Fail("'" + Cut(t[i]) + "' is no transposition (+N, -N), 'from R', 'to R' or 'volume N'");
      }
    }
    // Checked after the loop because the options may come in either order. Equal rows are allowed
    // and cover a single row.
    if (lay.To && *lay.To < lay.From) Fail("'to' lies before 'from'");
    return lay;
  }

  // "<pattern> [; <pattern line>]..."
  void SectionLine(const Tokens& t) {
    OrderEntry entry;
    std::optional<int> pattern = FindByName(score_.Patterns, t[0]);
    if (!pattern) Fail("unknown pattern '" + Cut(t[0]) + "'");
    entry.Pattern = *pattern;
    entry.At = place_;
    // Overlays are held to the length of the pattern they lie on.
    int rows = score_.Patterns[*pattern].Rows;
    size_t at = 1;
    while (at < t.size()) {
      // Tokens are split at blanks only, so the ';' must stand as a word of its own.
      if (t[at] != ";") Fail("what is laid over an order position follows a ';'");
      // In "verse ; 0 lead C-4 ; bass riff" the first pass takes tokens 2 to 4 and stops at the
      // ';' in 5; the second finds no further ';', so end becomes the token count and the loop
      // finishes.
      size_t end = std::find(t.begin() + at + 1, t.end(), ";") - t.begin();
      ItemsOf(Tokens(t.begin() + at + 1, t.begin() + end), rows, entry.Overlays);
      at = end;
    }
    score_.Sections.back().Entries.push_back(entry);
  }

  // Not owned; the score must outlive the parser.
  Score& score_;
  Place place_;
  Place open_;
  Block block_ = Block::kNone;
  std::optional<int> default_instrument_;
  int left_channels_ = 0;
  int right_channels_ = 0;
};

}  // namespace

Score ParseScore(const std::vector<ScoreText>& texts) {
  Score score;
  // One parser serves all the texts, so a file may use names from those before it, and their order
  // matters.
  Parser parser(score);
  for (const ScoreText& text : texts) parser.File(text);
  return score;
}

}  // namespace song
