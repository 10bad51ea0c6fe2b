// quarrytone in a web page: the show's runs one after the other, each on a
// fresh machine whose DOS folder holds the files the page put there. A seek
// is a new run too: from power-on, flat out and unseen, to its target, with
// the keys pressed before the target pressed again at their times.
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "driver/driver.h"
#include "driver/file_names.h"
#include "hosts/common/console_once.h"
#include "hosts/common/hook_fan_out.h"
#include "hosts/common/last_screen.h"
#include "hosts/common/show_files.h"
#include "hosts/common/song_map.h"
#include "hosts/common/stretch_gate.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"
#include "player/player.h"

namespace {

#include "default_song_map.inc"  // made by the build

// The folder the page writes the module and the pictures into.
constexpr const char* kShowFolder = "/show";

SongPosition ReadPosition() {
  return SongPosition{PlayerPosition.OrderPosition, PlayerPosition.Row};
}

// The map of the files now in the folder: the build's for the default show,
// else walked here (one whole run, before the first one is seen).
SongMap ShowSongMap() {
  const std::filesystem::path folder = kShowFolder;
  if (ShowFingerprint(folder / kModuleFileName, folder / kPictureFileName) ==
      kMappedShowFingerprint) {
    SongMap map;
    map.Changes.assign(std::begin(kMappedShowChanges), std::end(kMappedShowChanges));
    map.End = kMappedShowEnd;
    map.Ends = kMappedShowEnds;
    return map;
  }
  MachineConfig config;
  config.Directory = kShowFolder;
  config.StopAt = kLongestSongWalk;
  return WalkSong(config, Program{ZeroSystemGlobals, Main}, ReadPosition, {});
}

// Hands the page the map of the files now in the folder.
void MapSong() {
  const SongMap map = ShowSongMap();
  std::vector<double> triples;
  triples.reserve(3 * map.Changes.size());
  for (const SongMap::Change& change : map.Changes) {
    triples.push_back(static_cast<double>(change.At) / kMillisecond);
    triples.push_back(change.Position.Order);
    triples.push_back(change.Position.Row);
  }
  page::SongMap(triples.data(), map.Changes.size(), static_cast<double>(map.End) / kMillisecond,
                map.Ends);
}

// The console's text, to the page.
class PageText : public HostHooks {
 public:
  bool WantsFrames() const override { return false; }
  bool WantsTrace() const override { return false; }
  void Console(std::string_view utf8) override { page::Text(utf8); }
};

// One run, seen from `from` on (a seek's, which says when it gets there, when
// `seek`); returns what the page asks for next. `text` lasts across a seek's
// runs.
NewRunRequested RunOnce(Time from, bool seek, std::vector<KeyPress>& keys, ConsoleOnce& text) {
  WebHost host;
  text.Restart();
  StretchGate gate(host, from);
  HookFanOut hooks;
  hooks.Add(&text);
  hooks.Add(&gate);
  MachineConfig config;
  config.Directory = kShowFolder;
  Machine pc(config, &hooks);
  host.Attach(&pc, &keys);
  gate.Attach(&pc);
  if (seek) {
    gate.OnArrival([](Time now) { page::SeekArrived(static_cast<double>(now) / kMillisecond); });
  }
  for (const KeyPress& key : keys) pc.ScheduleKey(key.At, key.Code);
  const RunResult result = pc.Run(Program{ZeroSystemGlobals, Main});
  HandOverLastScreen(pc);
  host.Flush(pc.Now());
  page::RunEnded(result.ExitCode, ExplainFailedRun(result.ExitCode, pc.Files(), config));
  return NewRunFrom(page::WaitForNewRun());
}

}  // namespace

int main() {
  std::vector<KeyPress> keys;  // of the run being seen, for a seek
  PageText page_text;
  std::unique_ptr<ConsoleOnce> text;
  NewRunRequested next{-1};
  for (;;) {
    if (next.SeekTo < 0) {
      keys.clear();
      text = std::make_unique<ConsoleOnce>(page_text);
      MapSong();
    } else {
      // The keys before the target are the run's history; later ones have
      // not come yet.
      std::erase_if(keys, [&next](const KeyPress& key) { return key.At >= next.SeekTo; });
    }
    try {
      next = RunOnce(std::max<Time>(next.SeekTo, 0), next.SeekTo >= 0, keys, *text);
    } catch (const NewRunRequested& request) {
      next = request;  // new files, Play again, or a seek
    }
  }
}
