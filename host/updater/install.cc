// Installing a downloaded update: the page's save window, then the new
// program in place of this one.
#include <cstdio>

#include "app/app_state.h"
#include "app/events.h"
#include "updater/package_file.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane {

bool apply_pending_update(App& app, bool report_failure) {
  UpdaterState* up = app.try_updater();
  if (!up) return false;
  std::optional<PendingUpdate> taken;
  {
    MutexLock lock(up->pending_mu);
    taken.swap(up->pending);
  }
  if (!taken) return false;
  // The shell gives each task a thread of its own: the install never waits
  // behind a download or a check.
  app.shell().spawn_task([&app, update = std::move(*taken), report_failure]() mutable {
    run_update_install(app, std::move(update), report_failure);
  });
  return true;
}

Status install_update(App& app, const PendingUpdate& update) {
  UpdaterState* up = app.try_updater();
  if (!up) return fail("the updater is not running");
  if (auto ok = up->client.verify(update.descriptor, update.bytes); !ok) return ok;
  Shell& shell = app.shell();
  auto exe = shell.executable_path();
  if (!exe) return fail(exe.error());
  if (auto written = replace_file_durably(*exe, update.bytes); !written) return written;
  // The new program would otherwise find this one running, knock and end.
  if (auto released = shell.release_instance_lock(); !released) return released;
  if (auto started = shell.start_detached(*exe); !started) return started;
  if (AppState* state = app.try_state()) state->quitting.store(true);
  shell.exit(0);
  return {};
}

void run_update_install(App& app, PendingUpdate update, bool report_failure) {
  // The page takes this as its hide: it writes its pending save now.
  (void)emit_unit(app, "updater://installing");
  app.shell().sleep_ms(kInstallDelayMs);
  auto installed = install_update(app, update);
  if (installed) return;
  std::fprintf(stderr, "[sorvane] update install failed: %s\n", installed.error().c_str());
  if (report_failure) {
    reset_tray_tooltip(app);
    set_update_status(app, UpdateStatus{"failed", current_status(app).current, std::nullopt, std::nullopt, "install"});
    return;
  }
  if (AppState* state = app.try_state()) state->quitting.store(true);
  app.shell().exit(0);
}

}  // namespace sorvane
