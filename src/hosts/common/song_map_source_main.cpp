// quarrytone-song-map-source MODULE PICTURES FILE: walks the show of these
// two files natively and writes its song map as C++ for the web page, which
// then starts the default show at once instead of walking it first (a walk
// is one whole run of the machine in WebAssembly).
#include <cinttypes>
#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "driver/file_names.h"
#include "hosts/common/song_map.h"
#include "player/player.h"
#include "support/exit_codes.h"
#include "support/output_file.h"

namespace {

std::string Line(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string MapSource(uint64_t fingerprint, const SongMap& map) {
  std::string text =
      "// Made by the build (src/hosts/common/song_map_source_main.cpp): the\n"
      "// default show's song map, walked natively.\n";
  text += Line("constexpr uint64_t kMappedShowFingerprint = 0x%016" PRIx64 "u;\n", fingerprint);
  text += Line("constexpr Time kMappedShowEnd = %" PRId64 ";\n", static_cast<int64_t>(map.End));
  text += Line("constexpr bool kMappedShowEnds = %s;\n", map.Ends ? "true" : "false");
  text += "constexpr SongMap::Change kMappedShowChanges[] = {\n";
  for (const SongMap::Change& change : map.Changes) {
    text += Line("    {%" PRId64 ", {%u, %u}},\n", static_cast<int64_t>(change.At),
                 unsigned{change.Position.Order}, unsigned{change.Position.Row});
  }
  return text + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quarrytone-song-map-source MODULE PICTURES FILE\n");
    return exit_codes::kUsage;
  }
  const std::optional<uint64_t> fingerprint = ShowFingerprint(argv[1], argv[2]);
  if (!fingerprint) {
    std::fprintf(stderr, "quarrytone-song-map-source: cannot read %s or %s\n", argv[1], argv[2]);
    return exit_codes::kFailure;
  }
  MachineConfig config;
  config.StandIns = {{kModuleFileName, argv[1]}, {kPictureFileName, argv[2]}};
  config.StopAt = kLongestSongWalk;
  const SongMap map =
      WalkSong(config, Program{ZeroSystemGlobals, Main},
               [] {
                 return SongPosition{PlayerPosition.OrderPosition, PlayerPosition.Row};
               },
               {});
  if (map.Changes.empty()) {  // a run that never reached the player has no map to give
    std::fprintf(stderr, "quarrytone-song-map-source: the run never played the song\n");
    return exit_codes::kFailure;
  }
  const std::string source = MapSource(*fingerprint, map);
  if (std::string error = WriteWholeFile(argv[3], source.data(), source.size()); !error.empty()) {
    std::fprintf(stderr, "quarrytone-song-map-source: %s\n", error.c_str());
    return exit_codes::kWriteFailed;
  }
  return 0;
}
