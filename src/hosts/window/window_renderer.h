// The window and its renderer.
#pragma once

#include <SDL.h>

#include <string>

struct WindowAndRenderer {
  SDL_Window* Window = nullptr;
  SDL_Renderer* Renderer = nullptr;
};

// A resizable window of `width` x `height`, centred, with SDL's first choice
// of renderer, unless that is OpenGL drawn by the processor (Mesa's llvmpipe
// and its kin, as under Xvfb or in many virtual machines): there SDL's own
// software renderer does the same drawing for about half the processor time.
// A renderer named in SDL_RENDER_DRIVER is taken as it is. Returns SDL's
// reason on failure (`made` then holds neither), empty when both were made.
std::string CreateWindowAndRenderer(const char* title, int width, int height,
                                    WindowAndRenderer& made);
