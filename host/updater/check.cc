// The check flow and the background download it starts.
#include <algorithm>
#include <cstdio>

#include "base/events.h"
#include "updater/package_file.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane {
namespace {

// A downloaded update waits, or an install of one runs.
bool update_waits(UpdaterState& up) {
  if (up.installing.load()) return true;
  MutexLock lock(up.pending_mu);
  return up.pending.has_value();
}

UpdateStatus failed(const UpdaterState& up, const UpdateError& error) {
  return UpdateStatus{"failed", up.current, std::nullopt, std::nullopt, std::string(failure_reason(error))};
}

// Whether this copy of the program can be replaced at all, asked before a
// download: when it cannot, downloading would only end in a failed install
// at every check. Says so once per offered version.
Status installable_here(App& app, UpdaterState& up, const std::string& version) {
  auto exe = app.shell().executable_path();
  Status ok = exe ? check_replaceable(*exe) : Status(fail(exe.error()));
  if (ok) return ok;
  bool told;
  {
    MutexLock lock(up.blocked_mu);
    told = up.blocked_version == version;
    up.blocked_version = version;
  }
  if (!told) {
    std::fprintf(stderr, "[sorvane] update %s cannot be installed here: %s\n", version.c_str(), ok.error().c_str());
  }
  return ok;
}

bool was_dropped(UpdaterState& up, const std::string& version) {
  MutexLock lock(up.dropped_mu);
  return up.dropped_version == version;
}

}  // namespace

UpdateStatus check_for_update(App& app) {
  UpdaterState* up = app.try_updater();
  if (!up) return current_status(app);
  if (update_waits(*up)) return current_status(app);
  if (up->in_flight.exchange(true)) return current_status(app);

  set_update_status(app, UpdateStatus{"checking", up->current});
  CheckOutcome outcome = up->client.check(up->current);
  if (std::holds_alternative<NoUpdate>(outcome)) {
    up->in_flight.store(false);
    UpdateStatus status{"upToDate", up->current};
    set_update_status(app, status);
    return status;
  }
  if (auto* found = std::get_if<UpdateDescriptor>(&outcome)) {
    if (was_dropped(*up, found->version)) {
      // Said once already, when the start dropped it; a later run tries again.
      up->in_flight.store(false);
      UpdateStatus status{"failed", up->current, std::nullopt, std::nullopt, "install"};
      set_update_status(app, status);
      return status;
    }
    if (!installable_here(app, *up, found->version)) {
      up->in_flight.store(false);
      // A reason of its own, "try again" would never help here; like every
      // failed status it names no version.
      UpdateStatus status{"failed", up->current, std::nullopt, std::nullopt, "readonly"};
      set_update_status(app, status);
      return status;
    }
    // in_flight stays set: the download is part of this run and clears it.
    UpdateStatus status{"downloading", up->current, found->version};
    set_update_status(app, status);
    app.shell().spawn_task([&app, update = std::move(*found)]() mutable { download_update(app, std::move(update)); });
    return status;
  }
  const auto& error = std::get<UpdateError>(outcome);
  std::fprintf(stderr, "[sorvane] update check failed: %s\n", error.text.c_str());
  up->in_flight.store(false);
  UpdateStatus status = failed(*up, error);
  set_update_status(app, status);
  return status;
}

std::optional<uint8_t> DownloadProgress::add(uint64_t length, std::optional<uint64_t> total) {
  downloaded_ += length;
  if (!total || *total == 0) return std::nullopt;
  auto percent = static_cast<uint8_t>(std::min(downloaded_, *total) * 100 / *total);
  bool publish = !last_percent_ || percent >= *last_percent_ + 5 || (percent == 100 && *last_percent_ < 100);
  if (!publish) return std::nullopt;
  last_percent_ = percent;
  return percent;
}

void download_update(App& app, UpdateDescriptor update) {
  UpdaterState* up = app.try_updater();
  if (!up) return;  // only a check of a managed updater starts a download
  std::string version = update.version;
  DownloadProgress progress;
  auto on_chunk = [&](uint64_t length, std::optional<uint64_t> total) {
    if (auto percent = progress.add(length, total)) {
      set_update_status(app, UpdateStatus{"downloading", up->current, version, *percent});
    }
  };
  auto result = up->client.download(update, on_chunk);
  if (auto* bytes = std::get_if<std::string>(&result)) {
    {
      MutexLock lock(up->pending_mu);
      up->pending = PendingUpdate{std::move(update), std::move(*bytes)};
    }
    set_update_status(app, UpdateStatus{"ready", up->current, version});
    show_update_ready_in_tray(app, version);
    notify_update_ready(app, version);
    (void)emit_json(app, "updater://ready", write_update_ready(version));
    if (up->client.autoinstall()) (void)apply_pending_update(app, /*report_failure=*/true);
  } else {
    const auto& error = std::get<UpdateError>(result);
    std::fprintf(stderr, "[sorvane] update download failed: %s\n", error.text.c_str());
    set_update_status(app, failed(*up, error));
  }
  // Last: the pending update is in place before a new check may start.
  up->in_flight.store(false);
}

}  // namespace sorvane
