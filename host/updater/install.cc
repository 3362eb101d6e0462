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

bool apply_pending_update(App& app, bool report_failure) {
  UpdaterState* up = app.try_updater();
  if (!up) return false;
  std::optional<PendingUpdate> taken;
  {
    MutexLock lock(up->pending_mu);
    taken.swap(up->pending);
  }
  if (!taken) return false;
  up->installing.store(true);
  // The shell gives each task a thread of its own: the install never waits
  // behind a download or a check.
  app.shell().spawn_task(
      [&app, update = std::move(*taken), report_failure]() { run_update_install(app, update, report_failure); });
  return true;
}

Status install_update(App& app, const PendingUpdate& update) {
  UpdaterState* up = app.try_updater();
  if (!up) return fail("the updater is not running");
  if (auto ok = up->client.verify(update.descriptor, update.bytes); !ok) return ok;
  if (auto runs = runs_like_this_program(update.bytes); !runs) return runs;
  Shell& shell = app.shell();
  auto exe = shell.executable_path();
  if (!exe) return fail(exe.error());
  if (install_target(*exe) != *exe) return fail("the running update has not finished its trial yet");
  // Held until this process ends: meanwhile no start drops the install.
  auto hold = mark_unproven(*exe, update.descriptor.version);
  if (!hold) return fail(hold.error());
  // The program at exe stays as it is until the new one has run well.
  if (auto staged = stage_next(*exe, update.bytes); !staged) {
    drop_install(*exe);
    return staged;
  }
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
  app.shell().sleep_ms(kInstallDelayMs);
  // A long save still on its way would land after the new program read the café.
  wait_for_saves_in_flight(app);
  auto installed = install_update(app, update);
  if (installed) return;
  if (UpdaterState* up = app.try_updater()) up->installing.store(false);
  std::fprintf(stderr, "[sorvane] update install failed: %s\n", installed.error().c_str());
  if (report_failure) {
    reset_tray_tooltip(app);
    set_update_status(app, UpdateStatus{"failed", current_status(app).current, std::nullopt, std::nullopt, "install"});
    return;
  }
  end_process(app);
}

}  // namespace sorvane
