// The command line of every program and tool here, parsed one way: long
// options ("--name VALUE" or "--name=VALUE"), a few short ones ("-o VALUE"),
// "--" to end the options, --help and --version, and operands where the
// program takes them. Bad usage is one line without the program's name; the
// program prints it after its name and exits with exit_codes::kUsage.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/number_parse.h"

enum class CommandLineAction { kRun, kHelp, kVersion, kBadUsage };

struct ParsedCommandLine {
  CommandLineAction Action = CommandLineAction::kRun;
  std::string Message;                // for kBadUsage
  std::vector<std::string> Operands;  // the arguments that are not options
};

// A program's parsed line with its settings.
template <typename Settings>
struct CommandLineOf {
  CommandLineAction Action = CommandLineAction::kRun;
  Settings Options;
  std::string Message;  // for kBadUsage: one line, without the program name
  ParsedCommandLine Parsed() const { return {Action, Message, {}}; }
};

struct OptionName {
  std::string_view Long;       // "--wav"
  std::string_view Short;      // "-o", or empty
  std::string_view ValueName;  // "FILE"; empty for a flag
};

// Whether operands are taken: when not, `refusal` says so after "unexpected
// argument 'X' (".
struct OperandRule {
  bool Allowed = true;
  std::string_view Refusal;
};

// The core of ParseOptions: `apply(i, value)` sets option i and returns an
// empty string or what is wrong with the value.
ParsedCommandLine ParseCommandLine(
    std::span<const char* const> args, std::span<const OptionName> names, OperandRule operands,
    const std::function<std::string(size_t, std::string_view)>& apply);

struct NoMore {};

// One option of a program whose settings are a `Settings`, with its lines in
// the program's --help; `More` is whatever else the program keeps of it.
template <typename Settings, typename Extra = NoMore>
struct Option {
  OptionName Name;
  std::string (*Apply)(std::string_view value, Settings& settings);
  // What it does, for --help: further lines after "\n"; "{}" stands for
  // what Default returns.
  std::string_view Help;
  std::string_view Section;  // the heading it comes under in --help; empty for none
  std::string (*Default)() = nullptr;
  Extra More{};
};

// `options` is an array or span of Option rows.
template <typename Settings, typename Rows>
ParsedCommandLine ParseOptions(std::span<const char* const> args, const Rows& options,
                               OperandRule operands, Settings& settings) {
  std::vector<OptionName> names;
  for (const auto& option : options) names.push_back(option.Name);
  return ParseCommandLine(args, names, operands, [&](size_t i, std::string_view value) {
    return std::data(options)[i].Apply(value, settings);
  });
}

// "NAME VERSION (commit DESCRIBE)": the project's version and the commit the
// build was made from, as `git describe` names it.
std::string VersionLine(std::string_view name);

// One option's lines in --help: "  --name VALUE" padded to `column`, then
// `help`, its further lines indented to the column.
std::string OptionHelp(const OptionName& name, std::string_view help, size_t column);

// Every row's lines, under its section's heading where the heading changes.
template <typename Rows>
std::string OptionsHelp(const Rows& options, size_t column) {
  std::string text;
  std::string_view section;
  for (const auto& option : options) {
    if (option.Section != section && !option.Section.empty()) text.append(option.Section) += "\n";
    section = option.Section;
    std::string help(option.Help);
    if (option.Default != nullptr) help.replace(help.find("{}"), 2, option.Default());
    text += OptionHelp(option.Name, help, column);
  }
  return text;
}

// The lines of the options every program takes: --help, --version and, when
// `end_of_options`, "--".
std::string StandardOptionsHelp(size_t column, bool end_of_options);

// What a program does with its parsed line before it runs: --help prints
// `help` on `out`, --version its VersionLine, bad usage one line "NAME:
// MESSAGE" on `err`; each returns its exit status (0, 0, 64). Nothing when
// the program is to run.
std::optional<int> AnswerCommandLine(const ParsedCommandLine& line, std::string_view name,
                                     std::string_view help, std::ostream& out, std::ostream& err);
std::optional<int> AnswerCommandLine(const ParsedCommandLine& line, std::string_view name,
                                     std::string_view help, std::FILE* out, std::FILE* err);

// The same for arguments held as strings.
std::vector<const char*> ArgumentPointers(const std::vector<std::string>& args);

// What is wrong with `value` for a setting described as `kind` ("a number of
// seconds (such as 12 or 2.5)"): "'x' is not KIND", "'x' is too large (at
// most MOST)", ...; empty for kNone.
std::string NumberFaultMessage(NumberFault fault, std::string_view value, std::string_view kind,
                               std::string_view most);

// A path option's value: refused when empty.
std::string PathValue(std::string_view value, std::filesystem::path& slot);
std::string PathValue(std::string_view value, std::optional<std::filesystem::path>& slot);
std::string PathValue(std::string_view value, std::string& slot);

// A flag option: sets `flag`, never refused.
std::string SetFlag(bool& flag);
