#include "app/activity.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/app_state.h"
#include "base/events.h"
#include "base/threads.h"

namespace sorvane {

void ActivitySampler::pass() {
  AppState& state = app_.state();
  Shell& shell = app_.shell();

  auto sampled = shell.idle_ms();
  if (!sampled) return;  // the next good pass picks up from the last one

  // The platform's idle time stops while the machine sleeps. The time slept
  // since the last pass is what the boot clock gained over the monotonic one.
  int64_t boottime = shell.boottime_ms();
  int64_t monotonic = shell.monotonic_ms();
  uint64_t suspended = 0;
  if (have_clocks_) {
    int64_t slept = (boottime - last_boottime_) - (monotonic - last_monotonic_);
    suspended = static_cast<uint64_t>(std::max<int64_t>(slept, 0));
  }
  have_clocks_ = true;
  last_boottime_ = boottime;
  last_monotonic_ = monotonic;

  // The idle time dropping means input came since the last pass: the idle
  // spell that just ended lasted as long as the last pass saw, plus any sleep
  // in between (a laptop is usually woken by a key press).
  std::optional<uint64_t> ended_spell;
  uint64_t idle = 0;
  if (*sampled < previous_sampled_) {
    ended_spell = previous_idle_ + suspended;
    suspended_in_spell_ = 0;
    idle = *sampled;
  } else {
    suspended_in_spell_ += suspended;
    idle = *sampled + suspended_in_spell_;
  }

  bool tracking = state.tracking.load();
  uint64_t ts = static_cast<uint64_t>(std::max<int64_t>(shell.wall_ms(), 0));
  (void)emit_event(app_, "focus://tick", Json{{"active", tracking && idle < kActiveIdleLimitMs}, {"ts", ts}});
  if (tracking && ended_spell && *ended_spell >= kResumeIdleMs) {
    (void)emit_event(app_, "system://resume", Json{{"idleSeconds", *ended_spell / 1000}});
  }

  previous_sampled_ = *sampled;
  previous_idle_ = idle;
}

bool ActivitySampler::step() {
  app_.shell().sleep_ms(kActivityPeriodMs);
  if (cafe_quitting(app_)) return false;
  pass();
  return true;
}

void spawn_activity_sampler(App& app) {
  auto sampler = std::make_shared<ActivitySampler>(app);
  start_polling_thread("activity", "spawn activity sampler", [sampler] { return sampler->step(); });
}

}  // namespace sorvane
