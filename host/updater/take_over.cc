// The new program's side of an install: it shows itself, tells the program
// that started it, runs its trial and then takes the old one's place on disk.
#include <algorithm>
#include <cstdio>

#include "base/quit.h"
#include "updater/package_file.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"

namespace sorvane {
namespace {

constexpr int64_t kPageWaitStepMs = 100;
constexpr int64_t kTrialStepMs = 1'000;

// Waits for the page's start, then for kProofMs more of life; the time the
// page loaded. None when the page never came within the take-over time (the
// old program stops us by then, or a start drops us once it is gone).
std::optional<int64_t> shown_itself(App& app, UpdaterState& up) {
  Shell& shell = app.shell();
  int64_t start = shell.monotonic_ms();
  while (!up.page_loaded.load()) {
    if (shell.monotonic_ms() - start >= kTakeOverTimeoutMs) return std::nullopt;
    shell.sleep_ms(kPageWaitStepMs);
  }
  int64_t loaded = shell.monotonic_ms();
  shell.sleep_ms(kProofMs);
  shell.run_on_main([] {});  // the main loop still answers
  return loaded;
}

// The trial: the café has run trial_ms since its page loaded and the page
// has saved (a page with nothing new to save, say while nobody is at the
// computer, counts once twice that time has passed), with the main loop
// answering at the end. A release that dies or hangs before then never
// gets here.
void run_trial(App& app, UpdaterState& up, int64_t loaded) {
  Shell& shell = app.shell();
  const int64_t trial = up.client.trial_ms();
  for (;;) {
    int64_t ran = shell.monotonic_ms() - loaded;
    bool saved = app.quit_watch().saves.load() > 0;
    if (ran >= 2 * trial || (saved && ran >= trial)) break;
    shell.sleep_ms(std::clamp<int64_t>((saved ? trial : 2 * trial) - ran, kPageWaitStepMs, kTrialStepMs));
  }
  shell.run_on_main([] {});
}

void take_over(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  auto loaded = shown_itself(app, *up);
  if (!loaded) {
    std::fprintf(stderr, "[sorvane] the page did not load; the update is not taken over\n");
    return;
  }
  Shell& shell = app.shell();
  auto exe = shell.executable_path();
  if (!exe) {
    std::fprintf(stderr, "[sorvane] cannot take the update over: %s\n", exe.error().c_str());
    return;
  }
  const std::string target = install_target(*exe);
  const bool on_trial = target != *exe;
  // Held before the old program ends, so no start drops a trial under way.
  InstallHold hold;
  if (on_trial) {
    auto held = hold_install(target);
    if (!held) {
      std::fprintf(stderr, "[sorvane] the update is not taken over: %s\n", held.error().c_str());
      end_process(app);
      return;
    }
    hold = std::move(*held);
  }
  if (shell.announce_take_over() == Shell::TakeOverAnswer::kRefused) {
    // It runs and stops us: it drops the new program itself.
    std::fprintf(stderr, "[sorvane] the program before this update did not hand over\n");
    return;
  }
  // Installed at the executable's path by an earlier release: proved now.
  if (!on_trial) {
    finish_install(target);
    return;
  }
  run_trial(app, *up, *loaded);
  if (auto confirmed = confirm_install(target); !confirmed) {
    std::fprintf(stderr, "[sorvane] cannot finish the update: %s\n", confirmed.error().c_str());
    // Still held while this program runs, so no start stops it.
    hold.keep_until_exit();
  }
}

}  // namespace

void watch_take_over(App& app) {
  if (!app.shell().taking_over()) return;
  app.shell().spawn_task([&app] { take_over(app); });
}

void note_page_loaded(App& app) {
  if (UpdaterState* up = app.try_updater()) up->page_loaded.store(true);
}

void report_dropped_update(App& app, const std::string& version) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  {
    MutexLock lock(up->dropped_mu);
    up->dropped_version = version;
  }
  set_update_status(app, UpdateStatus{"failed", up->current, std::nullopt, std::nullopt, "install"});
}

}  // namespace sorvane
