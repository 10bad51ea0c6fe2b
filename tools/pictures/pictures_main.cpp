/*
 * Hands the arguments after the program's name to RunPicturesTool and returns its result.
 */
#include <iostream>

#include "pictures/commands.h"

int main(int argc, char** argv) {
  return pictures::RunPicturesTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                   std::cerr);
}
