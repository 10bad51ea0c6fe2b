#include "hosts/record/record_options.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "hosts/record/number_parse.h"

namespace {

struct OptionSpec {
  std::string_view Name;
  std::string_view ValueName;  // empty for a flag
  // Applies the value; returns an empty string or what is wrong with the value.
  std::string (*Apply)(std::string_view value, CommandLine& line);
};

std::string BadNumber(std::string_view value, std::string_view kind) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + std::string.
  std::string message(1, '\'');
  message.append(value).append("' is not ").append(kind);
  return message;
}

std::string ApplyPath(std::optional<std::filesystem::path>& slot, std::string_view value) {
  if (value.empty()) return "the name is empty";
  slot = std::filesystem::path(value);
  return {};
}

std::string ApplySeconds(std::string_view value, Time& slot) {
  auto time = ParseSeconds(value);
  if (!time) return BadNumber(value, "a number of seconds (such as 12 or 2.5)");
  slot = *time;
  return {};
}

constexpr std::array<OptionSpec, 12> kOptions{{
    {"--wav", "FILE",
     [](std::string_view v, CommandLine& l) { return ApplyPath(l.Options.Wav, v); }},
    {"--frames", "DIR",
     [](std::string_view v, CommandLine& l) { return ApplyPath(l.Options.Frames, v); }},
    {"--video", "FILE",
     [](std::string_view v, CommandLine& l) { return ApplyPath(l.Options.Video, v); }},
    {"--trace", "FILE",
     [](std::string_view v, CommandLine& l) { return ApplyPath(l.Options.Trace, v); }},
    {"--key-at", "SECONDS",
     [](std::string_view v, CommandLine& l) {
       Time at = 0;
       std::string error = ApplySeconds(v, at);
       if (error.empty()) l.Options.KeyPresses.push_back(at);
       return error;
     }},
    {"--max-seconds", "SECONDS",
     [](std::string_view v, CommandLine& l) { return ApplySeconds(v, l.Options.Machine.StopAt); }},
    {"--no-card", "",
     [](std::string_view, CommandLine& l) {
       l.Options.Machine.CardPresent = false;
       return std::string();
     }},
    {"--card-base", "HEX",
     [](std::string_view v, CommandLine& l) {
       auto base = ParseHex(v, 0xFFFF);
       if (!base) return BadNumber(v, "a port number in hex from 210 to 280");
       l.Options.Machine.CardBase = static_cast<uint16_t>(*base);
       return std::string();
     }},
    {"--card-memory", "KIB",
     [](std::string_view v, CommandLine& l) {
       auto kib = ParseDecimal(v, UINT32_MAX);
       if (!kib) return BadNumber(v, "a size in KiB (256, 512, 768 or 1024)");
       l.Options.Machine.CardMemoryKib = static_cast<uint32_t>(*kib);
       return std::string();
     }},
    {"--heap", "BYTES",
     [](std::string_view v, CommandLine& l) {
       auto bytes = ParseDecimal(v, UINT32_MAX);
       if (!bytes) return BadNumber(v, "a size in bytes");
       l.Options.Machine.HeapBytes = static_cast<uint32_t>(*bytes);
       return std::string();
     }},
    {"--help", "",
     [](std::string_view, CommandLine& l) {
       l.Action = CommandLineAction::kHelp;
       return std::string();
     }},
    {"--version", "",
     [](std::string_view, CommandLine& l) {
       l.Action = CommandLineAction::kVersion;
       return std::string();
     }},
}};

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

CommandLine BadUsage(std::string message) {
  CommandLine line;
  line.Action = CommandLineAction::kBadUsage;
  line.Message = std::move(message);
  return line;
}

}  // namespace

CommandLine ParseRecordOptions(std::span<const char* const> args) {
  CommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      return BadUsage("unexpected argument '" + std::string(arg) +
                      "' (the recorder takes options only; see --help)");
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const OptionSpec* option = FindOption(name);
    if (option == nullptr) {
      return BadUsage("unknown option '" + std::string(name) + "' (see --help)");
    }
    std::string_view value;
    if (option->ValueName.empty()) {
      if (inline_value) return BadUsage(std::string(name) + " takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return BadUsage(std::string(name) + " needs a value (" + std::string(option->ValueName) +
                      ")");
    }
    if (std::string error = option->Apply(value, line); !error.empty()) {
      return BadUsage(std::string(name) + ": " + error);
    }
  }
  if (line.Action == CommandLineAction::kRun) {
    if (auto problem = ValidateConfig(line.Options.Machine)) return BadUsage(*problem);
  }
  return line;
}

std::string RecordHelpText() {
  const MachineConfig defaults;
  char machine[640];
  std::snprintf(machine, sizeof machine,
                "Machine:\n"
                "  --no-card              run without the sound card (default: card present)\n"
                "  --card-base HEX        the card's I/O port base, 210 to 280 in steps of 10\n"
                "                         (default: %X)\n"
                "  --card-memory KIB      card memory in KiB: 256, 512, 768 or 1024 "
                "(default: %u)\n"
                "  --heap BYTES           conventional memory free for the show, 0 to 655360\n"
                "                         (default: %u)\n",
                defaults.CardBase, defaults.CardMemoryKib, defaults.HeapBytes);
  return std::string(
             "Usage: quarrytone-record [OPTION]...\n"
             "Runs the show in the current folder in virtual time, as fast as it can go, and\n"
             "records it to files. The show's console text goes to standard output.\n"
             "\n"
             "Outputs (default: none):\n"
             "  --wav FILE             the card's stereo output: 16-bit PCM WAV at the card's "
             "rate\n"
             "  --frames DIR           one PNG per displayed frame that differs from the one\n"
             "                         before, named by its 8-digit frame number (the folder is\n"
             "                         created)\n"
             "  --video FILE           the show as a video with its sound, through ffmpeg\n"
             "  --trace FILE           every port access, one a line: machine time in "
             "microseconds,\n"
             "                         in/out/out16, port and value in hex\n"
             "Run:\n"
             "  --key-at SECONDS       a space bar press at that machine time (may be given "
             "more\n"
             "                         than once; default: no key)\n"
             "  --max-seconds SECONDS  stop the run at that machine time with exit status 124\n"
             "                         (default: run until the show ends)\n") +
         machine +
         "Other:\n"
         "  --help                 show this help and exit\n"
         "  --version              show the version and exit\n"
         "  --                     end of options\n"
         "\n"
         "Exit status: the show's own exit code; 124 stopped at --max-seconds; 64 bad usage\n"
         "(or ffmpeg missing for --video); 73 an output could not be created; 74 an output\n"
         "failed while being written.\n";
}

std::string RecordVersionText() { return "quarrytone-record " QUARRYTONE_VERSION "\n"; }
