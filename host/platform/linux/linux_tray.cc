// The tray icon and its menu, desktop notifications, and the app's pictures.
// Argument checks and error texts of the tray calls live in Shell; the hooks
// here only touch GTK.
#include <libnotify/notify.h>

#include <cerrno>
#include <cstring>

#include "context/icons.h"
#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/menu_label.h"
#include "platform/linux/x11_queries.h"
#include "platform/linux/xdg_paths.h"

namespace sorvane {
namespace {

// Decodes one compiled-in icon picture.
Result<GdkPixbuf*> decode_icon(const IconImage& icon) {
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (loader != nullptr) {
    gdk_pixbuf_loader_write(loader, icon.png.data(), icon.png.size(), &error);
    // Closed even after a failed write, which it then reports no further.
    gdk_pixbuf_loader_close(loader, error == nullptr ? &error : nullptr);
  }
  std::string why = error != nullptr ? error->message : "";
  if (error != nullptr) g_error_free(error);
  GdkPixbuf* pixbuf = loader != nullptr && why.empty() ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  if (loader != nullptr) g_object_unref(loader);
  if (pixbuf == nullptr) {
    return fail("the " + std::to_string(icon.size) + " px picture does not decode" + (why.empty() ? "" : ": " + why));
  }
  return pixbuf;
}

// The window's icon list (window switchers and docks show it even though the
// strip has no taskbar button), also the default of any later window.
Status set_window_icons(GtkWindow* window, std::span<const IconImage> icons) {
  GList* list = nullptr;
  Status result;
  for (const IconImage& icon : icons) {
    auto pixbuf = decode_icon(icon);
    if (!pixbuf) {
      result = fail(pixbuf.error());
      break;
    }
    list = g_list_append(list, *pixbuf);
  }
  if (result) {
    gtk_window_set_icon_list(window, list);
    gtk_window_set_default_icon_list(list);
  }
  g_list_free_full(list, g_object_unref);
  return result;
}

// An indicator shows an icon by name from a theme folder, and a notification
// server takes a picture by its path, so each picture is written once to a
// private folder: the runtime folder when there is one (cleared at logout),
// else the data folder. Answers the folder.
constexpr char kTrayIconName[] = "sorvane-tray";
constexpr char kToastIconName[] = "sorvane-toast";
// A notification shows its picture larger than a tray does.
constexpr int kToastIconSize = 128;

Result<std::string> write_icon(const IconImage& icon, std::string_view identifier, std::string_view name) {
  std::string base = xdg_runtime_dir();
  if (base.empty()) {
    auto data = xdg_data_dir(identifier);
    if (!data) return fail(data.error());
    base = *data;
  }
  std::string dir = base + "/sorvane-icons";
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return fail("cannot create " + dir + ": " + std::strerror(errno));
  std::string path = dir + "/" + std::string(name) + ".png";
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(icon.png.data()),
                           static_cast<gssize>(icon.png.size()), &error)) {
    std::string why = error != nullptr ? error->message : "cannot write " + path;
    if (error != nullptr) g_error_free(error);
    return fail(why);
  }
  return dir;
}

// How long after start a tray host may still come up (a desktop session
// starts its panel beside its programs) before its absence is told.
constexpr unsigned kTrayHostWaitSeconds = 5;

// Without a StatusNotifier host (the indicator never connected) or a system
// tray, nothing shows the tray icon and its menu: said once, on standard error.
gboolean tell_missing_tray_host(gpointer data) {
  gboolean connected = FALSE;
  g_object_get(data, "connected", &connected, nullptr);
  if (!connected && !x11::system_tray_present()) {
    std::fprintf(stderr,
                 "[sorvane] no tray host runs (a StatusNotifier/AppIndicator host or a system tray): "
                 "the tray icon and its menu are not shown\n");
  }
  return G_SOURCE_REMOVE;
}

void on_tray_activate(GtkMenuItem* item, gpointer data) {
  auto* impl = impl_of(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "sorvane-id"));
  if (id != nullptr && impl->handlers.tray_event) guarded("tray item", [&] { impl->handlers.tray_event(id); });
}

bool server_reads_body_markup() {
  GList* caps = notify_get_server_caps();
  bool markup = g_list_find_custom(caps, "body-markup", reinterpret_cast<GCompareFunc>(g_strcmp0)) != nullptr;
  g_list_free_full(caps, g_free);
  return markup;
}

void on_toast_action(NotifyNotification*, char*, gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  if (*fn) guarded("notification", [&] { (*fn)(); });
}

}  // namespace

void LinuxShell::Impl::set_icons() {
  if (context.icons.empty()) return;
  if (auto set = set_window_icons(GTK_WINDOW(window), context.icons); !set) {
    std::fprintf(stderr, "[sorvane] cannot set the window icon: %s\n", set.error().c_str());
  }
}

TrayWidget LinuxShell::Impl::make_tray_widget(const TrayItem& item) {
  GtkWidget* widget = nullptr;
  switch (item.kind) {
    case TrayItem::Kind::kSeparator:
      widget = gtk_separator_menu_item_new();
      break;
    case TrayItem::Kind::kCheck:
      widget = gtk_check_menu_item_new_with_label(menu_label(item.text).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
      break;
    case TrayItem::Kind::kNormal:
      widget = gtk_menu_item_new_with_label(menu_label(item.text).c_str());
      break;
  }
  gtk_widget_set_sensitive(widget, item.enabled);
  g_object_set_data_full(G_OBJECT(widget), "sorvane-id", g_strdup(item.id.c_str()), g_free);
  gtk_widget_show(widget);
  gulong handler = 0;
  if (item.kind != TrayItem::Kind::kSeparator) {
    handler = g_signal_connect(widget, "activate", G_CALLBACK(on_tray_activate), this);
  }
  return TrayWidget{widget, handler};
}

Status LinuxShell::create_tray_impl(const std::vector<TrayItem>& items, std::string_view title) {
  Impl& m = *impl_;
  m.menu = gtk_menu_new();
  for (const TrayItem& item : items) {
    TrayWidget entry = m.make_tray_widget(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(m.menu), entry.widget);
    m.tray.push_back(entry);
  }
  std::string id(m.context.identifier);
  // Without a picture the indicator is still built, with an empty name.
  std::string icon_dir;
  if (const IconImage* icon = closest_icon(m.context.icons, kTrayIconSize)) {
    if (auto dir = write_icon(*icon, m.context.identifier, kTrayIconName); dir) {
      icon_dir = *dir;
    } else {
      std::fprintf(stderr, "[sorvane] cannot set the tray icon: %s\n", dir.error().c_str());
    }
  }
  m.indicator = icon_dir.empty()
                    ? app_indicator_new(id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                    : app_indicator_new_with_path(id.c_str(), kTrayIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                  icon_dir.c_str());
  if (m.indicator == nullptr) return fail("cannot create the tray icon");
  app_indicator_set_menu(m.indicator, GTK_MENU(m.menu));
  // An indicator has no tooltip; its title is what hosts show instead.
  app_indicator_set_title(m.indicator, std::string(title).c_str());
  app_indicator_set_status(m.indicator, APP_INDICATOR_STATUS_ACTIVE);
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kTrayHostWaitSeconds, tell_missing_tray_host,
                             g_object_ref(m.indicator), g_object_unref);
  return {};
}

Status LinuxShell::set_tray_item_text_impl(size_t index, std::string_view text) {
  gtk_menu_item_set_label(GTK_MENU_ITEM(impl_->tray[index].widget), menu_label(text).c_str());
  return {};
}

Status LinuxShell::set_tray_item_checked_impl(size_t index, bool checked) {
  const TrayWidget& entry = impl_->tray[index];
  // Setting the mark activates the item; that is not the user's choice.
  g_signal_handler_block(entry.widget, entry.handler);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), checked);
  g_signal_handler_unblock(entry.widget, entry.handler);
  return {};
}

Result<bool> LinuxShell::tray_item_checked_impl(size_t index) {
  return static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(impl_->tray[index].widget)));
}

Status LinuxShell::set_tray_item_enabled_impl(size_t index, bool enabled) {
  gtk_widget_set_sensitive(impl_->tray[index].widget, enabled);
  return {};
}

Status LinuxShell::insert_tray_item_impl(size_t position, const TrayItem& item) {
  Impl& m = *impl_;
  TrayWidget entry = m.make_tray_widget(item);
  gtk_menu_shell_insert(GTK_MENU_SHELL(m.menu), entry.widget, static_cast<int>(position));
  m.tray.insert(m.tray.begin() + static_cast<long>(position), entry);
  return {};
}

Status LinuxShell::remove_tray_item_impl(size_t position) {
  Impl& m = *impl_;
  gtk_widget_destroy(m.tray[position].widget);
  m.tray.erase(m.tray.begin() + static_cast<long>(position));
  return {};
}

Status LinuxShell::set_tray_title_impl(std::string_view title) {
  app_indicator_set_title(impl_->indicator, std::string(title).c_str());
  return {};
}

// The path of the program's picture for notifications, written at the first
// toast; empty (no picture) when there is none or it cannot be written.
const std::string& LinuxShell::Impl::toast_icon() {
  if (toast_icon_path) return *toast_icon_path;
  toast_icon_path.emplace();
  if (const IconImage* icon = closest_icon(context.icons, kToastIconSize)) {
    if (auto dir = write_icon(*icon, context.identifier, kToastIconName); dir) {
      toast_icon_path = *dir + "/" + kToastIconName + ".png";
    } else {
      std::fprintf(stderr, "[sorvane] cannot set the notification icon: %s\n", dir.error().c_str());
    }
  }
  return *toast_icon_path;
}

Status LinuxShell::show_toast(const ToastText& toast, std::function<void()> on_activate) {
  Status result;
  run_on_main([&] {
    Impl& m = *impl_;
    if (!m.notify_ready) {
      // The name the server shows as the sender: the program's, not its identifier.
      if (!notify_init(toast.app_name.c_str())) {
        result = fail("cannot reach the notification service");
        return;
      }
      m.notify_ready = true;
    }
    // A server that reads markup in the body would take "&" or "<" in our
    // plain text as markup; it gets the text escaped.
    std::string text = toast.body;
    if (server_reads_body_markup()) {
      gchar* escaped = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
      text = escaped;
      g_free(escaped);
    }
    const std::string& icon = m.toast_icon();
    NotifyNotification* note =
        notify_notification_new(toast.title.c_str(), text.c_str(), icon.empty() ? nullptr : icon.c_str());
    if (!toast.desktop_entry.empty()) {
      notify_notification_set_hint_string(note, "desktop-entry", toast.desktop_entry.c_str());
    }
    auto* callback = new std::function<void()>(std::move(on_activate));
    notify_notification_add_action(note, "default", "Open", on_toast_action, callback,
                                   [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    GError* error = nullptr;
    if (!notify_notification_show(note, &error)) {
      result = fail(error ? error->message : "cannot show the notification");
      if (error) g_error_free(error);
      g_object_unref(note);
      return;
    }
    // Kept until the server closes it, so its action can still arrive.
    g_signal_connect(note, "closed", G_CALLBACK(+[](NotifyNotification* n, gpointer) { g_object_unref(n); }), nullptr);
  });
  return result;
}

}  // namespace sorvane
