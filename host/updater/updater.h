// What the host core, the tray and the commands call of the updater.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/app.h"
#include "base/threads.h"
#include "updater/update_client.h"
#include "updater/update_status.h"
#include "window/tray.h"

namespace sorvane {

struct UpdaterState;

// Starts a polling thread: (name, text of the error thrown when it cannot
// start, pass). start_polling_thread in the program.
using PollingThreadStarter = std::function<void(const char*, const char*, std::function<bool()>)>;

// Registers UpdaterState over the product's settings (the environment's
// switches included) and starts the periodic update thread unless they
// turn it off.
void start_updater(App& app);
// The same over other settings (tests and the test build). Throws
// std::runtime_error("failed to spawn thread: <cause>") when the thread
// cannot start; the state stays registered.
void start_updater(App& app, UpdaterConfig config, const PollingThreadStarter& start_thread = start_polling_thread);
// Registers UpdaterState only: no thread.
UpdaterState& manage_updater(App& app, UpdaterConfig config);

UpdateStatus current_status(App& app);
std::optional<std::string> pending_version(App& app);
// The page's update-notification setting and texts. An update that became
// ready before the page first sent them is told of now, when they say so.
void set_notify_settings(App& app, bool enabled, std::optional<std::string> title, std::optional<std::string> body);
// The one way the status changes: stores it, relabels the tray's check
// item and emits "updater://status".
void set_update_status(App& app, const UpdateStatus& status);
// The tray's "check_update" item for a status.
TrayLabel update_item_text(const UpdateStatus& status);
// A status as a command answers it, key order kept.
Json update_status_json(const UpdateStatus& status);

// Runs a check unless an update waits or a run is in flight; a newer
// release starts the download as a task. Blocks through the network.
UpdateStatus check_for_update(App& app);
// Hands a waiting update to the install thread; false when none waits.
bool apply_pending_update(App& app, bool report_failure);
// The tray's quit while an update waits: the café quits (the page's last
// save first) and the update is left for the next start, which runs the
// new program on its trial; nothing runs it now. A failure to leave it is
// one line, and the café quits all the same. False, doing nothing, when no
// update waits. Any thread.
bool quit_leaving_update(App& app);

}  // namespace sorvane
