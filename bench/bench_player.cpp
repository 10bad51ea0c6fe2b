// The player on the machine in virtual time, collecting the card's audio:
// machine seconds played per host second. "Player" runs only what the music
// needs (card, module, channels, timer); "System" runs the whole program with
// its show. Modules: the real songs in QUARRYTONE_MODULES_DIR (default
// ../shared/modules beside the source tree) or, without them, a generated one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "card/card.h"
#include "driver/driver.h"
#include "machine/host_hooks.h"
#include "machine/machine.h"
#include "module/song_data.h"
#include "player/player.h"
#include "s3m_writer.h"
#include "show/picture_format.h"

namespace {

// Every iteration plays this much machine time. The figure also scales the machine_s_per_s
// counter, so the run length and the report stay in step.
constexpr Time kMachineSeconds = 30;
constexpr uint32_t kPictureFileBytes = kPictureFileSize;

// Counts the frames handed over during one run. Run builds a new one for each iteration, so the
// count starts at zero each time.
class CountAudio : public HostHooks {
 public:
  uint64_t Frames = 0;
  void Audio(const int16_t* stereo, size_t frames, double) override {
    benchmark::DoNotOptimize(stereo);
    Frames += frames;
  }
};

// Without the variable, three parent_path steps drop the file name, the bench folder and the
// source tree's own folder: /x/tree/bench/bench_player.cpp leads to /x/shared/modules.
std::filesystem::path ModulesDir() {
  if (const char* dir = getenv("QUARRYTONE_MODULES_DIR")) return dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shared" /
         "modules";
}

// Eight channels of arpeggios, slides and volume changes over four patterns.
std::vector<uint8_t> GeneratedSong() {
  s3m::Module song;
  song.ChannelSettings = s3m::StandardChannelSettings(8);
  song.Orders = {0, 1, 2, 3, s3m::kOrderEnd};
  s3m::Instrument wave{.Loop = true, .LoopBegin = 0, .LoopEnd = 2000, .Volume = 40};
  // The values run from 28 to 227, so the cast never wraps: i = 5 gives 128 + 185 - 100 = 213, and
  // i = 6 gives 128 + 22 - 100 = 50. The wave repeats every 200 bytes, so the 2000-byte loop holds
  // ten whole periods and joins up without a step.
  for (int i = 0; i < 2000; ++i)
    wave.Data.push_back(static_cast<uint8_t>(128 + (i * 37 % 200) - 100));
  song.Instruments.push_back(wave);
  const char commands[] = {'J', 'E', 'F', 'D'};
  for (int p = 0; p < 4; ++p) {
    s3m::Pattern pattern;
    for (uint8_t row = 0; row < 64; row += 2) {
      for (uint8_t channel = 0; channel < 8; ++channel) {
        // The remainders keep octaves within 3 to 5 and semitones within 0 to 11. Channel 4 on row
        // 2 of pattern 1 gets octave 4, semitone 7 and command 'E'. Adding the pattern number
        // moves each channel to the next command, so over the four patterns it plays all of them.
        pattern.Events.push_back({.Row = row,
                                  .Channel = channel,
                                  .Note = s3m::Note(3 + channel % 3, (row + channel + p) % 12),
                                  .Instrument = 1,
                                  .Command = s3m::Command(commands[(channel + p) % 4]),
                                  .Info = 0x23});
      }
    }
    song.Patterns.push_back(pattern);
  }
  return s3m::Build(song);
}

// A file that cannot be opened gives an empty vector, not an error, which is why RegisterAll
// checks that the path exists first.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A folder holding the module as speed-up.s3m and an all-empty picture file.
class ShowFolder {
 public:
  explicit ShowFolder(const std::vector<uint8_t>& module) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-player-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the folder's real name is in the pattern only
    // after the call.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    WriteFile(path_ / "speed-up.s3m", module);
    WriteFile(path_ / "quarrytn.dat", std::vector<uint8_t>(kPictureFileBytes, 0));
  }
  ~ShowFolder() {
    std::error_code error;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The music alone: what the start-up does for it, then play until stopped.
void PlayerOnly() {
  // Detection must come first: it sets CardBase, and the register writes of ResetCard go to ports
  // relative to it.
  DetectCard();
  ResetCard();
  LoadModule("speed-up.s3m");
  SetupChannels();
  InstallTimer();
  // The loop has no exit of its own; the machine's StopAt ends the run, and that is the ending Run
  // expects.
  for (;;) DelayMilliseconds(1000);
}

// Measures one module with one entry point. The folder is written once, outside the timed loop,
// while building the machine is part of each timed iteration.
void Run(benchmark::State& state, const std::vector<uint8_t>& module, void (*main)()) {
  ShowFolder folder(module);
  MachineConfig config;
  config.Directory = folder.Path();
  config.StopAt = kMachineSeconds * kSecond;
  uint64_t frames = 0;
  for (auto _ : state) {
    CountAudio hooks;
    Machine machine(config, &hooks);
    // The system's globals, such as CardBase, belong to the process and outlive a Machine, so they
    // are zeroed before each run; otherwise an iteration would start with what the last one left.
    const RunResult result = machine.Run(Program{ZeroSystemGlobals, main});
    // An exit or a failure report before StopAt would make the rate below wrong, as it credits
    // each iteration with the full 30 seconds.
    if (!result.Stopped) state.SkipWithError("the run ended before its time");
    frames += hooks.Frames;
  }
  // kIsRate divides by the measured time: ten iterations are 300 machine seconds, and if they take
  // 2 seconds the counter shows 150.
  state.counters["machine_s_per_s"] = benchmark::Counter(
      static_cast<double>(kMachineSeconds * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void RegisterAll() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> modules;
  for (const char* name : {"data_jack.s3m", "inside_out.s3m"}) {
    const std::filesystem::path path = ModulesDir() / name;
    // A missing song is skipped on its own, so the generated module is used only when neither is
    // there.
    if (std::filesystem::exists(path)) modules.emplace_back(name, ReadFile(path));
  }
  if (modules.empty()) modules.emplace_back("generated", GeneratedSong());
  for (const auto& [name, bytes] : modules) {
    // The benchmark keeps its own copy of the bytes, so the local list may go away before the
    // benchmarks run.
    benchmark::RegisterBenchmark(("Player/" + name).c_str(), Run, bytes, PlayerOnly)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("System/" + name).c_str(), Run, bytes, Main)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
