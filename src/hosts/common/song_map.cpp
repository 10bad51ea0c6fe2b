/*
 * Runs the whole show on a machine of its own to learn when each song position is reached, then
 * answers questions about time and position from that record. WalkSong attaches a PositionWatch,
 * which adds an entry to the map's Changes whenever the position read differs from the last. The
 * lookups search that list in the order it was recorded, so it must stay sorted by time. The rest
 * gives a module and picture pair its fingerprint and turns times and positions into text and
 * back.
 */
#include "hosts/common/song_map.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/number_parse.h"

namespace {

// Looks at the position each time the machine calls Pace or Idle. It holds references only, so the
// reader and the map must outlive the run.
class PositionWatch : public HostHooks {
 public:
  PositionWatch(const PositionReader& read, SongMap& map) : read_(read), map_(map) {}
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  void Pace(Time now) override { Look(now); }
  Time Idle(Time now, Time next_event) override {
    Look(now);
    return next_event;
  }

 private:
  void Look(Time now) {
    const SongPosition position = read_();
    // Skips repeats, so neighbouring entries always differ. The first look is always recorded, and
    // a position the song returns to later gets a new entry.
    if (!map_.Changes.empty() && map_.Changes.back().Position == position) return;
    map_.Changes.push_back({now, position});
  }

  const PositionReader& read_;
  SongMap& map_;
};

}  // namespace

SongMap WalkSong(const MachineConfig& config, const Program& program, const PositionReader& read,
                 const std::vector<KeyPress>& keys) {
  SongMap map;
  PositionWatch watch(read, map);
  // Declared after the watch it points to, so it is destroyed first. The keys are scheduled before
  // Run, which plays the song through.
  Machine machine(config, &watch);
  for (const KeyPress& key : keys) machine.ScheduleKey(key.At, key.Code);
  const RunResult result = machine.Run(program);
  map.End = result.EndedAt;
  map.Ends = !result.Stopped;
  map.ExitCode = result.ExitCode;
  return map;
}

std::optional<uint64_t> ShowFingerprint(const std::filesystem::path& module,
                                        const std::filesystem::path& pictures) {
  uint64_t hash = 0xcbf29ce484222325;
  // The exclusive or comes before the multiplication, which wraps modulo 2 to the 64th, so the
  // order of the bytes counts and swapping the two files changes the result.
  auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3; };
  for (const std::filesystem::path* path : {&module, &pictures}) {
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    uint64_t size = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it, ++size)
      mix(static_cast<uint8_t>(*it));
    if (in.bad()) return std::nullopt;
    // The size ends each file's part, so bytes moved from one file to the
    // other give another number.
    for (int shift = 0; shift < 64; shift += 8) mix(static_cast<uint8_t>(size >> shift));
  }
  return hash;
}

// A row the song skipped gives the next recorded one of the same order: with 5:0 and 5:2 recorded,
// 5:1 gives the time of 5:2. An order that was not recorded gives nothing.
std::optional<Time> SongMap::TimeOf(SongPosition position) const {
  for (const Change& change : Changes) {
    if (change.Position.Order == position.Order && change.Position.Row >= position.Row)
      return change.At;
  }
  return std::nullopt;
}

// Unlike TimeOf, takes a later order when the wanted one was skipped: if the song goes from 7 to
// 9, asking for 8 gives the time of 9.
std::optional<Time> SongMap::TimeOfOrder(uint8_t order) const {
  for (const Change& change : Changes) {
    if (change.Position.Order >= order) return change.At;
  }
  return std::nullopt;
}

// Finds the first change later than t and steps back one, so a time equal to a change's already
// has its position. Before the first change there is nothing to step back to, and the default
// position is returned.
SongPosition SongMap::PositionAt(Time t) const {
  auto after = std::upper_bound(Changes.begin(), Changes.end(), t,
                                [](Time at, const Change& change) { return at < change.At; });
  return after == Changes.begin() ? SongPosition{} : std::prev(after)->Position;
}

// Cuts down to whole tenths without rounding, and takes negative times as 0. 754 tenths give
// "1:15.4".
std::string ClockText(Time t, bool with_tenths) {
  const int64_t tenths = std::max<Time>(t, 0) / (kSecond / 10);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  std::string clock = text;
  // Drops the point and the single digit after it, leaving "1:15".
  if (!with_tenths) clock.resize(clock.size() - 2);
  return clock;
}

std::string ParseSongPosition(std::string_view text, SongPosition& position) {
  const size_t colon = text.find(':');
  uint64_t order = 0, row = 0;
  // Without a colon, substr takes the whole text as the order and the row stays 0. `position` is
  // written only when both numbers are good.
  const bool good = ParseDecimal(text.substr(0, colon), 255, order) == NumberFault::kNone &&
                    (colon == std::string_view::npos ||
                     ParseDecimal(text.substr(colon + 1), 63, row) == NumberFault::kNone);
  if (!good)
    return "'" + std::string(text) +
           "' is not an order position 0 to 255 with an optional row 0 to 63 (such as 42 or 42:16)";
  position = {static_cast<uint8_t>(order), static_cast<uint8_t>(row)};
  return {};
}

// 42 and 16 give "order 42, row 16", the long form for readers, not the "42:16" that
// ParseSongPosition takes.
std::string PositionText(SongPosition position) {
  return "order " + std::to_string(position.Order) + ", row " + std::to_string(position.Row);
}
