#include "hosts/window/window_options.h"

namespace {

constexpr size_t kHelpColumn = 20;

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
};

}  // namespace

WindowCommandLine ParseWindowOptions(std::span<const char* const> args) {
  WindowCommandLine line;
  ParsedCommandLine parsed = ParseOptions<WindowOptions>(
      args, kOptions, {false, "quarrytone takes options only; see --help"}, line.Options);
  line.Action = parsed.Action;
  line.Message = std::move(parsed.Message);
  return line;
}

std::string WindowHelpText(const std::optional<std::filesystem::path>& default_show) {
  return "Usage: quarrytone [OPTION]...\n"
         "Runs the show in real time in a window with sound.\n"
         "Without a display it runs in the terminal, without a sound device silent. The\n"
         "console text goes to standard output.\n"
         "\n" +
         OptionsHelp(kOptions, kHelpColumn) + StandardOptionsHelp(kHelpColumn, false) +
         "\n"
         "Show files:\n" +
         ShowFilesHelp(default_show) +
         "\n"
         "Keys: any key ends the show, as on the PC; F11 or Alt+Enter switches full\n"
         "screen; Pause stops the show's time and its sound until pressed\n"
         "again. The window stays on the last screen until a key or the close button.\n"
         "\n"
         "Warning: the show flashes the full screen at up to 10 times a second.\n"
         "\n"
         "Exit status: the show's own exit code (0 also when the window is closed); 64\n"
         "bad usage; 130 stopped by SIGINT, 143 by SIGTERM.\n";
}
