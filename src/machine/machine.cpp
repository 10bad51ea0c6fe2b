/*
 * Checks a machine's settings and passes a host's calls on to the one MachineCore behind each
 * Machine. Building a machine doesn't validate its configuration, so ValidateConfig has to come
 * first. Clock, keys and devices live in the core, so machine time carries on from one run to the
 * next.
 */
#include "machine/machine.h"

#include <cstdio>
#include <system_error>

#include "machine/gf1/gf1.h"
#include "machine/machine_core.h"
#include "machine/vga/text_font.h"
#include "machine/vga/vga.h"

namespace {

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%Xh", value);
  return text;
}

}  // namespace

std::string ValidateConfig(const MachineConfig& config) {
  const uint16_t base = config.CardBase;
  // The remainder rejects bases between the steps: 245h leaves 5.
  if (base < 0x210 || base > 0x280 || base % 0x10 != 0)
    return "card base " + Hex(base) + " is not one of 210h to 280h in steps of 10h";
  const uint32_t kib = config.CardMemoryKib;
  if (kib != 256 && kib != 512 && kib != 768 && kib != 1024)
    return "card memory " + std::to_string(kib) + " KiB is not 256, 512, 768 or 1024 KiB";
  if (config.HeapBytes > 655360)
    return "heap " + std::to_string(config.HeapBytes) + " bytes is more than 655360 bytes";
  // With an error code the lookup returns false instead of throwing, so a path that can't be
  // examined gets the message below too.
  std::error_code error;
  if (!std::filesystem::is_directory(config.Directory, error))
    return "directory " + config.Directory.string() + " does not exist or is not a folder";
  return {};
}

Machine::Machine(const MachineConfig& config, HostHooks* hooks)
    : core_(std::make_unique<MachineCore>(config, hooks)) {}

// Defined here because unique_ptr needs the complete MachineCore to delete it.
Machine::~Machine() = default;

RunResult Machine::Run(const Program& program) { return core_->Run(program); }

Time Machine::Now() const { return core_->Now(); }

void Machine::ScheduleKey(Time at, uint16_t key) { core_->ScheduleKey(at, key); }

// Already due, so the core moves it into the BIOS buffer within this call, or drops it when that
// is full.
void Machine::PressKey(uint16_t key) { core_->ScheduleKey(core_->Now(), key); }

Gf1* Machine::Card() { return core_->Card(); }

Vga& Machine::Display() { return core_->Display(); }

void Machine::CollectSound(Time now) {
  if (Gf1* card = core_->Card()) card->CatchUp(now);
}

uint64_t Machine::SoundFramesDueAt(Time t) const {
  const Gf1* card = core_->Card();
  return card != nullptr ? card->FramesDueAt(t) : UINT64_MAX;
}

bool ReadTextFont(std::array<uint8_t, 256 * 16>& rows) {
  TextFont font;
  // An empty result means success; on failure rows is left untouched.
  if (!TextFont::Load(kDefaultFontPath, font).empty()) return false;
  for (int glyph = 0; glyph < TextFont::kGlyphs; ++glyph) {
    for (int row = 0; row < TextFont::kHeight; ++row)
      rows[size_t(glyph * TextFont::kHeight + row)] = font.Row(static_cast<uint8_t>(glyph), row);
  }
  return true;
}

void Machine::HandOverNextFrame() {
  Vga& display = core_->Display();
  // Only the display runs ahead to the retrace; the core's clock stays put.
  display.CatchUp(display.NextRetraceStart(Now()));
}

MachineCore& Machine::Core() { return *core_; }
const DiskFiles& Machine::Files() const { return core_->Files(); }
