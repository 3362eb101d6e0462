/*
 * Turns the running café's state into a one-line answer, and what a launch heard into its next
 * step. When answering, answer_before_show settles what needs no main loop; otherwise
 * show_then_tell queues the show and answer_after_show judges the outcome. When asking, the line
 * passes through parse_knock_answer, heard_from and next_launch_step in turn. The pulse's atomic
 * last beat is the one piece of state that changes between calls.
 */
#include "platform/instance_knock.h"

#include <array>
#include <utility>

namespace sorvane {
namespace {

// Both directions use this table, so they cannot drift apart. The newline belongs to the match:
// "busy" cut off before it parses as no answer.
constexpr std::array<std::pair<KnockAnswer, std::string_view>, 5> kLines{{
    {KnockAnswer::kStarting, "starting\n"},
    {KnockAnswer::kBusy, "busy\n"},
    {KnockAnswer::kShown, "shown\n"},
    {KnockAnswer::kEnding, "ending\n"},
    {KnockAnswer::kHung, "hung\n"},
}};

}  // namespace

std::string_view knock_answer_line(KnockAnswer answer) {
  for (const auto& [known, line] : kLines) {
    if (known == answer) return line;
  }
  return {};
}

std::optional<KnockAnswer> parse_knock_answer(std::string_view line) {
  for (const auto& [answer, known] : kLines) {
    if (known == line) return answer;
  }
  return std::nullopt;
}

bool MainLoopPulse::hung(int64_t now_ms) const {
  // Loaded once, so the check and the subtraction see the same beat even if the main loop beats in
  // between.
  const int64_t last = last_beat_ms_.load();
  if (last < 0) return now_ms - start_ms_ >= kStartHungMs;
  return now_ms - last >= kLoopHungMs;
}

std::optional<KnockAnswer> answer_before_show(const MainLoopPulse& pulse, int64_t now_ms, bool ending) {
  // A quitting café ends within its quit limit whatever its main loop does.
  if (ending) return KnockAnswer::kEnding;
  if (pulse.hung(now_ms)) return KnockAnswer::kHung;
  return std::nullopt;
}

KnockAnswer answer_after_show(const MainLoopPulse& pulse, int64_t now_ms, std::optional<bool> shown, bool ending) {
  if (ending || (shown && !*shown)) return KnockAnswer::kEnding;
  if (shown) return KnockAnswer::kShown;
  if (pulse.hung(now_ms)) return KnockAnswer::kHung;
  return pulse.started() ? KnockAnswer::kBusy : KnockAnswer::kStarting;
}

void show_then_tell(const std::function<void(std::function<void()>)>& post_to_main, std::function<bool()> show,
                    std::function<void(bool shown)> tell) {
  // The telling is posted only after show() returns, which puts it behind whatever was queued
  // meanwhile. post_to_main is copied in because the task may run after the caller's reference is
  // gone.
  post_to_main([post_to_main, show = std::move(show), tell = std::move(tell)]() mutable {
    const bool shown = show();
    post_to_main([tell = std::move(tell), shown] { tell(shown); });
  });
}

Heard heard_from(std::optional<KnockAnswer> answer) {
  if (!answer) return Heard::kSilent;
  switch (*answer) {
    case KnockAnswer::kStarting:
      return Heard::kStarting;
    case KnockAnswer::kBusy:
      return Heard::kBusy;
    case KnockAnswer::kShown:
      return Heard::kShown;
    case KnockAnswer::kEnding:
      return Heard::kEnding;
    case KnockAnswer::kHung:
      return Heard::kHung;
  }
  return Heard::kSilent;
}

LaunchStep next_launch_step(Heard heard, int64_t waited_ms, bool stop_tried) {
  switch (heard) {
    case Heard::kShown:
      return LaunchStep::kEnd;
    case Heard::kStarting:
    case Heard::kBusy:
      // With 60,000 + 5,000 ms, a wait of 64,999 still goes on and 65,000 gives up.
      return waited_ms < kStartingWaitMs ? LaunchStep::kWait : LaunchStep::kGiveUp;
    case Heard::kHung:
    case Heard::kSilent:
      // After the one stop, a holder still hung or silent is treated as an ending one, with 15,000
      // ms in all.
      if (!stop_tried) return LaunchStep::kStop;
      [[fallthrough]];
    case Heard::kEnding:
    case Heard::kUnreachable:
      // Ending, stopped, or between its socket and its lock: it lets go.
      return waited_ms < kQuitWaitLimitMs + kLetGoMs ? LaunchStep::kWait : LaunchStep::kGiveUp;
  }
  return LaunchStep::kGiveUp;
}

}  // namespace sorvane
