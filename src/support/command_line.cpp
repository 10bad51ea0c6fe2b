/*
 * Turns an argument list into a ParsedCommandLine, then into either an exit status or the go-ahead
 * to run. ParseCommandLine matches each option against the caller's table and hands its value to
 * the `apply` callback, which answers with an empty string or the fault. PathValue, SetFlag and
 * NumberFaultMessage follow that same convention, so their results can be returned from a callback
 * directly. AnswerCommandLine comes last and prints the help, the version or the fault.
 */
#include "support/command_line.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "build_commit.h"
#include "support/exit_codes.h"

namespace {

// Starts from a fresh result, so operands gathered so far and an earlier --help are dropped once
// the line proves bad.
ParsedCommandLine BadUsage(std::string message) {
  ParsedCommandLine line;
  line.Action = CommandLineAction::kBadUsage;
  line.Message = std::move(message);
  return line;
}

std::string Quoted(std::string_view text) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + std::string.
  std::string quoted(1, '\'');
  quoted.append(text).append(1, '\'');
  return quoted;
}

}  // namespace

ParsedCommandLine ParseCommandLine(
    std::span<const char* const> args, std::span<const OptionName> names, OperandRule operands,
    const std::function<std::string(size_t, std::string_view)>& apply) {
  ParsedCommandLine line;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as operands, as does
    // everything after "--". The length test also makes arg[1] valid further down.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!operands.Allowed)
        return BadUsage("unexpected argument " + Quoted(arg) + " (" +
                        std::string(operands.Refusal) + ")");
      line.Operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Only long options split at "=", and at the first one: "--wav=a=b" gives the value "a=b". A
    // short "-o=x" stays whole and is looked up under that full name.
    if (size_t eq = arg.find('='); eq != std::string_view::npos && arg[1] == '-') {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    if (name == "--help" || name == "-h" || name == "--version") {
      if (inline_value) return BadUsage(std::string(name) + " takes no value");
      // The first of --help and --version wins. Parsing goes on after it, so "--help --bogus"
      // still ends as bad usage if the table has no such option.
      if (line.Action == CommandLineAction::kRun)
        line.Action = name == "--version" ? CommandLineAction::kVersion : CommandLineAction::kHelp;
      continue;
    }
    // The table's size stands for "not found". The loop runs to the end, so of two rows with the
    // same name the later one is used.
    size_t found = names.size();
    for (size_t n = 0; n < names.size(); ++n)
      if (names[n].Long == name || (!names[n].Short.empty() && names[n].Short == name)) found = n;
    if (found == names.size()) return BadUsage("unknown option " + Quoted(name) + " (see --help)");
    const OptionName& option = names[found];
    std::string_view value;
    if (option.ValueName.empty()) {
      if (inline_value) return BadUsage(std::string(name) + " takes no value");
    } else if (inline_value) {
      // "--name=" arrives here as an empty value, which is still a value; whether it is acceptable
      // is left to `apply`.
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so in "-o --help" the text "--help" is
      // the value. Advancing `i` keeps it from being parsed again as an option.
      value = args[++i];
    } else {
      return BadUsage(std::string(name) + " needs a value (" + std::string(option.ValueName) + ")");
    }
    // Options are applied as they are met, so settings made before a later fault stay changed, and
    // a repeated option is applied again.
    if (std::string error = apply(found, value); !error.empty())
      return BadUsage(std::string(name) + ": " + error);
  }
  return line;
}

std::string OptionHelp(const OptionName& name, std::string_view help, size_t column) {
  std::string text = "  ";
  if (!name.Short.empty()) text.append(name.Short).append(", ");
  text.append(name.Long);
  if (!name.ValueName.empty()) text.append(" ").append(name.ValueName);
  // At least one space always follows the name, even when it overruns the column. "  -h, --help"
  // has 12 characters: column 24 pads it to 24, column 10 gives 13.
  text.resize(std::max(column, text.size() + 1), ' ');
  for (size_t start = 0;;) {
    const size_t end = help.find('\n', start);
    // On the last line `end` is npos, and substr clamps the huge length to what remains. The test
    // for the end comes after the append, so the last line gets its newline too.
    text.append(help.substr(start, end - start)) += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
    text.append(column, ' ');
  }
  return text;
}

std::string StandardOptionsHelp(size_t column, bool end_of_options) {
  std::string text = OptionHelp({"--help", "-h", ""}, "show this help and exit", column) +
                     OptionHelp({"--version", "", ""}, "show the version and exit", column);
  if (end_of_options) text += OptionHelp({"--", "", ""}, "end of options", column);
  return text;
}

// The pointers lead into the strings of `args`, which must outlive the result and stay unmodified.
// No null pointer is added at the end.
std::vector<const char*> ArgumentPointers(const std::vector<std::string>& args) {
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  return pointers;
}

std::string NumberFaultMessage(NumberFault fault, std::string_view value, std::string_view kind,
                               std::string_view most) {
  switch (fault) {
    case NumberFault::kNone:
      return {};
    case NumberFault::kNotANumber:
      return Quoted(value) + " is not " + std::string(kind);
    case NumberFault::kTooLarge:
      return Quoted(value) + " is too large (at most " + std::string(most) + ")";
    case NumberFault::kTooFine:
      return Quoted(value) + " is finer than the clock (a picosecond, 12 decimals)";
  }
  return {};
}

std::string PathValue(std::string_view value, std::filesystem::path& slot) {
  if (value.empty()) return "the name is empty";
  slot = std::filesystem::path(value);
  return {};
}

// Parses into a local path first, so a refused value leaves the optional as it was, whether empty
// or set.
std::string PathValue(std::string_view value, std::optional<std::filesystem::path>& slot) {
  std::filesystem::path path;
  std::string error = PathValue(value, path);
  if (error.empty()) slot = std::move(path);
  return error;
}

std::string PathValue(std::string_view value, std::string& slot) {
  if (value.empty()) return "the name is empty";
  slot = std::string(value);
  return {};
}

std::string SetFlag(bool& flag) {
  flag = true;
  return {};
}

std::string VersionLine(std::string_view name) {
  return std::string(name) + " " + QUARRYTONE_VERSION + " (commit " + QUARRYTONE_COMMIT + ")";
}

// An empty result means "go on and run"; any number is the status to exit with.
std::optional<int> AnswerCommandLine(const ParsedCommandLine& line, std::string_view name,
                                     std::string_view help, std::ostream& out, std::ostream& err) {
  switch (line.Action) {
    case CommandLineAction::kHelp:
      out << help;
      return 0;
    case CommandLineAction::kVersion:
      out << VersionLine(name) << "\n";
      return 0;
    case CommandLineAction::kBadUsage:
      err << name << ": " << line.Message << "\n";
      return exit_codes::kUsage;
    case CommandLineAction::kRun:
      break;
  }
  return std::nullopt;
}

// Formats through the stream overload, so both forms give the same text and status. For kRun both
// strings are empty and nothing is written.
std::optional<int> AnswerCommandLine(const ParsedCommandLine& line, std::string_view name,
                                     std::string_view help, std::FILE* out, std::FILE* err) {
  std::ostringstream out_text, err_text;
  const std::optional<int> status = AnswerCommandLine(line, name, help, out_text, err_text);
  std::fputs(out_text.str().c_str(), out);
  std::fputs(err_text.str().c_str(), err);
  return status;
}
