// The new program's side of an install: it shows itself, tells the program
// that started it, runs its trial and then takes the old one's place on disk.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/quit.h"
#include "updater/package_file.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"

namespace sorvane {
namespace {

constexpr int64_t kPageWaitStepMs = 100;
constexpr int64_t kTrialStepMs = 1'000;

// Waits for the page's start (at most `limit` when given), then for
// kProofMs more of life; the time the page loaded. None when the page did
// not come in time (the old program stops us by then, or a start drops us
// once it is gone).
std::optional<int64_t> shown_itself(App& app, UpdaterState& up, std::optional<int64_t> limit) {
  Shell& shell = app.shell();
  int64_t start = shell.monotonic_ms();
  while (!up.page_loaded.load()) {
    if (limit && shell.monotonic_ms() - start >= *limit) return std::nullopt;
    shell.sleep_ms(kPageWaitStepMs);
  }
  int64_t loaded = shell.monotonic_ms();
  shell.sleep_ms(kProofMs);
  shell.run_on_main([] {});  // the main loop still answers
  return loaded;
}

}  // namespace

// Whichever comes first ends the trial: its end (the new program takes
// the old one's place) or a clean end of the process (it pauses).
struct TrialEnd {
  Mutex mu;
  bool settled GUARDED_BY(mu) = false;
  std::string target GUARDED_BY(mu);
  // How far the trial had come when this process started.
  PausedTrial before GUARDED_BY(mu);
  // Set once the trial runs here: its page's saves, and the moment it
  // counts from (its page's load, less the time it ran before).
  UpdaterState* up GUARDED_BY(mu) = nullptr;
  std::optional<int64_t> since GUARDED_BY(mu);
};

namespace {

// A quit, a logout, a lost display or a shutdown during the trial is no
// failure: the next start runs this program again and it goes on with its
// trial. Unless the page's last save failed: a release that cannot save is
// not kept, and the next start drops it.
void pause_at_clean_end(Shell& shell, TrialEnd& end) REQUIRES(end.mu) {
  PageSave save = end.up ? end.up->last_save.load() : (end.before.saved ? PageSave::kOk : PageSave::kNone);
  if (save == PageSave::kFailed) {
    std::fprintf(stderr, "[sorvane] the update's saves failed; the next start runs the program before it\n");
    return;
  }
  int64_t ran = end.since ? shell.monotonic_ms() - *end.since : end.before.ran_ms;
  auto paused = pause_trial(end.target, PausedTrial{ran, save == PageSave::kOk});
  if (!paused) {
    std::fprintf(stderr, "[sorvane] cannot keep the update on trial: %s\n", paused.error().c_str());
    return;
  }
  paused->keep_until_exit();
}

// The trial: the café has run trial_ms since `since` (its page's load, less
// the time a paused trial had run) and its page's last save went well (a
// page with nothing new to save, say while nobody is at the computer,
// counts once twice that time has passed), with the main loop answering at
// the end. A release that dies or hangs before then never gets here; one
// whose saves fail is not put in place.
void run_trial(App& app, UpdaterState& up, TrialEnd& end, int64_t since) {
  Shell& shell = app.shell();
  std::string target;
  {
    MutexLock lock(end.mu);
    end.up = &up;
    end.since = since;
    target = end.target;
  }
  const int64_t trial = up.client.trial_ms();
  for (;;) {
    int64_t ran = shell.monotonic_ms() - since;
    PageSave save = up.last_save.load();
    if (save == PageSave::kOk && ran >= trial) break;
    if (save == PageSave::kNone && ran >= 2 * trial) break;
    if (save == PageSave::kFailed && ran >= 2 * trial) {
      std::fprintf(stderr, "[sorvane] the update's saves fail; it is not put in place\n");
      return;
    }
    int64_t due = save == PageSave::kOk ? trial : 2 * trial;
    shell.sleep_ms(std::clamp<int64_t>(due - ran, kPageWaitStepMs, kTrialStepMs));
  }
  shell.run_on_main([] {});
  MutexLock lock(end.mu);
  if (end.settled) return;  // the process is ending cleanly
  end.settled = true;
  if (auto confirmed = confirm_install(target); !confirmed) {
    std::fprintf(stderr, "[sorvane] cannot finish the update: %s\n", confirmed.error().c_str());
  }
}

void take_over(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  auto loaded = shown_itself(app, *up, kTakeOverTimeoutMs);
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
  // Still held while this program runs, so no start stops it; its trial
  // ends in place or paused.
  hold.keep_until_exit();
  auto end = keep_trial_to_clean_exit(app, target, PausedTrial{});
  run_trial(app, *up, *end, *loaded);
}

}  // namespace

void watch_take_over(App& app) {
  if (!app.shell().taking_over()) return;
  app.shell().spawn_task([&app] { take_over(app); });
}

std::shared_ptr<TrialEnd> keep_trial_to_clean_exit(App& app, const std::string& target, PausedTrial before) {
  auto end = std::make_shared<TrialEnd>();
  {
    MutexLock lock(end->mu);
    end->target = target;
    end->before = before;
  }
  app.at_clean_exit([&shell = app.shell(), end] {
    MutexLock lock(end->mu);
    if (end->settled) return;
    end->settled = true;
    pause_at_clean_end(shell, *end);
  });
  return end;
}

void watch_resumed_trial(App& app, const std::shared_ptr<TrialEnd>& end) {
  app.shell().spawn_task([&app, end] {
    UpdaterState* up = app.try_updater();
    if (!up) return;
    PausedTrial paused;
    {
      MutexLock lock(end->mu);
      paused = end->before;
      end->up = up;
    }
    // The save before the pause counts, until this run's page saves.
    if (paused.saved) {
      PageSave none = PageSave::kNone;
      up->last_save.compare_exchange_strong(none, PageSave::kOk);
    }
    // No limit: nobody waits on this start, and a page slow to come (a busy
    // login) is no failure. A hang is stopped by the next launch.
    auto loaded = shown_itself(app, *up, std::nullopt);
    if (!loaded) return;
    run_trial(app, *up, *end, *loaded - paused.ran_ms);
  });
}

void note_page_loaded(App& app) {
  if (UpdaterState* up = app.try_updater()) up->page_loaded.store(true);
}

void note_page_saved(App& app, bool ok) {
  if (UpdaterState* up = app.try_updater()) up->last_save.store(ok ? PageSave::kOk : PageSave::kFailed);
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
