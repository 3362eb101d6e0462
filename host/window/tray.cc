/*
 * Builds the tray menu and keeps its labels, update entry and tooltip matching the host's state.
 * build_tray must succeed before the update functions do anything: they pass through built_tray,
 * which checks the tray_built flag. The update entry and its separator sit at the top of the menu,
 * and tray_update_entry remembers whether they are there. set_window_hidden works without a tray
 * too, and then skips only the relabel.
 */
#include "window/tray.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "context/constants.h"
#include "window/visibility.h"

namespace sorvane {

Status build_tray(App& app) {
  auto& st = app.state();
  bool locked, on_top;
  {
    // Both check marks are read under one lock, so they come from the same record, and the lock is
    // released before the shell is called.
    MutexLock lock(st.layout_mu);
    locked = st.layout.locked;
    on_top = st.layout.on_top;
  }
  using Kind = TrayItem::Kind;
  std::vector<TrayItem> items = {
      {Kind::kNormal, "toggle", std::string(kHideLabel)},
      {Kind::kCheck, "lock", "Lock position", true, locked},
      {Kind::kCheck, "top", "Keep on top", true, on_top},
      {Kind::kCheck, "pause", "Pause tracking", true, false},
      {Kind::kSeparator, "", ""},
      {Kind::kNormal, "room", "Open room"},
      {Kind::kSeparator, "", ""},
      {Kind::kNormal, "quit", "Quit Sorvane"},
  };
  // The product name doubles as the tooltip (the indicator's title).
  if (auto s = app.shell().create_tray(items, kProductName); !s) return s;
  // The list has eight items with quit at index 7, so inserting at 7 puts the update check just
  // above it.
  if (auto s = app.shell().insert_tray_item(items.size() - 1, {Kind::kNormal, "check_update", "Check for updates"});
      !s) {
    return s;
  }
  {
    MutexLock lock(st.toggle_item_mu);
    st.toggle_item = "toggle";
  }
  // Set last, so an earlier failure leaves the update functions inactive.
  st.tray_built.store(true);
  return {};
}

namespace {

// Replaces the first "{}" only; text without one comes back unchanged.
std::string fill(std::string_view text, std::string_view value) {
  std::string out(text);
  size_t at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The tray, once built; the updater may call before set-up or without it.
AppState* built_tray(App& app) {
  AppState* st = app.try_state();
  return st && st->tray_built.load() ? st : nullptr;
}

}  // namespace

void set_update_item(App& app, const TrayLabel& label) {
  if (!built_tray(app)) return;
  (void)app.shell().set_tray_item_text("check_update", label.text);
  (void)app.shell().set_tray_item_enabled("check_update", label.enabled);
}

void show_update_ready_in_tray(App& app, std::string_view version) {
  AppState* st = built_tray(app);
  if (!st) return;
  Shell& shell = app.shell();
  std::string label = fill("Restart to update ({})", version);
  // A repeated call relabels the existing entry instead of adding a second. The flag is set only
  // once the insert succeeds, so a failed one can be tried again.
  if (st->tray_update_entry.load()) {
    (void)shell.set_tray_item_text("update", label);
  } else if (shell.insert_tray_item(0, {TrayItem::Kind::kNormal, "update", label})) {
    st->tray_update_entry.store(true);
    (void)shell.insert_tray_item(1, {TrayItem::Kind::kSeparator, "", ""});
  }
  // The indicator's title is its tooltip.
  (void)shell.set_tray_title(fill("Sorvane: update {} ready, restarting will apply it", version));
}

void reset_tray_tooltip(App& app) {
  AppState* st = built_tray(app);
  if (!st) return;
  // The exchange lets only one of two overlapping calls remove the items. The separator at 1 goes
  // first, because removing 0 would shift it down.
  if (st->tray_update_entry.exchange(false)) {
    (void)app.shell().remove_tray_item(1);
    (void)app.shell().remove_tray_item(0);
  }
  (void)app.shell().set_tray_title(kProductName);
}

void set_window_hidden(App& app, bool hidden) {
  auto& st = app.state();
  // Stored before the window check, so the choice is kept even when there is no overlay window.
  st.hidden_by_user.store(hidden);
  Shell& shell = app.shell();
  if (shell.has_window("overlay")) {
    apply_visibility(app);
    if (!hidden) (void)shell.focus_window();
  }
  // Copy the item under its lock and relabel after releasing it: the relabel
  // may wait for the main thread, which may itself be waiting for this lock.
  std::optional<std::string> item;
  {
    MutexLock lock(st.toggle_item_mu);
    item = st.toggle_item;
  }
  // Empty until build_tray has filled it in, in which case there is no label to change.
  if (item) (void)shell.set_tray_item_text(*item, hidden ? kShowLabel : kHideLabel);
}

}  // namespace sorvane
