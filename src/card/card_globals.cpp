/*
 * Holds the card's base port and zeroes it for a new run.
 */
#include "card/card.h"
#include "driver/driver.h"

uint16_t CardBase;

void ZeroCardGlobals() { CardBase = 0; }
