// Installing a downloaded update: the page's save window, then the new
// program, started from beside this one, in this one's place. The café
// keeps its single-instance lock whenever it keeps running, and the program
// on disk is only ever replaced by one that has run well.
#include <sodium.h>

#include <cstdio>
#include <functional>

#include "base/app_state.h"
#include "base/events.h"
#include "base/quit.h"
#include "updater/elf_check.h"
#include "updater/package_file.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane {
namespace {

// A token only the new program learns (from us, at its start).
Result<std::string> new_take_over_token() {
  if (sodium_init() < 0) return fail("the random source cannot start");
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof(bytes));
  char hex[sizeof(bytes) * 2 + 1];
  sodium_bin2hex(hex, sizeof(hex), bytes, sizeof(bytes));
  return std::string(hex);
}

// Starts the new program and waits until it has shown its page and
// announced with our token that it took over.
Status hand_over(Shell& shell, const std::string& program, const std::function<void()>& started) {
  auto token = new_take_over_token();
  if (!token) return fail(token.error());
  // The new program would otherwise find this one running, knock and end.
  if (auto released = shell.release_instance_lock(); !released) return released;
  auto pid = shell.start_detached(program, *token);
  if (!pid) return fail(pid.error());
  started();
  if (auto took = shell.await_successor(*pid, *token, kTakeOverTimeoutMs); !took) {
    return fail("the new program did not take over: " + took.error());
  }
  return {};
}

// After a failed hand-over: the new program dropped, the lock back in hand.
// False when another launch holds the lock by now.
bool take_back(App& app, const std::string& exe) {
  drop_install(exe);
  if (auto locked = app.shell().take_instance_lock(); !locked) {
    // Another launch got in while the lock was free.
    std::fprintf(stderr, "[sorvane] cannot take the single-instance lock back: %s\n", locked.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Takes the waiting update out, at most once however many ask at the same time.
std::optional<PendingUpdate> take_pending(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return std::nullopt;
  std::optional<PendingUpdate> taken;
  {
    MutexLock lock(up->pending_mu);
    taken.swap(up->pending);
  }
  if (taken) up->installing.store(true);
  return taken;
}

// Verifies the package again, checks that it is a program for this
// computer, marks the install unproven (held into `hold` until this process
// ends, so no start drops it meanwhile) and writes the new program beside
// the executable, which stays as it is until the new one has run well.
// The executable's path.
Result<std::string> place_beside(App& app, const PendingUpdate& update, InstallHold& hold) {
  UpdaterState* up = app.try_updater();
  if (!up) return fail("the updater is not running");
  if (auto ok = up->client.verify(update.descriptor, update.bytes); !ok) return fail(ok.error());
  if (auto runs = runs_like_this_program(update.bytes); !runs) return fail(runs.error());
  auto exe = app.shell().executable_path();
  if (!exe) return fail(exe.error());
  if (install_target(*exe) != *exe) return fail("the running update has not finished its trial yet");
  auto marked = mark_unproven(*exe, update.descriptor.version);
  if (!marked) return fail(marked.error());
  hold = std::move(*marked);
  if (auto staged = stage_next(*exe, update.bytes); !staged) {
    drop_install(*exe);
    return fail(staged.error());
  }
  return *exe;
}

// The quit's install: the new program is placed and its trial paused before
// it began, so the next start runs it on its trial; nothing runs it now.
Status leave_for_next_start(App& app, const PendingUpdate& update) {
  InstallHold hold;
  auto exe = place_beside(app, update, hold);
  if (!exe) return fail(exe.error());
  auto paused = pause_trial(*exe, PausedTrial{});
  if (!paused) {
    drop_install(*exe);
    return fail(paused.error());
  }
  paused->keep_until_exit();
  return {};
}

}  // namespace

bool apply_pending_update(App& app, bool report_failure) {
  auto taken = take_pending(app);
  if (!taken) return false;
  // The shell gives each task a thread of its own: the install never waits
  // behind a download or a check.
  app.shell().spawn_task(
      [&app, update = std::move(*taken), report_failure]() { run_update_install(app, update, report_failure); });
  return true;
}

bool quit_leaving_update(App& app) {
  if (app.quit_watch().quitting.exchange(true)) return true;
  auto taken = take_pending(app);
  if (!taken) {
    app.quit_watch().quitting.store(false);
    return false;
  }
  ask_page_for_last_save(app);
  app.shell().spawn_task([&app, update = std::move(*taken)] {
    await_page_last_save(app);
    if (auto left = leave_for_next_start(app, update); !left) {
      std::fprintf(stderr, "[sorvane] update install failed: %s\n", left.error().c_str());
    }
    end_process(app);
  });
  return true;
}

Status install_update(App& app, const PendingUpdate& update) {
  InstallHold hold;
  auto exe = place_beside(app, update, hold);
  if (!exe) return fail(exe.error());
  UpdaterState* up = app.try_updater();
  Shell& shell = app.shell();
  up->client.install_step("placed");
  if (auto handed = hand_over(shell, next_path(*exe), [&] { up->client.install_step("started"); }); !handed) {
    if (!take_back(app, *exe)) {
      // It owns the café now, and two cafés must never write one save.
      std::fprintf(stderr, "[sorvane] update install failed: %s\n", handed.error().c_str());
      end_process(app);
    }
    return handed;
  }
  up->client.install_step("proved");
  // The new program holds the install now and finishes it after its trial.
  end_process(app);
  return {};
}

void run_update_install(App& app, const PendingUpdate& update, bool report_failure) {
  // The page takes this as its hide: it writes its pending save now.
  (void)emit_unit(app, "updater://installing");
  // Its last save is on disk before the new program can read the café.
  ask_page_for_last_save(app);
  await_page_last_save(app);
  auto installed = install_update(app, update);
  if (installed) return;
  if (UpdaterState* up = app.try_updater()) up->installing.store(false);
  std::fprintf(stderr, "[sorvane] update install failed: %s\n", installed.error().c_str());
  if (report_failure) {
    // The café keeps running: its page, hidden for the install, shows again.
    if (auto shown = app.shell().show_page(); !shown) {
      std::fprintf(stderr, "[sorvane] page show failed: %s\n", shown.error().c_str());
    }
    reset_tray_tooltip(app);
    set_update_status(app, UpdateStatus{"failed", current_status(app).current, std::nullopt, std::nullopt, "install"});
    return;
  }
  end_process(app);
}

}  // namespace sorvane
