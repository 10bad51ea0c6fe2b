/*
 * Keeps the adapter's registers, frame buffer and text cells in one State, and gives the host one
 * frame per vertical retrace as emulated time passes. Methods that change the picture first call
 * CatchUp, so a retrace already due is handed over with the picture as it stood before the change.
 * They then mark the output dirty if the change may show, and FrameOutput calls back into Render
 * when it needs pixels. Times should not run backwards between calls, since a frame handed over is
 * not taken back.
 */
#include "machine/vga/vga.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "machine/vga/bios_palettes.h"
#include "machine/vga/dac.h"
#include "machine/vga/frame_clock.h"
#include "machine/vga/frame_output.h"
#include "machine/vga/screen_renderer.h"
#include "machine/vga/text_font.h"

namespace {
constexpr uint32_t kFrameBufferSize = 65536;
constexpr uint16_t kFirstPort = 0x3C0;
constexpr uint16_t kLastPort = 0x3DF;
constexpr uint8_t kOpenBus = 0xFF;
constexpr uint8_t kAllPixelBits = 0xFF;  // the pixel mask the BIOS sets

const ScanTiming& TimingOf(uint8_t mode) {
  return mode == Vga::kModeGraphics ? kMode13hTiming : kMode03hTiming;
}
}  // namespace

struct Vga::State {
  State(HostHooks* hooks, std::filesystem::path font)
      : FontPath(std::move(font)),
        KeepsPicture(hooks == nullptr || hooks->WantsFrames()),
        Output(hooks) {}

  std::filesystem::path FontPath;
  // The frame buffer is only ever shown, never read back by the program: for
  // a host that asked for no frames it is not kept. (A VGA without any host,
  // as tests build it, keeps it for inspection.)
  bool KeepsPicture;
  std::optional<TextFont> Font;
  // Set before the first attempt, so a font file that fails to load is read and reported once, not
  // for each text frame.
  bool FontTried = false;
  // Starts in step with Clock's mode 03h timing below; SetMode compares the two modes' dot clocks
  // and relies on Clock running at the rate of Mode.
  uint8_t Mode = kModeText;
  std::array<uint8_t, kFrameBufferSize> Memory{};
  std::array<uint16_t, screen::kTextColumns * screen::kTextRows> Text{};
  Dac Palette;
  uint8_t PixelMask = kAllPixelBits;
  FrameClock Clock{kMode03hTiming};
  uint64_t NextFrame = 0;  // the next frame to hand over
  // Must be recomputed whenever NextFrame or the clock's timing changes, since CatchUp tests only
  // this value.
  Time NextFrameAt = 0;    // its retrace start
  FrameOutput Output;
};

Vga::Vga(HostHooks* hooks) : Vga(hooks, kDefaultFontPath) {}

Vga::Vga(HostHooks* hooks, std::filesystem::path font_path)
    : state_(std::make_unique<State>(hooks, std::move(font_path))),
      keeps_picture_(state_->KeepsPicture) {
  // Must precede SetMode: its CatchUp(0) would find the initial 0 already due and hand over a
  // frame at time 0.
  state_->NextFrameAt = state_->Clock.RetraceStart(0);
  SetMode(kModeText, 0);
}

Vga::~Vga() = default;

bool Vga::Claims(uint16_t port) const { return port >= kFirstPort && port <= kLastPort; }

uint8_t Vga::In(uint16_t port, Time now) {
  CatchUp(now);
  State& s = *state_;
  switch (port) {
    case kPortInputStatus:
      return static_cast<uint8_t>((s.Clock.InRetrace(now) ? kStatusVerticalRetrace : 0) |
                                  (s.Clock.DisplayDisabled(now) ? kStatusDisplayDisabled : 0));
    case kPortPixelMask:
      return s.PixelMask;
    case kPortDacReadIndex:
      return s.Palette.State();
    case kPortDacWriteIndex:
      return s.Palette.WriteIndex();
    case kPortDacData:
      return s.Palette.ReadData();
    default:
      return kOpenBus;  // registers we do not model
  }
}

void Vga::Out(uint16_t port, uint8_t value, Time now) {
  CatchUp(now);
  State& s = *state_;
  switch (port) {
    case kPortPixelMask:
      s.PixelMask = value;
      s.Output.MarkDirty();
      break;
    case kPortDacReadIndex:
      s.Palette.SetReadIndex(value);
      break;
    case kPortDacWriteIndex:
      s.Palette.SetWriteIndex(value);
      break;
    case kPortDacData:
      // Bytes that leave an entry incomplete, or complete it with the colour it already had, do
      // not cause a redraw.
      if (s.Palette.WriteData(value)) s.Output.MarkDirty();
      break;
    default:
      break;  // sequencer, CRTC, attribute controller: the BIOS's business
  }
}

void Vga::SetMode(uint8_t mode, Time now) {
  if (mode != kModeText && mode != kModeGraphics) return;
  // Frames due by now must go out before the memory, palette and mode they show are replaced.
  CatchUp(now);
  State& s = *state_;
  // The whole 64 KiB window is cleared, not only the 64,000 shown bytes.
  s.Memory.fill(0);
  s.Text.fill(screen::kBlankCell);
  s.Palette.Load(mode == kModeGraphics ? DefaultVgaPalette() : TextModePalette());
  s.Palette.SetWriteIndex(0);
  s.PixelMask = kAllPixelBits;
  if (TimingOf(mode).DotClockHz != TimingOf(s.Mode).DotClockHz) {
    s.Clock.SetTiming(TimingOf(mode), now);
    // The clock lets the frame in progress finish at the old rate, so a retrace still ahead in it
    // keeps its time; if that retrace has passed, NextFrame is already the following frame, timed
    // at the new rate.
    s.NextFrameAt = s.Clock.RetraceStart(s.NextFrame);
  }
  // Assigned only now because the dot clock comparison above needs the old mode.
  s.Mode = mode;
  s.Output.MarkDirty();
}

uint8_t Vga::Mode() const { return state_->Mode; }

void Vga::WriteFrameBuffer(uint16_t offset, uint8_t value, Time now) {
  CatchUp(now);
  State& s = *state_;
  if (!s.KeepsPicture) return;
  // Rewriting the same value leaves the output clean, so the next frame need not be compared. A
  // 16-bit offset cannot leave the 64 KiB array.
  if (s.Memory[offset] == value) return;
  s.Memory[offset] = value;
  if (s.Mode == kModeGraphics && offset < screen::kVisibleBytes) s.Output.MarkDirty();
}

void Vga::FillFrameBuffer(uint32_t offset, uint32_t count, uint8_t value, Time now) {
  CatchUp(now);
  State& s = *state_;
  if (offset >= kFrameBufferSize || count == 0 || !s.KeepsPicture) return;
  // Clamping before adding keeps the sum from wrapping for a huge count: offset 65,000 with count
  // 1,000 leaves 536 bytes, so end is 65,536.
  const uint32_t end = offset + std::min(count, kFrameBufferSize - offset);
  std::fill(s.Memory.begin() + offset, s.Memory.begin() + end, value);
  // The start is the lowest byte touched, so testing it alone tells whether the fill reaches the
  // shown 64,000.
  if (s.Mode == kModeGraphics && offset < screen::kVisibleBytes) s.Output.MarkDirty();
}

void Vga::PutCell(int row, int column, uint8_t character, uint8_t attribute, Time now) {
  CatchUp(now);
  if (row < 0 || row >= screen::kTextRows || column < 0 || column >= screen::kTextColumns) return;
  uint16_t& cell = state_->Text[row * screen::kTextColumns + column];
  const uint16_t value = static_cast<uint16_t>(attribute << 8 | character);
  if (cell == value) return;
  cell = value;
  MarkTextDirty();
}

uint16_t Vga::Cell(int row, int column) const {
  // Outside the screen the result is 0, which differs from a blank cell's 0720h.
  if (row < 0 || row >= screen::kTextRows || column < 0 || column >= screen::kTextColumns) return 0;
  return state_->Text[row * screen::kTextColumns + column];
}

void Vga::ScrollUp(Time now) {
  CatchUp(now);
  auto& text = state_->Text;
  // The ranges overlap, which a forward copy allows because the destination starts first. Blanking
  // the bottom row has to follow, or the blanks would be copied into the row above.
  std::copy(text.begin() + screen::kTextColumns, text.end(), text.begin());
  std::fill(text.end() - screen::kTextColumns, text.end(), screen::kBlankCell);
  MarkTextDirty();
}

void Vga::MarkTextDirty() {
  // Cells are stored in mode 13h too, but do not show there.
  if (state_->Mode == kModeText) state_->Output.MarkDirty();
}

void Vga::CatchUp(Time now) {
  if (state_->NextFrameAt <= now) HandOverFramesUpTo(now);
}

// Apart from CatchUp, whose test every frame-buffer write makes, so that the
// write saves no registers for the hand-over.
void Vga::HandOverFramesUpTo(Time now) {
  State& s = *state_;
  // A late call hands over each missed retrace in turn; the first hand-over clears the dirty flag,
  // so the rest go out as unchanged. Without a host the frame count still advances.
  while (s.NextFrameAt <= now) {
    HandOverFrame();
    s.NextFrameAt = s.Clock.RetraceStart(++s.NextFrame);
  }
}

void Vga::HandOverFrame() {
  State& s = *state_;
  if (!s.Output.HasHost()) return;
  const bool text = s.Mode == kModeText;
  const auto width = static_cast<uint16_t>(text ? screen::kTextWidth : screen::kGraphicsWidth);
  const auto height = static_cast<uint16_t>(text ? screen::kTextHeight : screen::kGraphicsHeight);
  if (text) {
    s.Output.HandOver(s.NextFrame, s.NextFrameAt, width, height,
                      [this](uint32_t* pixels) { Render(pixels); });
    return;
  }
  // The colours matter only where something may have changed: the output
  // looks at a frame's picture then alone.
  std::array<uint32_t, 256> colours;
  // Left unfilled when the output is clean; null is then passed below in its place, and HandOver
  // reads neither indices nor colours.
  if (s.Output.Dirty()) screen::GraphicsColours(s.Palette, s.PixelMask, colours.data());
  s.Output.HandOver(
      s.NextFrame, s.NextFrameAt, width, height, [this](uint32_t* pixels) { Render(pixels); },
      s.Memory.data(), s.Output.Dirty() ? colours.data() : nullptr);
}

void Vga::Render(uint32_t* pixels) {
  State& s = *state_;
  if (s.Mode == kModeGraphics) {
    screen::RenderGraphics(s.Memory.data(), s.Palette, s.PixelMask, pixels);
    return;
  }
  if (!s.FontTried) {
    s.FontTried = true;
    // Loaded into a local so that a failure leaves s.Font empty, and RenderText then gets null and
    // draws backgrounds only.
    TextFont font;
    if (const std::string error = TextFont::Load(s.FontPath, font); error.empty())
      s.Font = font;
    else
      std::fprintf(stderr, "quarrytone: %s; text cells are drawn blank\n", error.c_str());
  }
  screen::RenderText(s.Text.data(), s.Font ? &*s.Font : nullptr, s.Palette, pixels);
}

bool Vga::InRetrace(Time now) const { return state_->Clock.InRetrace(now); }

Time Vga::NextRetraceStart(Time now) const { return state_->Clock.NextRetraceStart(now); }

// Stays 0 throughout when the picture is not kept, as writes and fills then return before storing.
uint8_t Vga::FrameBufferByte(uint16_t offset) const { return state_->Memory[offset]; }

void Vga::DacEntry(uint8_t index, uint8_t rgb[3]) const {
  for (int channel = 0; channel < 3; ++channel)
    rgb[channel] = state_->Palette.Component(index, channel);
}
