#include "hosts/window/window_display.h"

#include <algorithm>

#include "hosts/window/window_renderer.h"

namespace {

constexpr const char* kTitle = "Quarrytone";
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;

PixelSize UsableDisplayArea() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

void Destroy(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

double MillisecondsSince(uint64_t start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// SDL falls back to a driver that draws nowhere when no screen answers; a
// window nobody can see is no display, unless that driver was asked for.
static bool OnlyAnInvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked == nullptr || name != asked;
}

std::string WindowDisplay::Open(std::unique_ptr<WindowDisplay>& display) {
  display.reset();
  if (OnlyAnInvisibleDriver()) return "no screen to open a window on";
  const PixelSize size = InitialWindowSize(UsableDisplayArea());
  WindowAndRenderer made;
  if (std::string error = CreateWindowAndRenderer(kTitle, size.Width, size.Height, made);
      !error.empty())
    return error;
  SDL_SetWindowMinimumSize(made.Window, kMinimumWidth, kMinimumHeight);
  display.reset(new WindowDisplay(made.Window, made.Renderer));
  return {};
}

WindowDisplay::WindowDisplay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
  targets_ = known && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  software_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  WarmUp();
}

// The first picture through a renderer can take a tenth of a second (shaders
// compiled, buffers made), and so can the first in a new size; better now
// than as a stall in the show's sound. Text mode last: the PC starts in it.
void WindowDisplay::WarmUp() {
  const std::vector<uint32_t> black(720 * 400, 0);
  Frame(VgaFrame{0, 0, true, 320, 200, black.data()});
  Frame(VgaFrame{0, 0, true, 720, 400, black.data()});
  figures_ = {};
}

WindowDisplay::~WindowDisplay() {
  ForgetTextures();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void WindowDisplay::Frame(const VgaFrame& frame) {
  ++figures_.Handed;
  const bool new_size = frame.Width != frame_size_.Width || frame.Height != frame_size_.Height;
  if (frame.Changed || new_size) {
    ++figures_.Changed;
    Keep(frame);
  } else if (!redraw_) {
    return;
  }
  Present(frame.Number);
}

void WindowDisplay::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}

void WindowDisplay::ForgetTextures() {
  for (ModeTextures& textures : modes_) Destroy(textures);
  upload_ = !pixels_.empty();
  resampled_ = false;
  redraw_ = true;
}

void WindowDisplay::Keep(const VgaFrame& frame) {
  if (frame.Width != frame_size_.Width || frame.Height != frame_size_.Height) {
    frame_size_ = {frame.Width, frame.Height};
    mode_ = &TexturesFor(frame_size_);
  }
  pixels_.assign(frame.Pixels, frame.Pixels + static_cast<size_t>(frame.Width) * frame.Height);
  upload_ = true;
  resampled_ = false;
}

// The size's own textures, else the other size's slot, emptied.
WindowDisplay::ModeTextures& WindowDisplay::TexturesFor(PixelSize size) {
  for (ModeTextures& textures : modes_) {
    if (textures.Size == size) return textures;
  }
  ModeTextures& other = mode_ == &modes_[0] ? modes_[1] : modes_[0];
  Destroy(other);
  other.Size = size;
  return other;
}

void WindowDisplay::Destroy(ModeTextures& textures) {
  ::Destroy(textures.Source);
  ::Destroy(textures.Prescaled);
  textures.PrescaledSize = {};
}

void WindowDisplay::Present(uint64_t number) {
  const uint64_t start = SDL_GetPerformanceCounter();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureScale scale = ChoosePictureScale(frame_size_, {width, height});
  SDL_Texture* shown = scale.Picture.Width > 0 ? Shown(scale) : nullptr;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  const SDL_Rect picture = {scale.Picture.X, scale.Picture.Y, scale.Picture.Width,
                            scale.Picture.Height};
  if (shown != nullptr && software_) {
    ClearAround(picture, width, height);
  } else {
    SDL_RenderClear(renderer_);
  }
  if (shown != nullptr) SDL_RenderCopy(renderer_, shown, nullptr, &picture);
  SDL_RenderPresent(renderer_);
  redraw_ = false;
  ++figures_.Presented;
  const double took = MillisecondsSince(start);
  if (took > figures_.LongestPresentMs) {
    figures_.LongestPresentMs = took;
    figures_.LongestPresentFrame = number;
  }
}

// Where the picture is not a whole multiple of the source, the source is
// first enlarged by whole factors with hard edges, and that is what gets
// smoothed onto the picture; without render targets the source is enlarged
// with hard edges alone.
SDL_Texture* WindowDisplay::Shown(const PictureScale& scale) {
  if (software_) {
    if (SDL_Texture* picture = Resampled(scale)) return picture;
  }
  SDL_Texture* source = Source();
  if (source == nullptr || scale.Exact || !targets_) return source;
  SDL_Texture* prescaled = Prescaled(scale);
  return prescaled != nullptr ? prescaled : source;
}

SDL_Texture* WindowDisplay::Source() {
  SDL_Texture*& source = mode_->Source;
  if (source == nullptr) {
    source = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               frame_size_.Width, frame_size_.Height);
    if (source == nullptr) return nullptr;
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    upload_ = true;
  }
  if (upload_) {
    SDL_UpdateTexture(source, nullptr, pixels_.data(),
                      frame_size_.Width * static_cast<int>(sizeof(uint32_t)));
    upload_ = false;
  }
  return source;
}

// The mode's second texture at `size`, made again when it had another;
// `made` says whether it was.
SDL_Texture* WindowDisplay::SecondTexture(PixelSize size, int access, bool& made) {
  SDL_Texture*& texture = mode_->Prescaled;
  made = texture == nullptr || !(size == mode_->PrescaledSize);
  if (!made) return texture;
  ::Destroy(texture);
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, size.Width, size.Height);
  mode_->PrescaledSize = texture != nullptr ? size : PixelSize{};
  return texture;
}

SDL_Texture* WindowDisplay::Prescaled(const PictureScale& scale) {
  bool made = false;
  SDL_Texture* prescaled =
      SecondTexture({frame_size_.Width * scale.PrescaleX, frame_size_.Height * scale.PrescaleY},
                    SDL_TEXTUREACCESS_TARGET, made);
  if (prescaled == nullptr) return nullptr;
  if (made) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(renderer_, prescaled);
  SDL_RenderCopy(renderer_, mode_->Source, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return prescaled;
}

// The processor's renderer would enlarge the whole picture and then smooth
// it over the window in two more passes on every frame; here the picture is
// made at its size in one, and the renderer copies it as it is.
SDL_Texture* WindowDisplay::Resampled(const PictureScale& scale) {
  bool made = false;
  SDL_Texture* picture =
      SecondTexture({scale.Picture.Width, scale.Picture.Height}, SDL_TEXTUREACCESS_STREAMING, made);
  if (picture == nullptr) return nullptr;
  if (resampled_ && !made) return picture;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) != 0) return nullptr;
  resampler_.Prepare(frame_size_, scale);
  resampler_.Draw(pixels_.data(), static_cast<uint32_t*>(pixels),
                  pitch / static_cast<int>(sizeof(uint32_t)));
  SDL_UnlockTexture(picture);
  resampled_ = true;
  return picture;
}

// The window's black outside the picture, the same as clearing it all first.
void WindowDisplay::ClearAround(const SDL_Rect& picture, int width, int height) {
  const SDL_Rect bands[] = {
      {0, 0, width, picture.y},
      {0, picture.y + picture.h, width, height - picture.y - picture.h},
      {0, picture.y, picture.x, picture.h},
      {picture.x + picture.w, picture.y, width - picture.x - picture.w, picture.h},
  };
  for (const SDL_Rect& band : bands)
    if (band.w > 0 && band.h > 0) SDL_RenderFillRect(renderer_, &band);
}
