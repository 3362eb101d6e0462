// The activity sampler: the "activity" thread that tells the page once a
// second whether the user is active ("focus://tick") and, after a long
// absence, for how long they were away ("system://resume").
#pragma once

#include <cstdint>

#include "base/app.h"

namespace sorvane {

// The idle time below which the user counts as active.
inline constexpr uint64_t kActiveIdleLimitMs = 60'000;
// The shortest absence that earns a resume.
inline constexpr uint64_t kResumeIdleMs = 600'000;
inline constexpr int64_t kActivityPeriodMs = 1'000;

// One sample per pass; the thread calls pass() once a second, tests call it
// directly with a fake shell.
class ActivitySampler {
 public:
  explicit ActivitySampler(App& app) : app_(app) {}

  // Reads the idle time, emits the tick and, when due, the resume. A pass
  // whose idle time cannot be read emits nothing and changes nothing.
  void pass();
  // The thread's pass: sleeps a second, then answers false once the café is
  // quitting, or samples and answers true.
  bool step();

 private:
  App& app_;
  // The previous pass: the idle time it sampled, and that idle time plus the
  // time the machine slept during the same idle spell.
  uint64_t previous_sampled_ = 0;
  uint64_t previous_idle_ = 0;
  uint64_t suspended_in_spell_ = 0;
  // Clocks at the last good pass, to see how long the machine slept since.
  bool have_clocks_ = false;
  int64_t last_boottime_ = 0;
  int64_t last_monotonic_ = 0;
};

// Starts the polling thread "activity"; a thread that cannot start throws
// "spawn activity sampler: " and the system's text.
void spawn_activity_sampler(App& app);

}  // namespace sorvane
