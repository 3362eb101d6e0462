// The periodic update thread: a check shortly after start, then one every
// four hours of wall-clock time, for as long as the process lives.
#include "updater/updater.h"
#include "updater/updater_flow.h"

namespace sorvane {

void wait_for_next_check(Shell& shell) {
  int64_t since = shell.wall_ms();
  for (;;) {
    shell.sleep_ms(kWaitStepMs);
    int64_t now = shell.wall_ms();
    // A clock set back before `since` keeps waiting until it passes it again.
    if (now >= since && now - since >= kCheckPeriodMs) return;
  }
}

void update_turn(App& app) {
  if (!pending_version(app)) (void)check_for_update(app);
}

void run_update_check_loop(App& app, bool skip_first_wait) {
  if (!skip_first_wait) app.shell().sleep_ms(kFirstWaitMs);
  for (;;) {
    update_turn(app);
    wait_for_next_check(app.shell());
  }
}

}  // namespace sorvane
