/*
 * Holds the checks and bookkeeping shared by the shells, leaving the platform work to virtual
 * hooks. Each public tray call goes to the main thread through on_main, checks its arguments
 * against tray_, a list of the menu's ids and kinds, and then calls its hook. Calls that add or
 * remove entries update tray_ only after the hook succeeds, so its indexes keep matching the menu.
 * start_detached uses no tray state and runs on the calling thread.
 */
#include "platform/shell.h"

#include <filesystem>

namespace sorvane {

// The optional lets T go without a default constructor, which Result lacks. Capturing out and fn
// by reference relies on run_on_main returning only after the task has run.
template <class T>
T Shell::on_main(const std::function<T()>& fn) {
  std::optional<T> out;
  run_on_main([&] { out.emplace(fn()); });
  return std::move(*out);
}

Result<WindowView> Shell::window_view() {
  auto visible = window_visible();
  if (!visible) return fail(visible.error());
  auto position = inner_position();
  if (!position) return fail(position.error());
  auto size = inner_size();
  if (!size) return fail(size.error());
  // An unknown scale does not fail the view: it counts as 1.0, while a failure of any other read
  // is returned.
  auto scale = window_scale_factor();
  return WindowView{*visible, *position, *size, scale ? *scale : 1.0};
}

// The index counts separators, as the hooks expect: in a menu of "toggle", a separator and "lock",
// the id "lock" gives 2. With check_only, a matching entry of another kind ends the search with
// none.
std::optional<size_t> Shell::tray_index(std::string_view id, bool check_only) const {
  if (!tray_) return std::nullopt;
  for (size_t i = 0; i < tray_->size(); ++i) {
    const TrayEntry& entry = (*tray_)[i];
    if (entry.id != id || entry.kind == TrayItem::Kind::kSeparator) continue;
    if (check_only && entry.kind != TrayItem::Kind::kCheck) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

Status Shell::create_tray(const std::vector<TrayItem>& items, std::string_view title) {
  return on_main<Status>([&]() -> Status {
    if (tray_) return fail("the tray icon already exists");
    if (auto made = create_tray_impl(items, title); !made) return made;
    // Reached only once the hook has built the tray, so after a failure tray_ is still unset and
    // create_tray may be tried again.
    tray_.emplace();
    for (const TrayItem& item : items) tray_->push_back({item.id, item.kind});
    return {};
  });
}

Status Shell::set_tray_item_text(std::string_view id, std::string_view text) {
  return on_main<Status>([&]() -> Status {
    auto index = tray_index(id, false);
    if (!index) return fail("no tray item " + std::string(id));
    return set_tray_item_text_impl(*index, text);
  });
}

Status Shell::set_tray_item_checked(std::string_view id, bool checked) {
  return on_main<Status>([&]() -> Status {
    auto index = tray_index(id, true);
    if (!index) return fail("no check item " + std::string(id));
    return set_tray_item_checked_impl(*index, checked);
  });
}

Result<bool> Shell::tray_item_checked(std::string_view id) {
  return on_main<Result<bool>>([&]() -> Result<bool> {
    auto index = tray_index(id, true);
    if (!index) return fail("no check item " + std::string(id));
    return tray_item_checked_impl(*index);
  });
}

Status Shell::set_tray_item_enabled(std::string_view id, bool enabled) {
  return on_main<Status>([&]() -> Status {
    auto index = tray_index(id, false);
    if (!index) return fail("no tray item " + std::string(id));
    return set_tray_item_enabled_impl(*index, enabled);
  });
}

Status Shell::insert_tray_item(size_t position, const TrayItem& item) {
  return on_main<Status>([&]() -> Status {
    // The end is allowed here but not in remove_tray_item: with three entries, 3 appends and 4 is
    // refused, while removal takes 0 to 2.
    if (!tray_ || position > tray_->size()) return fail("no tray menu position " + std::to_string(position));
    if (auto added = insert_tray_item_impl(position, item); !added) return added;
    tray_->insert(tray_->begin() + static_cast<std::ptrdiff_t>(position), {item.id, item.kind});
    return {};
  });
}

Status Shell::remove_tray_item(size_t position) {
  return on_main<Status>([&]() -> Status {
    if (!tray_ || position >= tray_->size()) return fail("no tray menu position " + std::to_string(position));
    if (auto removed = remove_tray_item_impl(position); !removed) return removed;
    tray_->erase(tray_->begin() + static_cast<std::ptrdiff_t>(position));
    return {};
  });
}

Status Shell::set_tray_title(std::string_view title) {
  return on_main<Status>([&]() -> Status {
    if (!tray_) return fail("no tray icon");
    return set_tray_title_impl(title);
  });
}

Result<int> Shell::start_detached(const std::string& path, const std::string& take_over_token) {
  // A relative path would start whatever the working directory holds, and a
  // NUL byte would cut the path short at the system call.
  if (path.find('\0') != std::string::npos) return fail("cannot start a program whose path holds a NUL byte");
  if (!std::filesystem::path(path).is_absolute()) return fail("cannot start " + path + ": not an absolute path");
  auto started = start_detached_impl(path, take_over_token);
  // The hook gives only the cause; the path is added here so that every refusal naming it reads
  // alike.
  if (!started) return fail("cannot start " + path + ": " + started.error());
  return *started;
}

}  // namespace sorvane
