#include "window/tray.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/events.h"
#include "app/startup.h"
#include "context/constants.h"
#include "updater/updater.h"
#include "window/layout.h"
#include "window/visibility.h"

namespace sorvane {

Status build_tray(App& app) {
  auto& st = app.state();
  bool locked, on_top;
  {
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
  if (auto s = app.shell().insert_tray_item(items.size() - 1, {Kind::kNormal, "check_update", "Check for updates"});
      !s) {
    return s;
  }
  {
    MutexLock lock(st.toggle_item_mu);
    st.toggle_item = "toggle";
  }
  st.tray_built.store(true);
  return {};
}

namespace {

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

TrayLabel update_item_text(const UpdateStatus& s) {
  std::string version = s.version.value_or("");
  if (s.state == "checking") return {"Checking for updates\u2026", false};
  if (s.state == "downloading" && s.progress) {
    return {fill(fill("Downloading update {}\u2026 {}%", version), std::to_string(*s.progress)), false};
  }
  if (s.state == "downloading") return {fill("Downloading update {}\u2026", version), false};
  if (s.state == "ready") return {fill("Update {} downloaded", version), false};
  if (s.state == "upToDate") return {fill("Up to date ({}) \u00b7 check again", s.current), true};
  if (s.state == "failed" && s.reason == "readonly") return {fill("Update {} can\u2019t be installed here", version), true};
  if (s.state == "failed") return {"Couldn\u2019t check for updates \u00b7 try again", true};
  return {"Check for updates", true};
}

void update_item_label(App& app, const UpdateStatus& status) {
  if (!built_tray(app)) return;
  TrayLabel label = update_item_text(status);
  (void)app.shell().set_tray_item_text("check_update", label.text);
  (void)app.shell().set_tray_item_enabled("check_update", label.enabled);
}

void show_update_ready_in_tray(App& app, std::string_view version) {
  AppState* st = built_tray(app);
  if (!st) return;
  Shell& shell = app.shell();
  std::string label = fill("Restart to update ({})", version);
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
  if (st->tray_update_entry.exchange(false)) {
    (void)app.shell().remove_tray_item(1);
    (void)app.shell().remove_tray_item(0);
  }
  (void)app.shell().set_tray_title(kProductName);
}

void set_window_hidden(App& app, bool hidden) {
  auto& st = app.state();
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
  if (item) (void)shell.set_tray_item_text(*item, hidden ? kShowLabel : kHideLabel);
}

namespace {

bool mark_of(App& app, std::string_view id) {
  auto mark = app.shell().tray_item_checked(id);
  return mark.ok() && *mark;  // an unreadable mark counts as off
}

void store_layout_choice(App& app, bool WindowLayout::*field, bool on, const char* failure_line) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  st.layout.*field = on;
  if (auto s = write_layout_file(app.files(), st.data_dir, st.layout); !s) {
    std::fprintf(stderr, "%s%s\n", failure_line, s.error().c_str());
  }
}

void quit(App& app) {
  if (apply_pending_update(app, /*report_failure=*/false)) {
    // The install thread ends the process; get the café out of the way.
    if (app.shell().has_window("overlay")) (void)app.shell().hide_window();
    return;
  }
  // The page gets its save window before quitting is set and the loop ends.
  quit_after_page_save(app);
}

}  // namespace

void on_tray_menu_event(App& app, std::string_view id) {
  auto& st = app.state();
  if (id == "toggle") {
    set_window_hidden(app, !st.hidden_by_user.load());
  } else if (id == "lock") {
    bool on = mark_of(app, "lock");
    store_layout_choice(app, &WindowLayout::locked, on, "[sorvane] failed to save lock state: ");
    // Announced after the layout lock is released.
    (void)emit_event(app, "tray://lock", Json{{"on", on}});
  } else if (id == "top") {
    bool on = mark_of(app, "top");
    if (app.shell().has_window("overlay")) (void)app.shell().set_always_on_top(on);
    store_layout_choice(app, &WindowLayout::on_top, on, "[sorvane] failed to save keep-on-top: ");
  } else if (id == "pause") {
    bool paused = mark_of(app, "pause");
    st.tracking.store(!paused);
    (void)emit_event(app, "tray://pause-tracking", Json{{"on", paused}});
  } else if (id == "room") {
    (void)emit_unit(app, "tray://open-room");
  } else if (id == "check_update") {
    // The check publishes its own statuses; the menu event returns at once.
    app.shell().spawn_task([&app] { (void)check_for_update(app); });
  } else if (id == "update") {
    (void)apply_pending_update(app, /*report_failure=*/true);
  } else if (id == "quit") {
    quit(app);
  }
}

}  // namespace sorvane
