#include "song/timing.h"

#include <algorithm>

namespace song {
namespace {

constexpr uint8_t kA = 1, kB = 2, kC = 3, kD = 4, kE = 5, kF = 6, kJ = 10, kK = 11, kL = 12,
                  kS = 19, kT = 20;
constexpr uint8_t kPatternDelay = 0x72;
constexpr uint32_t kRowLimit = 1'000'000;

class Walker {
 public:
  Walker(const ModuleView& view, SongTiming& out) : view_(view), out_(out) {
    speed_ = view.Speed;
    tempo_ = view.Tempo;
    pattern_ = Order(0);
  }

  void Run(int end_order, int end_row) {
    double now = Ticks() * TickSeconds(tempo_);
    out_.OrderReachedAt[0] = 0.0;
    for (uint32_t rows = 1; rows <= kRowLimit; ++rows) {
      now_ = now;
      uint8_t order = order_;
      int delays = DecodeRow();
      if (!out_.OrderTempo[order]) out_.OrderTempo[order] = tempo_;
      double duration = Ticks() * (1 + delays) * TickSeconds(tempo_);
      EndOfRow();
      out_.RowsPlayed = rows;
      if (order_ == end_order && row_ >= end_row) {
        out_.EndAt = now;
        return;
      }
      now += duration;
    }
  }

 private:
  uint8_t Order(int position) const {
    return position < static_cast<int>(view_.Orders.size()) ? view_.Orders[position] : 0;
  }
  int Ticks() const { return speed_ == 0 ? 256 : speed_; }

  // Applies the row's commands; returns the pattern-delay repeats it asks for.
  int DecodeRow() {
    row_start_ = read_row_;
    loop_jump_ = false;
    std::array<uint8_t, 16> code{}, delay{};
    if (pattern_ < view_.Patterns.size() && read_row_ < 64) {
      for (const ViewEvent& event : view_.Patterns[pattern_][read_row_]) {
        if (!event.Command) continue;
        std::optional<uint8_t> effect = Apply(*event.Command, event.Info);
        if (effect && event.Channel < 16) {
          code[event.Channel] = *effect;
          delay[event.Channel] = event.Info & 0x0F;
        }
      }
    }
    int delays = 0;
    int channels = std::min(view_.ChannelCount(), 16);
    for (int c = 0; c < channels; ++c) delays += code[c] == kPatternDelay ? delay[c] : 0;
    return delays;
  }

  // The command's part in the position and timing; returns the effect code it
  // leaves on its channel, if it sets one.
  std::optional<uint8_t> Apply(uint8_t command, uint8_t info) {
    uint8_t x = info >> 4, y = info & 0x0F;
    switch (command) {
      case kA:
        speed_ = info;
        break;
      case kB:
        row_ = 63, order_ = static_cast<uint8_t>(info - 1);
        break;
      case kC:
        row_ = 98, break_row_ = static_cast<uint8_t>(x * 10 + y);
        break;
      case kT:
        tempo_ = info, out_.Tempos.emplace_back(now_, info);
        break;
      case kD:
        if (info != 0 && ((y == 0x0F && x != 0) || (x == 0x0F && y != 0))) return std::nullopt;
        return 4;
      case kE:
      case kF:
      case kJ:
      case kK:
      case kL:
        return command;
      case kS:
        return Special(x, y);
      default:
        break;
    }
    return std::nullopt;
  }

  std::optional<uint8_t> Special(uint8_t x, uint8_t y) {
    switch (x) {
      case 0x0B:
        Loop(y);
        break;
      case 0x0C:
        return 0x70;
      case 0x0D:
        if (y != 0 && y < speed_) return 0x71;
        break;
      case 0x0E:
        if (y != 0) return kPatternDelay;
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  void Loop(uint8_t y) {
    if (y == 0) {
      if (loop_state_ == 0) loop_start_read_ = row_start_, loop_start_row_ = row_, loop_state_ = 1;
    } else if (loop_state_ == 1) {
      loop_jump_ = true, loop_state_ = static_cast<uint8_t>(y + 2);
    } else if (loop_state_ >= 3) {
      loop_jump_ = true;
    } else {
      loop_state_ = 0;
    }
  }

  void EndOfRow() {
    ++read_row_;
    ++row_;
    if (loop_jump_) row_ = loop_start_row_, read_row_ = loop_start_read_, --loop_state_;
    if (row_ == 64) {
      row_ = 0;
      AdvanceOrder();
    } else if (row_ == 99) {
      row_ = 0;
      AdvanceOrder();
      while (row_ != break_row_ && read_row_ < 64) ++row_, ++read_row_;
    }
  }

  void AdvanceOrder() {
    for (int tries = 0; tries < 512; ++tries) {
      ++order_;
      if (Order(order_) == 0xFF) order_ = 0;
      if (Order(order_) < 100) break;
    }
    pattern_ = Order(order_);
    read_row_ = 0;
    if (!out_.OrderReachedAt[order_]) out_.OrderReachedAt[order_] = now_;
  }

  const ModuleView& view_;
  SongTiming& out_;
  double now_ = 0;
  uint8_t order_ = 0, pattern_ = 0, row_ = 0, read_row_ = 0, row_start_ = 0;
  uint8_t speed_ = 0, tempo_ = 0, break_row_ = 0;
  uint8_t loop_state_ = 0, loop_start_row_ = 0, loop_start_read_ = 0;
  bool loop_jump_ = false;
};

}  // namespace

double TickSeconds(uint8_t tempo) {
  uint32_t divisor = tempo == 0 ? 0 : (2982950u / tempo) & 0xFFFF;
  if (divisor == 0) divisor = 65536;
  return divisor * 88.0 / 105e6;
}

SongTiming WalkSong(const ModuleView& view, int end_order, int end_row) {
  SongTiming timing;
  Walker(view, timing).Run(end_order, end_row);
  return timing;
}

}  // namespace song
