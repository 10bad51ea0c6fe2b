// Apart from the rest of the display: the window system's headers bring
// macros of their own.
#include <SDL_syswm.h>

#include "hosts/window/window_display.h"

int WindowDisplay::EventDescriptor() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#endif
  return -1;
}
