// What the host core calls of the updater.
#pragma once

#include <optional>
#include <string>

#include "app/app.h"

namespace sorvane {

struct UpdaterState;

// Registers UpdaterState and, unless SORVANE_NO_UPDATE is set, starts the
// periodic update thread.
void start_updater(App& app);
Json current_status(App& app);
std::optional<std::string> pending_version(App& app);
void set_notify_settings(App& app, bool enabled, std::optional<std::string> title,
                         std::optional<std::string> body);
// Runs on the asynchronous runtime.
Json check_for_update(App& app);
bool apply_pending_update(App& app, bool report_failure);

}  // namespace sorvane
