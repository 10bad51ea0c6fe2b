// Bytes typed at a terminal as PC keyboard key codes (BIOS style: scan code
// in the high byte, ASCII in the low byte), for a US layout.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Decodes what one read from the terminal delivered. Enter (CR or LF) is
// 1C0Dh, Backspace (DEL or BS) 0E08h, Esc 011Bh, the arrows and the editing
// keys from their escape sequences; sequences it does not know and bytes
// outside ASCII are dropped.
std::vector<uint16_t> DecodeTerminalKeys(std::string_view bytes);
