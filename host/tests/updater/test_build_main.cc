// The updater's test build of the executable: the shipped program, except
// that its updater reads the feed address, the certificate authority and
// the signing key from the environment (a feed on 127.0.0.1 that the
// end-to-end test serves), a new program's trial can be shortened, and it
// can stop at a step of an install.
// Never shipped.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/linux_entry.h"
#include "updater/updater.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  sorvane::SetupStarters starters = sorvane::default_starters();
  starters.updater = [](sorvane::App& app) {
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
  };
  return sorvane::linux_entry(argc, argv, starters);
}
