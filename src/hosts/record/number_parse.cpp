/*
 * Turns option text into a bounded integer or a machine time, giving nothing at all when a
 * character or the size does not fit. Decimal and hex share one digit loop that differs only in
 * its base. Seconds are parsed as a decimal whole part plus a fraction added digit by digit in
 * integers, so no floating point can round them.
 */
#include "hosts/record/number_parse.h"

namespace {

std::optional<uint64_t> ParseDigits(std::string_view text, uint64_t base, uint64_t max) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Dividing the bound keeps this test from overflowing: with max 255, 25 then 6 is refused as
    // 25 > (255 - 6) / 10 = 24.
    if (value > (max - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

constexpr Time kLongestRun = 100LL * 24 * 3600 * kSecond;  // near the end of the clock
constexpr int kFractionDigits = 12;                        // picoseconds

}  // namespace

std::optional<uint64_t> ParseDecimal(std::string_view text, uint64_t max) {
  return ParseDigits(text, 10, max);
}

std::optional<uint64_t> ParseHex(std::string_view text, uint64_t max) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    text.remove_suffix(1);
  }
  return ParseDigits(text, 16, max);
}

std::optional<Time> ParseSeconds(std::string_view text) {
  std::string_view whole = text;
  std::string_view fraction;
  if (size_t dot = text.find('.'); dot != std::string_view::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > kFractionDigits) return std::nullopt;
  }
  auto seconds = ParseDecimal(whole, static_cast<uint64_t>(kLongestRun / kSecond));
  if (!seconds) return std::nullopt;
  Time result = static_cast<Time>(*seconds) * kSecond;
  Time unit = kSecond;
  for (char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    unit /= 10;
    result += (c - '0') * unit;
  }
  // 8640000.5 passes the whole-seconds bound and is refused only here.
  if (result > kLongestRun) return std::nullopt;
  return result;
}
