/*
 * Copies the text between CRs straight through and decides about each CR by the character after
 * it, which may come only with the next piece or never.
 */
#include "hosts/common/console_writer.h"

ConsoleWriter::~ConsoleWriter() { Finish(); }

void ConsoleWriter::Console(std::string_view utf8) {
  std::string_view rest = utf8;
  // "A\r" and then "\nB" give "A\nB"; an empty piece leaves the CR held.
  if (held_cr_ && !rest.empty()) {
    if (rest.front() != '\n') std::fputc('\r', out_);
    held_cr_ = false;
  }
  while (!rest.empty()) {
    size_t cr = rest.find('\r');
    if (cr == std::string_view::npos) {
      std::fwrite(rest.data(), 1, rest.size(), out_);
      break;
    }
    std::fwrite(rest.data(), 1, cr, out_);
    rest.remove_prefix(cr + 1);
    if (rest.empty()) {
      held_cr_ = true;
    } else if (rest.front() != '\n') {
      std::fputc('\r', out_);
    }
  }
  std::fflush(out_);
}

bool ConsoleWriter::Finish() {
  if (held_cr_) {
    std::fputc('\r', out_);
    held_cr_ = false;
  }
  return std::fflush(out_) == 0 && !std::ferror(out_);
}
