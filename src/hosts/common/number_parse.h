// Strict parsers for option values: the whole text must be the number.
// Each returns what is wrong with the text, kNone when the value was set.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/time.h"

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
// rounded), as a machine time no later than 100 days (the clock ends after
// 106).
NumberFault ParseSeconds(std::string_view text, Time& value);

// The longest run ParseSeconds accepts.
constexpr Time kLongestMachineRun = 100LL * 24 * 3600 * kSecond;
