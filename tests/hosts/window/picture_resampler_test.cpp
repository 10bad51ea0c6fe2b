// The processor-drawn picture against the two passes of SDL's own software
// renderer that it replaces.
#include "hosts/window/picture_resampler.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Tap = PictureResampler::Tap;

TEST(PictureResampler, EachPictureColumnBlendsAtMostTwoSourceColumns) {
  struct Case {
    int Source, Prescale, Picture;
    std::vector<Tap> Expected;
  };
  const Case cases[] = {
      // Whole factors: every source pixel repeated, nothing blended.
      {2, 3, 6, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
      // Twice as wide without a prescale: the edges alone, quarters between.
      {2, 1, 4, {{0, 0, 0}, {0, 1, 32}, {0, 1, 96}, {1, 1, 0}}},
      // 2 enlarged twice to 4, smoothed onto 3: only the middle one blends.
      {2, 2, 3, {{0, 0, 0}, {0, 1, 64}, {1, 1, 0}}},
      // Smaller than the source: every other pixel.
      {4, 1, 2, {{0, 1, 64}, {2, 3, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Source << "x" << c.Prescale << " onto " << c.Picture);
    EXPECT_EQ(PictureResampler::Taps(c.Source, c.Prescale, c.Picture), c.Expected);
  }
  EXPECT_TRUE(PictureResampler::Taps(320, 4, 0).empty());
}

// A source whose neighbouring pixels all differ in every channel.
std::vector<uint32_t> Pattern(PixelSize size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size.Width) * size.Height);
  uint32_t state = 12345;
  for (uint32_t& pixel : pixels) {
    state = state * 1664525u + 1013904223u;
    pixel = state >> 8;
  }
  return pixels;
}

// The picture as SDL's software renderer draws it in two passes: enlarged by
// whole factors with hard edges into a texture, then smoothed onto the picture.
std::vector<uint32_t> DrawnBySdl(PixelSize source, const PictureScale& scale,
                                 const std::vector<uint32_t>& pixels) {
  const PixelRect& p = scale.Picture;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, p.Width, p.Height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, source.Width, source.Height);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), source.Width * 4);
  SDL_Texture* enlarged =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                        source.Width * scale.PrescaleX, source.Height * scale.PrescaleY);
  SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(renderer, enlarged);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderCopy(renderer, enlarged, nullptr, nullptr);
  std::vector<uint32_t> drawn(static_cast<size_t>(p.Width) * p.Height);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, drawn.data(), p.Width * 4);
  SDL_DestroyTexture(enlarged);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return drawn;
}

int LargestChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// Rounding apart (SDL blends down first, in 1/128 steps too), the same picture.
TEST(PictureResampler, DrawsWhatTheSoftwareRendererDrawsInTwoPasses) {
  struct Case {
    PixelSize Source, Window;
  };
  const Case cases[] = {
      {{320, 200}, {1067, 800}},  // the window's first size on a 1280x1024 display
      {{720, 400}, {1067, 800}}, {{320, 200}, {1600, 1200}},  // whole factors
      {{720, 400}, {720, 540}},  // no prescale across, smaller than the source
      {{320, 200}, {300, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Source.Width << " in " << c.Window.Width << "x" << c.Window.Height);
    const PictureScale scale = ChoosePictureScale(c.Source, c.Window);
    const std::vector<uint32_t> pixels = Pattern(c.Source);
    const std::vector<uint32_t> expected = DrawnBySdl(c.Source, scale, pixels);
    // Drawn into a wider buffer, as a texture's rows may be.
    const int pitch = scale.Picture.Width + 3;
    std::vector<uint32_t> drawn(static_cast<size_t>(pitch) * scale.Picture.Height, 0xDEADBEEF);
    PictureResampler resampler;
    resampler.Prepare(c.Source, scale);
    resampler.Draw(pixels.data(), drawn.data(), pitch);
    int most = 0;
    for (int y = 0; y < scale.Picture.Height; ++y) {
      for (int x = 0; x < scale.Picture.Width; ++x) {
        const size_t at = static_cast<size_t>(y) * scale.Picture.Width + x;
        most = std::max(most, LargestChannelDifference(drawn[static_cast<size_t>(y) * pitch + x],
                                                       expected[at] & 0xFFFFFF));
      }
      EXPECT_EQ(drawn[static_cast<size_t>(y) * pitch + scale.Picture.Width], 0xDEADBEEF);
    }
    EXPECT_LE(most, 1);
    if (scale.Exact) {
      EXPECT_EQ(most, 0);
    }
  }
}

}  // namespace
