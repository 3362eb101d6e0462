// The updater's test build of the executable: the shipped program, except
// that its updater reads the feed address, the certificate authority and
// the signing key from the environment (a feed on 127.0.0.1 that the
// end-to-end test serves), a new program's trial can be shortened, it can
// stop at a step of an install, a tray item can be picked once an update is
// ready, and it says on standard error when an update
// is ready and when the page's notification setting has arrived, so a test
// can tell which came first; its set-up can be slowed.
// Never shipped.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/linux_entry.h"
#include "app/tray_menu.h"
#include "base/threads.h"
#include "updater/updater.h"
#include "updater/updater_state.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  sorvane::SetupStarters starters = sorvane::default_starters();
  starters.updater = [](sorvane::App& app) {
    // SORVANE_TEST_SLOW_SETUP_MS holds the main loop in set-up that long, as
    // a start on a loaded machine does.
    if (long slow_ms = std::atol(env("SORVANE_TEST_SLOW_SETUP_MS").c_str()); slow_ms > 0) usleep(slow_ms * 1000);
    sorvane::UpdaterConfig config = sorvane::product_updater_config();
    config.feed_url = env("SORVANE_TEST_FEED");
    config.ca_file = env("SORVANE_TEST_CA");
    config.public_key = env("SORVANE_TEST_KEY");
    // A new program's trial in seconds rather than minutes.
    if (std::string trial = env("SORVANE_TEST_TRIAL_MS"); !trial.empty()) config.trial_ms = std::atoll(trial.c_str());
    // SORVANE_TEST_PAUSE_AT names an install step where the café stops, so
    // the test can kill it there.
    config.install_step = [pause_at = env("SORVANE_TEST_PAUSE_AT")](std::string_view step) {
      if (step != pause_at) return;
      std::fprintf(stderr, "[test] paused at %s\n", pause_at.c_str());
      for (;;) pause();
    };
    sorvane::start_updater(app, config);
    // The two moments the notification tests order, each said once.
    // SORVANE_TEST_TRAY_PICK names a tray item picked once the update is
    // ready, as the player would (no tray host runs under the tests).
    sorvane::start_polling_thread("test-watch", "spawn test watch",
                                  [&app, ready = false, known = false, pick = env("SORVANE_TEST_TRAY_PICK")]() mutable {
                                    sorvane::UpdaterState* up = app.try_updater();
                                    if (!ready && sorvane::pending_version(app)) {
                                      ready = true;
                                      std::fprintf(stderr, "[test] update ready\n");
                                      if (!pick.empty())
                                        app.shell().run_on_main([&] { sorvane::on_tray_menu_event(app, pick); });
                                    }
                                    if (!known && up) {
                                      sorvane::MutexLock lock(up->notify_mu);
                                      if (up->notify_known) {
                                        known = true;
                                        std::fprintf(stderr, "[test] notification setting known\n");
                                      }
                                    }
                                    usleep(20 * 1000);
                                    return !(ready && known);
                                  });
  };
  return sorvane::linux_entry(argc, argv, starters);
}
