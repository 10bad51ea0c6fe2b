// The picture tool and the song tool run in-process, as a person runs them:
// the arguments after the program's name, the exit status and both streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "pictures/commands.h"
#include "song/tool.h"

struct ToolOutcome {
  int Status;
  std::string Out, Err;
};

template <typename Tool>
ToolOutcome RunToolWith(Tool tool, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = tool(args, out, err);
  return {status, out.str(), err.str()};
}

inline ToolOutcome Pictures(const std::vector<std::string>& args) {
  return RunToolWith(pictures::RunPicturesTool, args);
}

inline ToolOutcome Song(const std::vector<std::string>& args) {
  return RunToolWith(song::RunTool, args);
}
