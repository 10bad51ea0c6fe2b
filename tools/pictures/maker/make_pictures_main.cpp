// Draws the default show's 37 pictures from their source and the dusk
// scene from code, into a folder of PNGs for quarrytone-pictures pack.
#include <iostream>

#include "pictures/maker/maker.h"

int main(int argc, char** argv) {
  return pictures::RunPictureMaker(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                   std::cerr);
}
