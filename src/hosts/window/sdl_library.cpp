#include "hosts/window/sdl_library.h"

SdlLibrary::SdlLibrary() {
  // Ctrl-C keeps ending the program: the terminal's own handlers put the
  // terminal back first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Presenting must never wait for the display: the same thread runs the machine.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Init(0);
}

SdlLibrary::~SdlLibrary() { SDL_Quit(); }

std::string SdlSubsystem::Start(uint32_t flag, std::unique_ptr<SdlSubsystem>& subsystem) {
  subsystem.reset();
  if (SDL_InitSubSystem(flag) != 0) return SDL_GetError();
  subsystem.reset(new SdlSubsystem(flag));
  return {};
}

SdlSubsystem::~SdlSubsystem() { SDL_QuitSubSystem(flag_); }
