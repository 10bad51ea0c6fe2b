// The emulated screen in a resizable window: every frame the VGA hands over
// that differs from the last is shown at once, at 4:3 and sharply scaled.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/window/display_descriptor.h"
#include "hosts/window/picture_resampler.h"
#include "hosts/window/picture_scale.h"
#include "machine/host_hooks.h"

class WindowDisplay : public HostHooks {
 public:
  // Opens the window titled "Quarrytone" into `display`; returns the reason
  // where it cannot, empty when it opened. Needs SDL's video subsystem, for
  // the object's lifetime.
  static std::string Open(std::unique_ptr<WindowDisplay>& display);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  void Frame(const VgaFrame& frame) override;
  bool WantsTrace() const override { return false; }

  void ToggleFullScreen();
  // The window was uncovered or resized: the picture is drawn again with the
  // next frame, changed or not.
  void RequestRedraw() { redraw_ = true; }
  // The renderer lost its textures: they are made again from the last frame.
  void ForgetTextures();

  SDL_Window* Window() const { return window_; }
  // The display connection's descriptor, readable when events are waiting;
  // -1 where the video driver has none to offer.
  int EventDescriptor() const { return DisplayEventDescriptor(window_); }

  struct Figures {
    uint64_t Handed = 0;     // frames the VGA handed over
    uint64_t Changed = 0;    // of them, frames that differed from the one before
    uint64_t Presented = 0;  // pictures drawn: the changed frames and redraws
    double LongestPresentMs = 0;
    uint64_t LongestPresentFrame = 0;  // the frame's number
  };
  const Figures& Report() const { return figures_; }

 private:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer);
  void WarmUp();
  void Keep(const VgaFrame& frame);
  void Present(uint64_t number);
  SDL_Texture* Shown(const PictureScale& scale);  // the texture to draw the picture from
  SDL_Texture* Source();
  SDL_Texture* Prescaled(const PictureScale& scale);
  SDL_Texture* SecondTexture(PixelSize size, int access, bool& made);

  // The textures of one frame size. Both modes keep theirs, so that the show's
  // switch from text to graphics (just as the music starts) makes none.
  struct ModeTextures {
    PixelSize Size;
    SDL_Texture* Source = nullptr;
    SDL_Texture* Prescaled = nullptr;  // on the processor's renderer, the picture itself
    PixelSize PrescaledSize;
  };
  ModeTextures& TexturesFor(PixelSize size);
  static void Destroy(ModeTextures& textures);

  SDL_Texture* Resampled(const PictureScale& scale);
  void ClearAround(const SDL_Rect& picture, int width, int height);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool targets_ = false;  // the renderer can draw into a texture
  // The processor draws: the picture is made here at its size, and only the
  // black around it is cleared.
  bool software_ = false;
  PictureResampler resampler_;
  bool resampled_ = false;  // the picture texture holds the last frame
  std::array<ModeTextures, 2> modes_;
  ModeTextures* mode_ = &modes_[0];  // the present frame's
  PixelSize frame_size_;
  std::vector<uint32_t> pixels_;  // the last frame, to draw again after losses
  bool upload_ = false;
  bool redraw_ = true;
  Figures figures_;
};
