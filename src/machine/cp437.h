// Code page 437 as text: the one table the console mirror and the screen
// readers share, so the host's text and the screen always agree.
#pragma once

#include <cstdint>
#include <string>

// The character a CP437 byte shows on the text screen. 80h..FFh follow the
// standard codec (8Fh is U+00C5); 01h..1Fh and 7Fh are the pictures the VGA
// font draws there; 00h shows as a space.
char32_t Cp437CodePoint(uint8_t byte);

void AppendUtf8(std::string& out, char32_t code_point);

// Appends the byte's screen character as UTF-8.
void AppendCp437(std::string& out, uint8_t byte);
