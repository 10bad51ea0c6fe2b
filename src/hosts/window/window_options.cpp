#include "hosts/window/window_options.h"

#include <cstdio>

#include "hosts/common/capture_folder.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_preferences.h"

namespace {

const Option<WindowOptions> kOptions[] = {
    {{"--module", "", "FILE"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Files.Module); }},
    {{"--pictures", "", "FILE"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Files.Pictures); }},
    {{"--full-screen", "", ""},
     [](std::string_view, WindowOptions& o) { return SetFlag(o.FullScreen); }},
    {{"--calm", "", ""}, [](std::string_view, WindowOptions& o) { return SetFlag(o.Calm); }},
    {{"--captures", "", "DIR"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Captures); }},
};

std::string ChordLines() {
  std::string lines;
  for (const HostChord& chord : HostChords()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-15s %s\n", chord.Keys, chord.Does);
    lines += line;
  }
  return lines;
}

}  // namespace

WindowCommandLine ParseWindowOptions(std::span<const char* const> args) {
  WindowCommandLine line;
  ParsedCommandLine parsed = ParseOptions<WindowOptions>(
      args, kOptions, {false, "quarrytone takes options only; see --help"}, line.Options);
  line.Action = parsed.Action;
  line.Message = std::move(parsed.Message);
  return line;
}

std::string WindowHelpText() {
  return "Usage: quarrytone [OPTION]...\n"
         "Runs the show in real time in a window with sound, from the current folder.\n"
         "Without a display it runs in the terminal, without a sound device silent. The\n"
         "console text goes to standard output.\n"
         "\n"
         "  --module FILE     play this S3M module (default: speed-up.s3m here)\n"
         "  --pictures FILE   show the pictures of this picture file (default:\n"
         "                    quarrytn.dat here)\n"
         "  --full-screen     start in full screen\n"
         "  --calm            hold pictures back so that the screen flashes at most\n"
         "                    three times a second (default: off; Ctrl+L switches)\n"
         "  --captures DIR    where Ctrl+S and Ctrl+R save (default:\n"
         "                    " +
         CaptureFolder::DefaultFolder().string() +
         ")\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n"
         "Keys: any key ends the show, as on the PC, but for the window's own, which\n"
         "never reach the show: F11 or Alt+Enter switches full screen, Pause pauses,\n"
         "and these chords:\n" +
         ChordLines() +
         "The window stays on the last screen until a key or the close button. The\n"
         "volume and mute are remembered in " +
         PreferencesFile().string() +
         ".\n"
         "\n"
         "Warning: the show flashes the full screen at up to 10 times a second.\n"
         "\n"
         "Exit status: the show's own exit code (0 also when the window is closed or\n"
         "Ctrl+Q quits); 64 bad usage; 130 stopped by SIGINT, 143 by SIGTERM.\n";
}
