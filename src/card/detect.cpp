// Finding the card, starting its synthesizer and setting its voice count.
#include "card/card.h"
#include "card/registers.h"
#include "driver/failure.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kResetHold = 0;
constexpr uint8_t kResetRunning = 1;
constexpr uint8_t kActiveVoicesBase = 0xC0;
constexpr uint8_t kInitialVoices = 14;
constexpr int kSettleReads = 7;

constexpr uint16_t kBaseOrigin = 0x200;
constexpr uint16_t kBaseStep = 0x10;
constexpr uint16_t kBaseCount = 8;     // 210h to 280h
constexpr uint16_t kLastBase = 0x280;  // probed, but a card there counts as absent

constexpr uint32_t kProbeAddress = 0;
constexpr uint32_t kProbeOtherAddress = 0x100;
constexpr uint8_t kProbeValue = 0xAA;
constexpr uint8_t kProbeOtherValue = 0x55;

}  // namespace

void SettleDelay() {
  for (int i = 0; i < kSettleReads; ++i) PortRead8(kSettlePort);
}

bool ProbeCard() {
  WriteRegister8(kResetRegister, kResetHold);
  SettleDelay();
  SettleDelay();
  WriteRegister8(kResetRegister, kResetRunning);
  CardPoke(kProbeAddress, kProbeValue);
  CardPoke(kProbeOtherAddress, kProbeOtherValue);
  return CardPeek(kProbeAddress) == kProbeValue;
}

void DetectCard() {
  for (uint16_t k = 1; k <= kBaseCount; ++k) {
    CardBase = static_cast<uint16_t>(kBaseOrigin + kBaseStep * k);
    if (ProbeCard()) break;
  }
  if (CardBase >= kLastBase) CardNotFoundReport();
}

// 0C0h + n, not + n - 1: the card runs one voice more than asked. Meant: the
// pitch computation and its period table are tuned to it.
void SetActiveVoices(uint8_t count) {
  WriteRegister8(kActiveVoicesRegister, static_cast<uint8_t>(kActiveVoicesBase + count));
}

void ResetCard() {
  WriteRegister8(kResetRegister, kResetRunning);
  SettleDelay();
  WriteRegister8(kResetRegister, kResetRunningWithOutput);
  SetActiveVoices(kInitialVoices);
}
