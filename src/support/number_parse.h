// Strict parsers for option values: the whole text must be the number.
// Each returns what is wrong with the text, kNone when the value was set.
#pragma once

#include <cstdint>
#include <string_view>

enum class NumberFault {
  kNone,
  kNotANumber,
  kTooLarge,  // a number, but past what the setting holds
  kTooFine,   // a number of seconds with digits below the picosecond
};

// Decimal digits only, at most `max`.
NumberFault ParseDecimal(std::string_view text, uint64_t max, uint64_t& value);

// Hex digits with an optional "0x" prefix or "h" suffix, at most `max`.
NumberFault ParseHex(std::string_view text, uint64_t max, uint64_t& value);

// A non-negative number of seconds such as "12", "0.5", "2.125" or "1e3",
// exact to the picosecond (digits beyond that are refused rather than
// rounded), as picoseconds no more than `most`.
NumberFault ParseSeconds(std::string_view text, int64_t most, int64_t& picoseconds);
