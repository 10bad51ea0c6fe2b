// The window on SDL's dummy video driver, read back after each frame.
#include "hosts/window/window_display.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "hosts/window/sdl_library.h"

namespace {

// Starts the SDL library, its video subsystem and the display in that order, since each needs the
// one before. Show draws a frame and reads the renderer's output back into shown_, from which At
// picks single pixels.
class DummyDisplay : public testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when the subsystem starts, so the variable has to be set before
    // that.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sdl_ = std::make_unique<SdlLibrary>();
    const std::string video_error = SdlSubsystem::Start(SDL_INIT_VIDEO, video_);
    ASSERT_EQ(video_error, "");
    const std::string display_error = WindowDisplay::Open(display_);
    ASSERT_EQ(display_error, "");
  }
  // Runs even when SetUp stopped halfway; resetting an empty pointer does nothing. Leaving the
  // work to the member destructors would close the display only after the variable is gone.
  void TearDown() override {
    display_.reset();
    video_.reset();
    sdl_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  // Hands over a frame whose left half and right half have two colours.
  void Show(uint16_t width, uint16_t height, uint32_t left, uint32_t right) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // i % width is the column: at a width of 320, columns 0 to 159 get the left colour and 160 to
    // 319 the right one.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % width < width / 2u ? left : right;
    display_->Frame(VgaFrame{++number_, 0, true, width, height, pixels.data()});
    SDL_Renderer* renderer = SDL_GetRenderer(display_->Window());
    SDL_GetRendererOutputSize(renderer, &size_.Width, &size_.Height);
    shown_.assign(static_cast<size_t>(size_.Width) * size_.Height, 0);
    // This format takes four bytes a pixel, hence a row length of Width * 4.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shown_.data(),
                                   size_.Width * 4),
              0)
        << SDL_GetError();
  }
  uint32_t At(int x, int y) const {
    // The top byte of a pixel carries no colour in this format, so it is masked off before
    // comparing with values such as 0xC01020.
    return shown_[static_cast<size_t>(y) * size_.Width + x] & 0xFFFFFF;
  }

  std::unique_ptr<SdlLibrary> sdl_;
  std::unique_ptr<SdlSubsystem> video_;
  std::unique_ptr<WindowDisplay> display_;
  uint64_t number_ = 0;
  PixelSize size_;
  std::vector<uint32_t> shown_;
};

// Colours whose channels all differ, so that a swap of red and blue shows.
constexpr uint32_t kLeft = 0xC01020, kRight = 0x2040E0;

TEST_F(DummyDisplay, BothModesFillTheirFourThreeRectangleInTheirOwnColours) {
  EXPECT_STREQ(SDL_GetWindowTitle(display_->Window()), "Quarrytone");
  for (PixelSize mode : {PixelSize{320, 200}, PixelSize{720, 400}}) {
    SCOPED_TRACE(mode.Width);
    Show(static_cast<uint16_t>(mode.Width), static_cast<uint16_t>(mode.Height), kLeft, kRight);
    // The expected place comes from the scaling logic, fed with the size the renderer really has,
    // so no window size is written into the test.
    const PixelRect r = ChoosePictureScale(mode, size_).Picture;
    ASSERT_GT(r.Width, 0);
    // A width of 640 wants a height of 480; the tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(r.Width * 3.0 / 4, r.Height, 1.0);  // 4:3 to the pixel
    EXPECT_EQ(At(r.X, r.Y), kLeft);
    EXPECT_EQ(At(r.X + r.Width / 4, r.Y + r.Height / 2), kLeft);
    EXPECT_EQ(At(r.X + r.Width * 3 / 4, r.Y + r.Height / 2), kRight);
    EXPECT_EQ(At(r.X + r.Width - 1, r.Y + r.Height - 1), kRight);
    // Black around, where there is room around.
    if (r.X > 0) {
      EXPECT_EQ(At(r.X - 1, r.Y + r.Height / 2), 0u);
      EXPECT_EQ(At(r.X + r.Width, r.Y), 0u);
    }
    if (r.Y > 0) {
      EXPECT_EQ(At(r.X + r.Width / 2, r.Y - 1), 0u);
      EXPECT_EQ(At(r.X, r.Y + r.Height), 0u);
    }
  }
  EXPECT_EQ(display_->Report().Presented, 2u);
}

TEST_F(DummyDisplay, AnUnchangedFrameIsDrawnOnlyWhenTheWindowNeedsIt) {
  std::vector<uint32_t> pixels(320 * 200, kLeft);
  display_->Frame(VgaFrame{1, 0, true, 320, 200, pixels.data()});
  display_->Frame(VgaFrame{2, 0, false, 320, 200, pixels.data()});
  EXPECT_EQ(display_->Report().Presented, 1u);
  // The request lasts for one frame: frame 3 is drawn although unchanged, frame 4 is not. That
  // makes two presented out of four handed over.
  display_->RequestRedraw();
  display_->Frame(VgaFrame{3, 0, false, 320, 200, pixels.data()});
  display_->Frame(VgaFrame{4, 0, false, 320, 200, pixels.data()});
  EXPECT_EQ(display_->Report().Presented, 2u);
  EXPECT_EQ(display_->Report().Handed, 4u);
}

}  // namespace
