/*
 * Walks a module row by row, without sound, to work out when its order positions are reached and
 * when a given end position comes. For each row, Walker applies the commands, computes the
 * duration from the resulting speed and tempo, and then moves the position. The decisions on
 * loops, row ends and order steps come from the player's own functions, while Walker keeps the
 * state they work on.
 */
#include "song/timing.h"

#include <algorithm>

#include "platform/timer_clock.h"
#include "player/channel_state.h"
#include "player/command_set.h"
#include "player/tempo.h"

namespace song {
namespace {

// Bounds the walk for a module that never reaches the end position; Run then returns without
// setting EndAt.
constexpr uint32_t kRowLimit = 1'000'000;

class Walker {
 public:
  Walker(const ModuleView& view, SongTiming& out) : view_(view), out_(out) {
    speed_ = view.Speed;
    tempo_ = view.Tempo;
    // The player's order list: 256 entries, 0 past the file's.
    for (size_t i = 0; i < std::min(view.Orders.size(), order_list_.size()); ++i)
      order_list_[i] = view.Orders[i];
    pattern_ = order_list_[0];
  }

  void Run(int end_order, int end_row) {
    // The first row is decoded one row's length after time 0, at the initial speed and tempo,
    // while order 0 counts as reached at 0.
    double now = RowTicks(speed_, 0) * TickSeconds(tempo_);
    out_.OrderReachedAt[0] = 0.0;
    for (uint32_t rows = 1; rows <= kRowLimit; ++rows) {
      now_ = now;
      // Copied before DecodeRow, because a position jump changes order_ there and the tempo
      // belongs to the order this row was played from.
      uint8_t order = order_;
      const uint32_t repeats = DecodeRow();
      if (!out_.OrderTempo[order]) out_.OrderTempo[order] = tempo_;
      double duration = RowTicks(speed_, repeats) * TickSeconds(tempo_);
      EndOfRow();
      out_.RowsPlayed = rows;
      // Tested after EndOfRow, so EndAt is the time of the row that led to the end position,
      // without that row's duration.
      if (order_ == end_order && row_ >= end_row) {
        out_.EndAt = now;
        return;
      }
      now += duration;
    }
  }

 private:
  // Applies the row's commands; returns the pattern-delay repeats it asks for
  // on the channels the player's effect pass covers.
  uint32_t DecodeRow() {
    row_start_ = read_row_;
    loop_jump_ = false;
    std::array<uint8_t, kChannels> code{}, delay{};
    if (pattern_ < view_.Patterns.size() && read_row_ < kRowsPerPattern) {
      for (const ViewEvent& event : view_.Patterns[pattern_][read_row_]) {
        // As in the player, channels 16 to 31 have no state: their events are passed over whole.
        if (!event.Command || event.Channel >= kChannels) continue;
        // Runs before Apply, so it sees the speed as left by the events earlier in this row, not
        // by this one.
        const uint8_t effect = EffectLeftBy(*event.Command, event.Info, speed_);
        if (effect != kEffectKept) {
          code[event.Channel] = effect;
          delay[event.Channel] = event.Info & 0x0F;
        }
        Apply(*event.Command, event.Info);
      }
    }
    uint32_t repeats = 0;
    int channels = std::min(view_.ChannelCount(), kChannels);
    // Delays add up across channels: 2 on one and 3 on another give 5 repeats.
    for (int c = 0; c < channels; ++c) repeats += code[c] == kEffectPatternDelay ? delay[c] : 0;
    return repeats;
  }

  // The command's part in the position and timing.
  void Apply(uint8_t command, uint8_t info) {
    switch (command) {
      case kSetSpeed:
        speed_ = info;
        break;
      case kPositionJump:
        // One less than the target, because AdvanceOrder searches onward from order_; an info of 0
        // wraps to 255.
        row_ = kJumpRow, order_ = static_cast<uint8_t>(info - 1);
        break;
      case kPatternBreak:
        row_ = kBreakRow, break_row_ = BreakRowOf(info);
        break;
      case kSetTempo:
        tempo_ = info, out_.Tempos.emplace_back(now_, info);
        break;
      case kSpecial:
        if ((info >> 4) == kPatternLoop) Loop(info & 0x0F);
        break;
      default:
        break;
    }
  }

  void Loop(uint8_t y) {
    const PatternLoopStep step = PatternLoopAfter(loop_state_, y);
    // Both counters are saved: row_ is the player's own and may hold the jump or break marker,
    // while read_row_ indexes the unpacked rows.
    if (step.Mark) loop_start_read_ = row_start_, loop_start_row_ = row_;
    if (step.Jump) loop_jump_ = true;
    loop_state_ = step.State;
  }

  void EndOfRow() {
    const RowEndStep step = RowEndOf(row_, break_row_, loop_state_, loop_jump_, loop_start_row_);
    read_row_ = loop_jump_ ? loop_start_read_ : static_cast<uint8_t>(read_row_ + 1);
    loop_state_ = step.LoopState;
    row_ = step.Row;
    if (step.NextOrder) {
      AdvanceOrder();
      // Must follow AdvanceOrder, which resets read_row_ to 0; a new pattern is read from the row
      // RowEndOf chose.
      read_row_ = step.Row;
    }
  }

  void AdvanceOrder() {
    const OrderStep step = NextPatternOrder(order_list_.data(), order_);
    order_ = step.Position;
    if (step.Found) pattern_ = order_list_[order_];
    read_row_ = 0;
    // Only the first arrival is kept, so an order list that loops back does not overwrite earlier
    // times.
    if (!out_.OrderReachedAt[order_]) out_.OrderReachedAt[order_] = now_;
  }

  const ModuleView& view_;
  // With 256 entries, no uint8_t position can index outside the list.
  std::array<uint8_t, 256> order_list_{};
  SongTiming& out_;
  double now_ = 0;
  uint8_t order_ = 0, pattern_ = 0, row_ = 0, read_row_ = 0, row_start_ = 0;
  uint8_t speed_ = 0, tempo_ = 0, break_row_ = 0;
  uint8_t loop_state_ = 0, loop_start_row_ = 0, loop_start_read_ = 0;
  bool loop_jump_ = false;
};

}  // namespace

double TickSeconds(uint8_t tempo) { return TimerDivisorFor(tempo) * kTimerCountSeconds; }

SongTiming WalkSong(const ModuleView& view, int end_order, int end_row) {
  SongTiming timing;
  Walker(view, timing).Run(end_order, end_row);
  return timing;
}

}  // namespace song
