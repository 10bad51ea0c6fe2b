// The descriptor of a window's display connection, readable when events are
// waiting; -1 where the video driver has none to offer.
#pragma once

#include <SDL.h>

int DisplayEventDescriptor(SDL_Window* window);
