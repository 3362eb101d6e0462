#include "platform/instance_knock.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace sorvane {
namespace {

using A = KnockAnswer;

// What a café answers by the state of its main loop, on a set clock: the
// lock taken at 1000, the loop's beats as given.
TEST(InstanceKnock, TheCafeSaysWhatItIs) {
  struct Row {
    const char* name;
    std::optional<int64_t> last_beat;
    int64_t now;
    bool ending;
    std::optional<bool> shown;  // what the main loop made of the show; none: it never got to it
    std::optional<KnockAnswer> before_show;
    KnockAnswer after_show;
  } rows[] = {
      {"still building its window", std::nullopt, 1'000 + 2'500, false, std::nullopt, std::nullopt, A::kStarting},
      {"starting for too long", std::nullopt, 1'000 + kStartHungMs, false, std::nullopt, A::kHung, A::kHung},
      {"turning, and shown", 5'000, 5'100, false, true, std::nullopt, A::kShown},
      {"turning, held by a long set-up", 5'000, 5'000 + 3'000, false, std::nullopt, std::nullopt, A::kBusy},
      {"its loop stood too long", 5'000, 5'000 + kLoopHungMs, false, std::nullopt, A::kHung, A::kHung},
      {"quitting", 5'000, 5'100, true, std::nullopt, A::kEnding, A::kEnding},
      {"quitting with its loop held", 5'000, 5'000 + kLoopHungMs, true, std::nullopt, A::kEnding, A::kEnding},
      {"quitting while starting", std::nullopt, 1'500, true, std::nullopt, A::kEnding, A::kEnding},
      {"its loop refused the show: it quits", 5'000, 5'100, false, false, std::nullopt, A::kEnding},
      {"shown, then a quit came first", 5'000, 5'100, true, true, A::kEnding, A::kEnding},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MainLoopPulse pulse(1'000);
    if (row.last_beat) pulse.beat(*row.last_beat);
    EXPECT_EQ(answer_before_show(pulse, row.now, row.ending), row.before_show);
    EXPECT_EQ(answer_after_show(pulse, row.now, row.shown, row.ending), row.after_show);
  }
}

// A launch and a quit signal at once: whichever the main loop takes first,
// a café that quits never answers "shown" (the launch would end, and so
// would the café: nothing would run). The answer is made the moment the
// main loop tells the show's outcome, the earliest the knock thread can.
TEST(InstanceKnock, ACafeThatQuitsNeverAnswersShown) {
  enum class Quit { kNone, kBeforeTheShow, kDuringTheShow };
  struct Row {
    const char* name;
    Quit quit;
    KnockAnswer answer;
  } rows[] = {
      {"no quit", Quit::kNone, A::kShown},
      {"the quit was queued first", Quit::kBeforeTheShow, A::kEnding},
      {"the quit came while it showed itself", Quit::kDuringTheShow, A::kEnding},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::deque<std::function<void()>> main_loop;
    auto post = [&main_loop](std::function<void()> task) { main_loop.push_back(std::move(task)); };
    bool quitting = false;
    auto quit = [&quitting] { quitting = true; };
    MainLoopPulse pulse(1'000);
    pulse.beat(5'000);
    std::optional<KnockAnswer> answer;
    if (row.quit == Quit::kBeforeTheShow) post(quit);
    show_then_tell(
        post,
        [&] {
          if (row.quit == Quit::kDuringTheShow) post(quit);  // from the signals thread
          return !quitting;                                  // a quitting café refuses the show
        },
        [&](bool shown) { answer = answer_after_show(pulse, 5'100, shown, quitting); });
    while (!main_loop.empty()) {
      auto task = std::move(main_loop.front());
      main_loop.pop_front();
      task();
    }
    EXPECT_EQ(answer, row.answer);
  }
}

TEST(InstanceKnock, AnswersCrossTheSocketWhole) {
  for (KnockAnswer answer : {A::kStarting, A::kBusy, A::kShown, A::kEnding, A::kHung}) {
    EXPECT_EQ(parse_knock_answer(knock_answer_line(answer)), answer);
  }
  for (const char* line : {"", "shown", "shown\nshown\n", "SHOWN\n", "launch\n"}) {
    EXPECT_EQ(parse_knock_answer(line), std::nullopt) << line;
  }
}

// What a launch does with what it heard: it never stops a café that starts
// or ends, and stops a silent or hung one once.
TEST(InstanceKnock, ALaunchStopsOnlyAHungCafe) {
  struct Row {
    const char* name;
    Heard heard;
    int64_t waited;
    bool stop_tried;
    LaunchStep step;
  } rows[] = {
      {"shown", Heard::kShown, 0, false, LaunchStep::kEnd},
      {"starting", Heard::kStarting, 0, false, LaunchStep::kWait},
      {"starting a long while", Heard::kStarting, kStartHungMs, false, LaunchStep::kWait},
      {"starting past its own hung limit", Heard::kStarting, kStartingWaitMs, false, LaunchStep::kGiveUp},
      {"busy", Heard::kBusy, 2'013, false, LaunchStep::kWait},
      {"ending", Heard::kEnding, 0, false, LaunchStep::kWait},
      {"ending for as long as a quit waits", Heard::kEnding, kQuitWaitLimitMs, false, LaunchStep::kWait},
      {"ending and never gone", Heard::kEnding, kQuitWaitLimitMs + kLetGoMs, false, LaunchStep::kGiveUp},
      {"hung", Heard::kHung, 0, false, LaunchStep::kStop},
      {"silent", Heard::kSilent, kAnswerWaitMs, false, LaunchStep::kStop},
      {"silent after the stop", Heard::kSilent, kAnswerWaitMs, true, LaunchStep::kWait},
      {"hung after the stop, too long", Heard::kHung, kQuitWaitLimitMs + kLetGoMs, true, LaunchStep::kGiveUp},
      {"nobody listens", Heard::kUnreachable, 0, false, LaunchStep::kWait},
      {"nobody listens, too long", Heard::kUnreachable, kQuitWaitLimitMs + kLetGoMs, false, LaunchStep::kGiveUp},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(next_launch_step(row.heard, row.waited, row.stop_tried), row.step) << row.name;
  }
  EXPECT_EQ(heard_from(std::nullopt), Heard::kSilent);
  EXPECT_EQ(heard_from(A::kEnding), Heard::kEnding);
}

}  // namespace
}  // namespace sorvane
