/*
 * Turns the window program's arguments into a WindowOptions and builds its help text. One table,
 * kOptions, serves both: ParseOptions applies its setters to the options, and OptionsHelp prints
 * its descriptions, so a new entry shows up in the parser and in the help together. Operands left
 * after the options go to TakeShowFile, which works on the same Files that --module and --pictures
 * fill.
 */
#include "hosts/window/window_options.h"

#include <cstdio>

#include "hosts/common/capture_folder.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_preferences.h"

namespace {

// Passed to both option lists in the help, so that the table's options and the standard ones share
// one layout.
constexpr size_t kHelpColumn = 20;

// Each setter writes straight into the WindowOptions being filled. The lambdas capture nothing, so
// all state lives in that object and the table can stay constant.
const Option<WindowOptions> kOptions[] = {
    {{"--module", "", "FILE"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Files.Module); },
     "play this S3M module"},
    {{"--pictures", "", "FILE"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Files.Pictures); },
     "show the pictures of this picture file"},
    {{"--full-screen", "", ""},
     [](std::string_view, WindowOptions& o) { return SetFlag(o.FullScreen); },
     "start in full screen"},
    {{"--calm", "", ""},
     [](std::string_view, WindowOptions& o) { return SetFlag(o.Calm); },
     "hold pictures back so that the screen flashes at most\n"
     "three times a second (default: off; Ctrl+L switches)"},
    {{"--captures", "", "DIR"},
     [](std::string_view v, WindowOptions& o) { return PathValue(v, o.Captures); },
     "where Ctrl+S and Ctrl+R save (default: the captures\n"
     "folder named below)"},
};

std::string ChordLines() {
  std::string lines;
  for (const HostChord& chord : HostChords()) {
    // The keys are padded to 15 columns. A row has to fit in 159 characters, newline included,
    // since snprintf cuts off whatever is beyond that.
    char line[160];
    std::snprintf(line, sizeof line, "  %-15s %s\n", chord.Keys, chord.Does);
    lines += line;
  }
  return lines;
}

}  // namespace

WindowCommandLine ParseWindowOptions(std::span<const char* const> args) {
  WindowCommandLine line;
  ParsedCommandLine parsed = ParseOptions<WindowOptions>(args, kOptions, {}, line.Options);
  line.Action = parsed.Action;
  line.Message = std::move(parsed.Message);
  // Operands are looked at only for a real run; otherwise the parser's own action and message go
  // back unchanged.
  if (line.Action != CommandLineAction::kRun) return line;
  for (const std::string& operand : parsed.Operands) {
    // The first operand with a problem ends the loop and its message is the one reported. Files
    // set before it stay in Options, so a caller has to check Action before using them.
    if (std::string problem = TakeShowFile(operand, line.Options.Files); !problem.empty()) {
      line.Action = CommandLineAction::kBadUsage;
      line.Message = std::move(problem);
      break;
    }
  }
  return line;
}

// The settings and captures paths are worked out at each call, so the text names the places that
// apply in the current environment.
std::string WindowHelpText(const std::optional<std::filesystem::path>& default_show) {
  return "Usage: quarrytone [OPTION]... [FILE]...\n"
         "Runs the show in real time in a window with sound, from the current folder.\n"
         "Without a display it runs in the terminal, without a sound device silent. The\n"
         "console text goes to standard output.\n"
         "\n"
         "A FILE is played in place of the default module when it has the S3M\n"
         "signature (SCRM at byte 44), else shown as the pictures; one of each. A\n"
         "file dropped onto the window starts the show again with it, told the same way.\n"
         "\n" +
         OptionsHelp(kOptions, kHelpColumn) + StandardOptionsHelp(kHelpColumn, false) +
         "\n"
         "Show files:\n" +
         ShowFilesHelp(default_show) +
         "\n"
         "Keys: any key ends the show, as on the PC, but for the window's own, which\n"
         "never reach the show: F11 or Alt+Enter switches full screen, Pause pauses,\n"
         "and these chords:\n" +
         ChordLines() +
         "The window stays on the last screen until a key or the close button. The\n"
         "volume and mute are remembered in " +
         PreferencesFile().string() +
         "; captures\n"
         "go to " +
         CaptureFolder::DefaultFolder().string() +
         ".\n"
         "\n"
         "Warning: the show flashes the full screen at up to 10 times a second.\n"
         "\n"
         "Exit status: the show's own exit code (0 also when the window is closed or\n"
         "Ctrl+Q quits); 64 bad usage; 130 stopped by SIGINT, 143 by SIGTERM.\n";
}
