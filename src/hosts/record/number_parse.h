// Strict parsers for option values: the whole text must be the number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/time.h"

// Decimal digits only, at most `max`.
std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t max);

// Hex digits with an optional "0x" prefix or "h" suffix, at most `max`.
std::optional<uint64_t> ParseHex(std::string_view text, uint64_t max);

// A non-negative number of seconds such as "12", "0.5" or "2.125", exact to
// the picosecond (digits beyond that are refused rather than rounded), as a
// machine time no later than 100 days (the clock ends after 106).
std::optional<Time> ParseSeconds(std::string_view text);
