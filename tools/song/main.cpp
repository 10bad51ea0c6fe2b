/*
 * Passes the arguments, without the program name, to RunTool, whose result becomes the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "song/tool.h"

int main(int argc, char** argv) {
  return song::RunTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
