// The update-ready toast and what clicking it does. A ready update is told
// of once, when it is ready with the setting on or, if the page has not
// yet said whether it wants to be told, as soon as it first says yes.
#include <cstdio>

#include "context/constants.h"
#include "platform/utf8.h"
#include "updater/updater.h"
#include "updater/updater_flow.h"
#include "updater/updater_state.h"
#include "window/tray.h"

namespace sorvane {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string fill_version_template(std::string_view custom, std::string_view fallback, std::string_view version) {
  std::string_view trimmed = trim_white_space(custom);
  std::string_view taken = trimmed.empty() ? fallback : trimmed;
  std::string kept;
  size_t count = 0;
  for (size_t i = 0; i < taken.size() && count < kToastTextLimit;) {
    size_t start = i;
    auto cp = next_code_point(taken, i);
    if (!cp) {
      i = start + 1;  // a stray byte counts as one character and stays
    } else if (is_control(*cp)) {
      continue;
    }
    kept.append(taken.substr(start, i - start));
    ++count;
  }
  replace_all(kept, "{version}", version);
  return kept;
}

namespace {

// Tells the user of the ready update not yet told of, once notifications are
// known to be on; the update must still be waiting (an install may have
// taken it meanwhile).
void announce_waiting_update(App& app, UpdaterState& up) {
  ToastText toast{std::string(kProductName), std::string(kIdentifier), {}, {}};
  std::string version;
  {
    MutexLock lock(up.notify_mu);
    if (!up.notify_known || !up.notify.enabled || !up.unannounced) return;
    version = std::move(*up.unannounced);
    up.unannounced.reset();
    toast.title = fill_version_template(up.notify.title, kDefaultToastTitle, version);
    toast.body = fill_version_template(up.notify.body, kDefaultToastBody, version);
  }
  if (pending_version(app) != version) return;
  auto shown = app.shell().show_toast(toast, [&app] { on_toast_activated(app); });
  if (!shown) std::fprintf(stderr, "[sorvane] update notification failed: %s\n", shown.error().c_str());
}

}  // namespace

void notify_update_ready(App& app, std::string_view version) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  {
    MutexLock lock(up->notify_mu);
    // Told when the setting is on as the download finishes; the page's
    // first setting may still be on its way (a page slow to come up).
    if (up->notify_known && !up->notify.enabled) return;
    up->unannounced = std::string(version);
  }
  announce_waiting_update(app, *up);
}

void set_notify_settings(App& app, bool enabled, std::optional<std::string> title, std::optional<std::string> body) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  bool first;
  {
    MutexLock lock(up->notify_mu);
    up->notify = NotifySettings{enabled, std::move(title).value_or(""), std::move(body).value_or("")};
    first = !up->notify_known;
    up->notify_known = true;
  }
  // Only the first setting settles an update that waited for it: one
  // turned on later (the ready card's heads-up question, answered yes)
  // is for the next update, not the one the player is looking at.
  if (first) announce_waiting_update(app, *up);
}

void on_toast_activated(App& app) {
  if (apply_pending_update(app, /*report_failure=*/true)) return;
  // Nothing left to install: bring the café back instead.
  if (app.try_state()) set_window_hidden(app, false);
}

}  // namespace sorvane
