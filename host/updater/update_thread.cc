// The periodic update thread: a check shortly after start, then one every
// four hours of wall-clock time, until the café quits.
#include "base/threads.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"

namespace sorvane {

void update_turn(App& app) {
  if (!pending_version(app)) (void)check_for_update(app);
}

UpdateLoop::UpdateLoop(App& app, bool skip_first_wait)
    : app_(app), phase_(skip_first_wait ? Phase::kTurn : Phase::kFirstWait) {}

bool UpdateLoop::pass() {
  if (cafe_quitting(app_)) return false;
  Shell& shell = app_.shell();
  switch (phase_) {
    case Phase::kFirstWait:
      shell.sleep_ms(kFirstWaitMs);
      phase_ = Phase::kTurn;
      break;
    case Phase::kTurn:
      update_turn(app_);
      turn_ended_ms_ = shell.wall_ms();
      phase_ = Phase::kWait;
      break;
    case Phase::kWait: {
      shell.sleep_ms(kWaitStepMs);
      int64_t now = shell.wall_ms();
      // A clock set back before the turn keeps waiting until it passes it again.
      if (now >= turn_ended_ms_ && now - turn_ended_ms_ >= kCheckPeriodMs) phase_ = Phase::kTurn;
      break;
    }
  }
  return !cafe_quitting(app_);
}

}  // namespace sorvane
