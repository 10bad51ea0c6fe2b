#include "song/timing.h"

#include <algorithm>

#include "platform/timer_clock.h"
#include "player/command_set.h"
#include "player/tempo.h"

namespace song {
namespace {

constexpr int kChannels = 16;  // the channels with a state in the player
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
  int Ticks() const { return speed_ == 0 ? 256 : speed_; }

  // Applies the row's commands; returns the pattern-delay repeats it asks for.
  int DecodeRow() {
    row_start_ = read_row_;
    loop_jump_ = false;
    std::array<uint8_t, kChannels> code{}, delay{};
    if (pattern_ < view_.Patterns.size() && read_row_ < kRowsPerPattern) {
      for (const ViewEvent& event : view_.Patterns[pattern_][read_row_]) {
        if (!event.Command) continue;
        std::optional<uint8_t> effect = Apply(*event.Command, event.Info);
        if (effect && event.Channel < kChannels) {
          code[event.Channel] = *effect;
          delay[event.Channel] = event.Info & 0x0F;
        }
      }
    }
    int delays = 0;
    int channels = std::min(view_.ChannelCount(), kChannels);
    for (int c = 0; c < channels; ++c) delays += code[c] == kEffectPatternDelay ? delay[c] : 0;
    return delays;
  }

  // The command's part in the position and timing; returns the effect code it
  // leaves on its channel, if it sets one.
  std::optional<uint8_t> Apply(uint8_t command, uint8_t info) {
    uint8_t x = info >> 4, y = info & 0x0F;
    switch (command) {
      case kSetSpeed:
        speed_ = info;
        break;
      case kPositionJump:
        row_ = kJumpRow, order_ = static_cast<uint8_t>(info - 1);
        break;
      case kPatternBreak:
        row_ = kBreakRow, break_row_ = BreakRowOf(info);
        break;
      case kSetTempo:
        tempo_ = info, out_.Tempos.emplace_back(now_, info);
        break;
      case kVolumeSlide:
        if (IsFineVolumeSlide(info)) return std::nullopt;
        return kEffectVolumeSlide;
      case kPitchDown:
      case kPitchUp:
        return IsFinePitchSlide(info) ? kEffectFinePitch : command;
      case kArpeggio:
      case kVolumeSlideK:
      case kVolumeSlideL:
        return command;
      case kSpecial:
        return Special(x, y);
      default:
        break;
    }
    return std::nullopt;
  }

  std::optional<uint8_t> Special(uint8_t x, uint8_t y) {
    switch (x) {
      case kPatternLoop:
        Loop(y);
        break;
      case kNoteCutAfter:
        return kEffectNoteCut;
      case kNoteDelayBy:
        if (y != 0 && y < speed_) return kEffectNoteDelay;
        break;
      case kPatternDelayBy:
        if (y != 0) return kEffectPatternDelay;
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  void Loop(uint8_t y) {
    const PatternLoopStep step = PatternLoopAfter(loop_state_, y);
    if (step.Mark) loop_start_read_ = row_start_, loop_start_row_ = row_;
    if (step.Jump) loop_jump_ = true;
    loop_state_ = step.State;
  }

  void EndOfRow() {
    ++read_row_;
    ++row_;
    if (loop_jump_) row_ = loop_start_row_, read_row_ = loop_start_read_, --loop_state_;
    if (row_ == kJumpEndRow) {
      row_ = 0;
      AdvanceOrder();
    } else if (row_ == kBreakEndRow) {
      row_ = 0;
      AdvanceOrder();
      // As in the player, a break row past the last row starts the pattern at row 0.
      if (break_row_ < kRowsPerPattern) row_ = read_row_ = break_row_;
    }
  }

  void AdvanceOrder() {
    const OrderStep step = NextPatternOrder(order_list_.data(), order_);
    order_ = step.Position;
    if (step.Found) pattern_ = order_list_[order_];
    read_row_ = 0;
    if (!out_.OrderReachedAt[order_]) out_.OrderReachedAt[order_] = now_;
  }

  const ModuleView& view_;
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
