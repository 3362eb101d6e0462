/*
 * Drives ActivitySampler against a fake shell and checks which events a pass emits, with what
 * payload and at what pace. The table test sets the idle time, the clocks and the tracking flag by
 * hand, calls pass() and turns the new entries of shell.emitted into a short text to compare. A
 * tick says whether the user is active; a resume follows it when an absence of at least ten
 * minutes ends while tracking is on. The thread test goes through step() instead, which adds the
 * sleep and the stop on quitting.
 */
#include "app/activity.h"

#include <gtest/gtest.h>

#include "base/app_state.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/memory_files.h"

namespace sorvane {
namespace {

using testing::MemoryFiles;

struct Pass {
  uint64_t idle = 0;
  bool tracking = true;
  int64_t suspend_ms = 0;  // the machine slept this long before the pass
  bool idle_fails = false;
};

struct Row {
  const char* name;
  std::vector<Pass> passes;
  std::vector<std::string> want;  // "tick 1", "tick 0", "resume N" per pass, "-" for none
};

class ActivityTest : public ::testing::Test {
 protected:
  ActivityTest() : app(shell, files) { app.manage(std::make_unique<AppState>("/data", WindowLayout{})); }
  FakeShell shell;
  MemoryFiles files;
  App app;
};

TEST_F(ActivityTest, SamplerTable) {
  // 7,200,000 ms. Added to the 30'000 ms of idle time seen before the sleep, it gives the 7230
  // seconds of the resume rows.
  const int64_t two_hours = int64_t{2} * 3600 * 1000;
  std::vector<Row> rows = {
      {"60 s rule", {{59'999}, {60'000}}, {"tick 1", "tick 0"}},
      {"first pass never resumes", {{700'000}}, {"tick 0"}},
      {"resume after exactly ten minutes", {{600'000}, {500}}, {"tick 0", "tick 1 resume 600"}},
      {"just under ten minutes", {{599'999}, {500}}, {"tick 0", "tick 1"}},
      {"whole seconds, rounded down", {{1'234'567}, {10}}, {"tick 0", "tick 1 resume 1234"}},
      {"idle still growing", {{600'000}, {601'000}}, {"tick 0", "tick 0"}},
      {"tracking off: inactive, no resume, and the absence is not kept",
       {{700'000, false}, {500, false}, {600, true}},
       {"tick 0", "tick 0", "tick 1"}},
      {"tracking turned off at the return", {{700'000, true}, {500, false}}, {"tick 0", "tick 0"}},
      {"tracking back on at the return", {{700'000, false}, {500, true}}, {"tick 0", "tick 1 resume 700"}},
      {"a failed read skips the pass and keeps the last idle time",
       {{700'000}, {0, true, 0, true}, {500}},
       {"tick 0", "-", "tick 1 resume 700"}},
      // Sleep: the platform's idle time does not count it.
      {"woken by input after two hours asleep", {{30'000}, {500, true, two_hours}}, {"tick 1", "tick 1 resume 7230"}},
      {"woken without input, then input",
       {{30'000}, {31'000, true, two_hours}, {500}},
       {"tick 1", "tick 0", "tick 1 resume 7231"}},
      {"a short sleep stays under ten minutes", {{1'000}, {200, true, int64_t{5} * 60 * 1000}}, {"tick 1", "tick 1"}},
      {"sleep across a failed read still counts",
       {{30'000}, {0, true, two_hours, true}, {500}},
       {"tick 1", "-", "tick 1 resume 7230"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.emitted.clear();
    // A new sampler for each row, so no remembered absence leaks from one row into the next; the
    // shell and its clocks carry on.
    ActivitySampler sampler(app);
    std::vector<std::string> got;
    for (const auto& p : row.passes) {
      shell.sleep_ms(kActivityPeriodMs);
      // A suspend moves the clocks but not the idle time, so the sampler has to work out the slept
      // time itself.
      shell.boot_now += p.suspend_ms;
      shell.wall_now += p.suspend_ms;
      shell.idle = p.idle;
      shell.idle_error = p.idle_fails ? "no screen saver extension" : "";
      app.state().tracking.exchange(p.tracking);
      size_t before = shell.emitted.size();
      sampler.pass();
      std::string line;
      for (size_t i = before; i < shell.emitted.size(); ++i) {
        const auto& e = shell.emitted[i];
        if (!line.empty()) line += " ";
        if (e.event == "focus://tick") {
          line += std::string("tick ") + (e.payload["active"].get<bool>() ? "1" : "0");
        } else if (e.event == "system://resume") {
          line += "resume " + std::to_string(e.payload["idleSeconds"].get<uint64_t>());
        } else {
          // An unexpected event lands in the text under its own name and makes the comparison
          // fail.
          line += e.event;
        }
      }
      got.push_back(line.empty() ? "-" : line);
    }
    EXPECT_EQ(got, row.want);
  }
}

// Comparing the dumped text also catches an extra key. The second pass emits two events: the end
// of a 700'000 ms absence gives a tick and a resume of 700 seconds.
TEST_F(ActivityTest, PayloadsHoldExactlyTheirKeys) {
  shell.wall_now = 1767225601234;
  shell.idle = 700'000;
  ActivitySampler sampler(app);
  sampler.pass();
  shell.idle = 0;
  sampler.pass();
  ASSERT_EQ(shell.emitted.size(), 3u);
  EXPECT_EQ(shell.emitted[0].event, "focus://tick");
  EXPECT_EQ(shell.emitted[0].payload.dump(), R"({"active":false,"ts":1767225601234})");
  EXPECT_EQ(shell.emitted[1].payload.dump(), R"({"active":true,"ts":1767225601234})");
  EXPECT_EQ(shell.emitted[2].event, "system://resume");
  EXPECT_EQ(shell.emitted[2].payload.dump(), R"({"idleSeconds":700})");

  shell.wall_now = -5;  // a clock set before 1970
  sampler.pass();
  // The timestamp stops at 0, where a negative time cast to unsigned would come out huge.
  EXPECT_EQ(shell.emitted.back().payload["ts"], 0u);
}

// The failed tick is not kept for later: one event, not two, is there after the failure is lifted.
TEST_F(ActivityTest, EmissionFailureIsIgnoredAndTheNextPassEmitsAgain) {
  ActivitySampler sampler(app);
  shell.failures["emit"] = "page gone";
  sampler.pass();
  EXPECT_TRUE(shell.emitted.empty());
  shell.failures.clear();
  sampler.pass();
  EXPECT_EQ(shell.emitted_events(), std::vector<std::string>{"focus://tick"});
}

// Sets quitting on its third sleep, as the tray's quit would.
class QuittingShell : public FakeShell {
 public:
  // Set after construction, since App itself needs the shell first.
  App* app = nullptr;
  void sleep_ms(int64_t ms) override {
    FakeShell::sleep_ms(ms);
    // The base call has already recorded this sleep, so the flag goes up during the third one.
    if (sleeps.size() == 3) app->state().quitting.exchange(true);
  }
};

TEST(ActivityThreadTest, SleepsASecondBetweenPassesAndStopsOnQuitting) {
  QuittingShell shell;
  MemoryFiles files;
  App app(shell, files);
  shell.app = &app;
  app.manage(std::make_unique<AppState>("/data", WindowLayout{}));
  ActivitySampler sampler(app);
  while (sampler.step()) {  // returns: no real thread, no real sleep
  }
  EXPECT_EQ(shell.sleeps, (std::vector<int64_t>{1000, 1000, 1000}));
  // Three sleeps but two ticks: step() notices quitting after its sleep and leaves out the pass.
  EXPECT_EQ(shell.emitted_events(), (std::vector<std::string>{"focus://tick", "focus://tick"}));
}

}  // namespace
}  // namespace sorvane
