// The updater's managed record. Each part has its own lock, and no updater
// code holds one while taking another, or across a tray change, an
// emission, a toast, the network or a wait for the main thread: it copies in
// or out and lets go.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/mutex.h"
#include "updater/update_client.h"
#include "updater/update_status.h"

namespace sorvane {

// How the page's last "save_game" went: a new program's trial needs it well.
enum class PageSave { kNone, kOk, kFailed };

struct UpdaterState {
  UpdaterState(std::string running, UpdaterConfig config)
      : current(std::move(running)), client(std::move(config)), status{"idle", current} {}

  const std::string current;  // the running version
  const UpdateClient client;

  Mutex notify_mu;
  NotifySettings notify GUARDED_BY(notify_mu);
  // Whether the page has sent its setting yet: the first check may find an
  // update before the page is up (at login, say), and its toast waits.
  bool notify_known GUARDED_BY(notify_mu) = false;
  // The ready version the user has not been told of yet; each is told once.
  std::optional<std::string> unannounced GUARDED_BY(notify_mu);

  Mutex status_mu;
  UpdateStatus status GUARDED_BY(status_mu);

  Mutex pending_mu;
  std::optional<PendingUpdate> pending GUARDED_BY(pending_mu);

  // The offered version that was found not installable here (the program's
  // folder cannot be written, or a package manager owns it) and reported.
  Mutex blocked_mu;
  std::optional<std::string> blocked_version GUARDED_BY(blocked_mu);

  // The version whose install a start dropped (its trial was cut short):
  // not downloaded again in this run.
  Mutex dropped_mu;
  std::optional<std::string> dropped_version GUARDED_BY(dropped_mu);

  // A check, or the download it started, is running.
  std::atomic<bool> in_flight{false};
  // An install took the pending update and runs: checks wait for its end
  // rather than download the same release again.
  std::atomic<bool> installing{false};
  // The page has asked for its save (the proof a new program waits for).
  std::atomic<bool> page_loaded{false};
  std::atomic<PageSave> last_save{PageSave::kNone};
};

}  // namespace sorvane
