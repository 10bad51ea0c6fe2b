#include "hosts/window/window_renderer.h"

#include <cstring>
#include <string_view>

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, for glGetString

// The OpenGL implementation behind a GL renderer whose context is current.
std::string_view GlRendererName() {
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

bool DrawnByTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  const std::string_view name = GlRendererName();
  for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (name.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

std::string Create(const char* title, int width, int height, WindowAndRenderer& made) {
  made = {};
  SDL_Window* window =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window);
    return error;
  }
  made = {window, renderer};
  return {};
}

}  // namespace

std::string CreateWindowAndRenderer(const char* title, int width, int height,
                                    WindowAndRenderer& made) {
  if (std::string error = Create(title, width, height, made); !error.empty()) return error;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || !DrawnByTheProcessor(made.Renderer))
    return {};
  // A new window too: one that has held an OpenGL context keeps its ways.
  SDL_DestroyRenderer(made.Renderer);
  SDL_DestroyWindow(made.Window);
  // The software renderer draws into the window's framebuffer, which SDL by
  // default hands to OpenGL to show: the very processor-drawn OpenGL this
  // avoids, at three times the cost of the plain framebuffer.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::string error = Create(title, width, height, made);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  return error;
}
