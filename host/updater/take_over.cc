// The new program's side of an install: it proves itself, tells the program
// that started it, and finishes the install on disk.
#include <cstdio>

#include "updater/package_file.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"

namespace sorvane {
namespace {

constexpr int64_t kPageWaitStepMs = 100;

// Waits for the page's start, then for kProofMs more of life. False when
// the page never came within the take-over time (the old program stops us
// by then).
bool proved_itself(App& app, UpdaterState& up) {
  Shell& shell = app.shell();
  int64_t start = shell.monotonic_ms();
  while (!up.page_loaded.load()) {
    if (shell.monotonic_ms() - start >= kTakeOverTimeoutMs) return false;
    shell.sleep_ms(kPageWaitStepMs);
  }
  shell.sleep_ms(kProofMs);
  shell.run_on_main([] {});  // the main loop still answers
  return true;
}

void take_over(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  if (!proved_itself(app, *up)) {
    std::fprintf(stderr, "[sorvane] the page did not load; the update is not taken over\n");
    return;
  }
  Shell& shell = app.shell();
  if (shell.announce_take_over() == Shell::TakeOverAnswer::kRefused) {
    // It runs and stops us: it puts the old program back itself.
    std::fprintf(stderr, "[sorvane] the program before this update did not hand over\n");
    return;
  }
  auto exe = shell.executable_path();
  if (!exe) {
    std::fprintf(stderr, "[sorvane] cannot finish the update: %s\n", exe.error().c_str());
    return;
  }
  finish_install(*exe);
}

}  // namespace

void watch_take_over(App& app) {
  if (!app.shell().taking_over()) return;
  app.shell().spawn_task([&app] { take_over(app); });
}

void note_page_loaded(App& app) {
  if (UpdaterState* up = app.try_updater()) up->page_loaded.store(true);
}

}  // namespace sorvane
