/*
 * Holds the I/O base that the card's port addresses are computed from.
 */
#include "card/card.h"
#include "driver/zeroing.h"

uint16_t CardBase;

void ZeroCardGlobals() { CardBase = 0; }
