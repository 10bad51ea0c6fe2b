// Stand-ins for what has not been built yet. Delete each one as its real
// definition lands elsewhere in this folder; delete the file when empty.
#include "card/card.h"
#include "driver/driver.h"

uint16_t CardBase;
extern const uint16_t VolumeTable[65] = {};
void SettleDelay() {}
uint8_t CardPeek(uint32_t) { return 0; }
void CardPoke(uint32_t, uint8_t) {}
bool ProbeCard() { return true; }
void DetectCard() { CardBase = 0x240; }
void SetActiveVoices(uint8_t) {}
void ResetCard() {}
void RampVolume(uint8_t, uint8_t, uint8_t, uint8_t) {}
void StopVoice(uint8_t) {}
void SetPan(uint8_t, uint8_t) {}
void SetVoiceFrequency(uint8_t, uint16_t) {}
void StartVoice(uint8_t, uint8_t, uint32_t, uint32_t, uint32_t) {}
void StartInstrumentVoice(uint8_t, uint8_t, uint8_t) {}
void ZeroCardGlobals() {}
