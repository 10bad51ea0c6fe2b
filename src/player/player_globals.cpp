// The player's state, and its reset to the program-start value.
#include "driver/zeroing.h"
#include "player/player.h"

PlayerPositionRecord PlayerPosition;
ChannelStateRecord ChannelState;
uint8_t EventVolume;
int32_t PlaybackRate;

void ZeroPlayerGlobals() {
  PlayerPosition = PlayerPositionRecord{};
  ChannelState = ChannelStateRecord{};
  EventVolume = 0;
  PlaybackRate = 0;
}
