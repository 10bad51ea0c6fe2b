/*
 * Parses option text into bounded integers, using integer arithmetic throughout so that no
 * rounding can occur. ParseDecimal and ParseHex reduce to ParseDigits; ParseSeconds first shifts
 * the decimal point within the digit string, then uses ParseDigits for the remaining digits and
 * multiplies up to picoseconds. The output argument is written only when the result is kNone.
 */
#include "support/number_parse.h"

#include <string>

namespace {

int DigitValue(char c, uint64_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

NumberFault ParseDigits(std::string_view text, uint64_t base, uint64_t max, uint64_t& value) {
  if (text.empty()) return NumberFault::kNotANumber;
  // Checked in full before any arithmetic, so "999x" is not a number even where 999 would already
  // be too large.
  for (char c : text)
    if (DigitValue(c, base) < 0) return NumberFault::kNotANumber;
  uint64_t result = 0;
  for (char c : text) {
    const auto digit = static_cast<uint64_t>(DigitValue(c, base));
    // Tests before multiplying, so the sum cannot wrap even at the largest `max`. With max 255 in
    // base 10 and result 25, digit 5 passes (250 / 10 = 25) but digit 6 fails (249 / 10 = 24). The
    // first test keeps max - digit from wrapping.
    if (digit > max || result > (max - digit) / base) return NumberFault::kTooLarge;
    result = result * base + digit;
  }
  value = result;
  return NumberFault::kNone;
}

// True for empty text, which ParseSeconds relies on for a number without a fraction.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

constexpr int kFractionDigits = 12;  // picoseconds
constexpr int kLongestExponent = 4;  // digits; anything longer is far past the limit

}  // namespace

NumberFault ParseDecimal(std::string_view text, uint64_t max, uint64_t& value) {
  return ParseDigits(text, 10, max, value);
}

NumberFault ParseHex(std::string_view text, uint64_t max, uint64_t& value) {
  // Prefix or suffix is removed, not both, and only when something is left: a bare "0x" or "h"
  // fails as a non-number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    text.remove_suffix(1);
  }
  return ParseDigits(text, 16, max, value);
}

// DIGITS[.DIGITS][e[+|-]DIGITS]: the digits and the place of the point give
// the number exactly, in picoseconds, or say it is too large or too fine.
NumberFault ParseSeconds(std::string_view text, int64_t most, int64_t& value) {
  std::string_view mantissa = text;
  int exponent = 0;
  if (size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = text.substr(0, e);
    std::string_view power = text.substr(e + 1);
    const bool negative = !power.empty() && power[0] == '-';
    if (!power.empty() && (power[0] == '-' || power[0] == '+')) power.remove_prefix(1);
    if (power.empty() || !AllDigits(power)) return NumberFault::kNotANumber;
    while (power.size() > 1 && power[0] == '0') power.remove_prefix(1);
    // Leading zeros are gone by now, so "1e0003" passes, and four digits keep std::stoi well in
    // range.
    if (power.size() > kLongestExponent)
      return negative ? NumberFault::kTooFine : NumberFault::kTooLarge;
    exponent = std::stoi(std::string(power)) * (negative ? -1 : 1);
  }
  std::string_view whole = mantissa, fraction;
  if (size_t dot = mantissa.find('.'); dot != std::string_view::npos) {
    whole = mantissa.substr(0, dot);
    fraction = mantissa.substr(dot + 1);
    if (fraction.empty()) return NumberFault::kNotANumber;
  }
  if (whole.empty() || !AllDigits(whole) || !AllDigits(fraction)) return NumberFault::kNotANumber;
  // The digits as one integer, and the power of ten of its last digit in picoseconds.
  std::string digits = std::string(whole) + std::string(fraction);
  // For "2.125" the digits are 2125 and the scale is 0 - 3 + 12 = 9, giving 2125 * 10^9
  // picoseconds.
  int scale = exponent - static_cast<int>(fraction.size()) + kFractionDigits;
  // Places below the picosecond may go only if they are zeros. A zero value keeps one "0", so
  // back() always has a digit to read.
  while (scale < 0) {
    if (digits.back() != '0') return NumberFault::kTooFine;
    digits.pop_back();
    ++scale;
    if (digits.empty()) digits = "0";
  }
  const size_t first = digits.find_first_not_of('0');
  // Zero leaves before the length test, so "0e30" is zero and not too large.
  if (first == std::string::npos) {
    value = 0;
    return NumberFault::kNone;
  }
  digits.erase(0, first);
  // This sum is the digit count of the final value; an int64_t has at most 19. It also bounds the
  // loop below.
  if (digits.size() + static_cast<size_t>(scale) > 19) return NumberFault::kTooLarge;
  uint64_t result = 0;
  if (ParseDigits(digits, 10, static_cast<uint64_t>(most), result) != NumberFault::kNone)
    return NumberFault::kTooLarge;
  for (int i = 0; i < scale; ++i) {
    // Checked before each step, so the product never passes `most`, which must not be negative.
    if (result > static_cast<uint64_t>(most) / 10) return NumberFault::kTooLarge;
    result *= 10;
  }
  if (result > static_cast<uint64_t>(most)) return NumberFault::kTooLarge;
  value = static_cast<int64_t>(result);
  return NumberFault::kNone;
}
