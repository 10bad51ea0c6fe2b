// The whole run, in the order the program has always followed: nothing may
// move between the steps, since the console text and the card's state at each
// failure depend on it.
#include "card/card.h"
#include "driver/boot_dialogue.h"
#include "driver/console.h"
#include "driver/driver.h"
#include "driver/failure.h"
#include "driver/file_names.h"
#include "driver/picture_file.h"
#include "module/song_data.h"
#include "platform/platform.h"
#include "player/player.h"
#include "show/display.h"
#include "show/show.h"

namespace {

constexpr uint16_t kOutOfMemory = 203;
constexpr uint16_t kMusicStartDelayMs = 100;
constexpr uint16_t kClosingPictureMs = 10000;

void StartUp() {
  if (!HeapAllocate(kFullImageSize, &FullImage)) {
    RuntimeFailureReport(kOutOfMemory, kLocationImageBuffer);
  }
  ConsoleClear();
  PrintBootDialogue(1, 4);
  DetectCard();
  ResetCard();
  LoadModule(kModuleFileName);
  ReadPictureFile();
  SetupChannels();
  PrintBootDialogue(5, 7);
  DelayMilliseconds(kMusicStartDelayMs);
}

// The voices fade one after another, each ramp waited for.
void FadeOutVoices() {
  for (uint8_t voice = 0; voice < SongData.ActiveVoices; ++voice) {
    RampVolume(voice, 0, kWait, kSlow);
    StopVoice(voice);
  }
}

void ShutDown() {
  RemoveTimer();
  FadeOutVoices();
  DelayMilliseconds(kClosingPictureMs);
  SetVideoMode(kModeText);
  WriteText(CreditsLine, kLocationCredits);
  WriteText("", kLocationCreditsBlank);
}

}  // namespace

void Main() {
  StartUp();
  InstallTimer();
  SetVideoMode(kModeGraphics);
  ShowScript();
  ShutDown();
  ProcessExit(0);
}
