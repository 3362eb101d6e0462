// The updater's state: start-up, the status and its one setter, the small
// accessors the commands answer from.
#include "updater/updater.h"

#include <memory>

#include "base/events.h"
#include "context/constants.h"
#include "platform/page_json.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane {

UpdaterState& manage_updater(App& app, UpdaterConfig config) {
  // A resolver the caller has set is kept. The default holds the shell by reference, so the shell
  // must outlive the registered state.
  if (!config.proxies) config.proxies = [&shell = app.shell()](std::string_view url) { return shell.proxies_for(url); };
  return app.manage(std::make_shared<UpdaterState>(std::string(kAppVersion), std::move(config)));
}

void start_updater(App& app) { start_updater(app, product_updater_config()); }

void start_updater(App& app, UpdaterConfig config, const PollingThreadStarter& start_thread) {
  // This and skip_first_wait are read before `config` is moved away below.
  bool periodic = config.periodic_checks;
  auto loop = std::make_shared<UpdateLoop>(app, config.skip_first_wait);
  // Registered before the take-over task and the thread start: take_over() returns at once when it
  // finds no state.
  manage_updater(app, std::move(config));
  watch_take_over(app);
  // Off: the commands, the tray's check and the install still work.
  if (!periodic) return;
  // The shared pointer keeps the loop alive with the thread, and copies of the function advance
  // the same phase.
  start_thread("updater", "failed to spawn thread", [loop] { return loop->pass(); });
}

UpdateStatus current_status(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return UpdateStatus{"idle", std::string(kAppVersion)};
  MutexLock lock(up->status_mu);
  return up->status;
}

std::optional<std::string> pending_version(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return std::nullopt;
  // The version is copied out under the lock, so the answer stays valid if the pending update
  // changes afterwards.
  MutexLock lock(up->pending_mu);
  if (!up->pending) return std::nullopt;
  return up->pending->descriptor.version;
}

void set_update_status(App& app, const UpdateStatus& status) {
  // Without a registered state nothing is stored, yet the tray and the listeners are still told.
  if (UpdaterState* up = app.try_updater()) {
    MutexLock lock(up->status_mu);
    up->status = status;
  }
  // Outside the lock: the tray waits for the main thread.
  set_update_item(app, update_item_text(status));
  (void)emit_json(app, "updater://status", write_update_status(status));
}

// The specific cases stand before their general ones: "downloading" with progress 45 shows the
// percentage, without progress only the version. An unknown state falls through to the plain
// "Check for updates", as "idle" does.
TrayLabel update_item_text(const UpdateStatus& s) {
  std::string version = s.version.value_or("");
  if (s.state == "checking") return {"Checking for updates\u2026", false};
  if (s.state == "downloading" && s.progress) {
    return {"Downloading update " + version + "\u2026 " + std::to_string(*s.progress) + "%", false};
  }
  if (s.state == "downloading") return {"Downloading update " + version + "\u2026", false};
  if (s.state == "ready") return {"Update " + version + " downloaded", false};
  if (s.state == "upToDate") return {"Up to date (" + s.current + ") \u00b7 check again", true};
  // An absent reason never equals "readonly", so such a failure takes the general text below.
  if (s.state == "failed" && s.reason == "readonly") return {"Updates can\u2019t be installed here", true};
  if (s.state == "failed") return {"Couldn\u2019t check for updates \u00b7 try again", true};
  return {"Check for updates", true};
}

Json update_status_json(const UpdateStatus& status) { return ready_json(write_update_status(status)); }

}  // namespace sorvane
