// Kept apart from the rest of the program: the window system's headers bring
// names of their own (Time among them).
#include "hosts/window/display_descriptor.h"

#include <SDL_syswm.h>

int DisplayEventDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}
