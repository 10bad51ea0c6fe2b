// The window's title: the program's name, where the show is, and whether it
// is paused.
#pragma once

#include <string>
#include <string_view>

// Plain ASCII: the program runs in the C locale, in which X11 cannot convert
// anything else, and the title bar would keep showing the bare name.
std::string WindowTitleText(std::string_view position, bool paused);
