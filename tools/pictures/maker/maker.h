// quarrytone-make-pictures: the default pictures from their source.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pictures {

// `args` without the program's name. Returns the exit status.
int RunPictureMaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pictures
