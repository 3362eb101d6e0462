// The update-ready toast and what clicking it does.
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

void notify_update_ready(App& app, std::string_view version) {
  UpdaterState* up = app.try_updater();
  if (!up) return;
  std::string title, body;
  {
    MutexLock lock(up->notify_mu);
    if (!up->notify.enabled) return;
    title = fill_version_template(up->notify.title, kDefaultToastTitle, version);
    body = fill_version_template(up->notify.body, kDefaultToastBody, version);
  }
  auto shown = app.shell().show_toast(kIdentifier, title, body, [&app] { on_toast_activated(app); });
  if (!shown) std::fprintf(stderr, "[sorvane] update notification failed: %s\n", shown.error().c_str());
}

void on_toast_activated(App& app) {
  if (apply_pending_update(app, /*report_failure=*/true)) return;
  // Nothing left to install: bring the café back instead.
  if (app.try_state()) set_window_hidden(app, false);
}

}  // namespace sorvane
