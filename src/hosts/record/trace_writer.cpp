/*
 * Formats port accesses as text directly in a 64 KiB buffer, which goes to the output file in
 * blocks. Trace appends lines and flushes when room runs short; Finish writes the rest and commits
 * the file, or discards it.
 */
#include "hosts/record/trace_writer.h"

namespace {

// The Put functions check no bounds, so this must cover the worst case: 21 characters of time, 7
// for " out16 ", 8 hex digits each for port and value, a space and a line end make 46.
constexpr size_t kLongestLine = 48;

char* PutDecimal(char* out, uint64_t value) {
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are copied back reversed; do-while lets zero print as "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* PutHex(char* out, uint32_t value, int min_digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 || n < min_digits);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* PutText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// Writes the line and a line end; returns the end.
char* PutLine(char* out, const PortAccess& access) {
  uint64_t nanoseconds = static_cast<uint64_t>(access.At / kNanosecond);
  out = PutDecimal(out, nanoseconds / 1000);
  *out++ = '.';
  // Each digit is placed separately to keep leading zeros: 1005 ns prints as 1.005.
  uint64_t fraction = nanoseconds % 1000;
  *out++ = static_cast<char>('0' + fraction / 100);
  *out++ = static_cast<char>('0' + fraction / 10 % 10);
  *out++ = static_cast<char>('0' + fraction % 10);
  switch (access.Kind) {
    case PortAccessKind::kIn:
      out = PutText(out, " in ");
      break;
    case PortAccessKind::kOut:
      out = PutText(out, " out ");
      break;
    case PortAccessKind::kOut16:
      out = PutText(out, " out16 ");
      break;
  }
  out = PutHex(out, access.Port, 1);
  *out++ = ' ';
  out = PutHex(out, access.Value, access.Kind == PortAccessKind::kOut16 ? 4 : 2);
  *out++ = '\n';
  return out;
}

}  // namespace

std::string FormatTraceLine(const PortAccess& access) {
  char line[kLongestLine];
  char* end = PutLine(line, access);
  // Leaves out the line end PutLine wrote.
  return std::string(line, end - 1);
}

void TraceWriter::Trace(const PortAccess& access) {
  // Makes room for a whole line before PutLine writes it.
  if (buffer_.size() - used_ < kLongestLine) Flush();
  used_ = static_cast<size_t>(PutLine(buffer_.data() + used_, access) - buffer_.data());
}

std::string TraceWriter::Finish(bool keep) {
  if (!keep) {
    file_.Discard();
    return {};
  }
  // Without this the lines still buffered would be missing from the committed file.
  Flush();
  return file_.Commit();
}

void TraceWriter::Flush() {
  file_.Write(buffer_.data(), used_);
  used_ = 0;
}
