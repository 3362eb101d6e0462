// The updater until it lands: always idle, nothing ever pending.
#include "context/constants.h"
#include "updater/updater.h"

#include "updater/updater_state.h"

namespace sorvane {

void start_updater(App& app) { app.manage(std::make_unique<UpdaterState>()); }

Json current_status(App& /*app*/) { return Json{{"state", "idle"}, {"current", std::string(kAppVersion)}}; }

std::optional<std::string> pending_version(App& /*app*/) { return std::nullopt; }

void set_notify_settings(App& /*app*/, bool /*enabled*/, std::optional<std::string> /*title*/,
                         std::optional<std::string> /*body*/) {}

Json check_for_update(App& app) { return current_status(app); }

bool apply_pending_update(App& /*app*/, bool /*report_failure*/) { return false; }

}  // namespace sorvane
