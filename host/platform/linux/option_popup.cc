#include "platform/linux/option_popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/menu_places.h"

namespace sorvane {
namespace {

constexpr const char* kItemIndex = "sorvane-option-index";

// The debug log (G_MESSAGES_DEBUG=sorvane) tells each list as it opens and as
// it is released, with how many are open, and where its entries lie as drawn.
constexpr const char* kLogDomain = "sorvane";

bool debugging() { return !g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kLogDomain); }

// One opening: WebKit's list and the menu drawn for it, both held until the
// menu has gone.
struct OptionPopup {
  WebKitWebView* view;
  WebKitOptionMenu* options;
  GtkWidget* menu;
  gulong close_handler = 0;
  bool answered = false;  // WebKit knows the list is closed
  bool gone = false;      // the menu is down and its release queued
  std::string drawn{};    // the entries' places last told to the debug log
};

std::vector<OptionPopup*> open_popups;  // main thread; until released

void tell_closed(OptionPopup* popup) {
  if (popup->answered) return;
  popup->answered = true;
  webkit_option_menu_close(popup->options);
}

// GTK takes a menu down before it activates the chosen item: the release
// waits for the main loop so a choice is told before the close.
gboolean release_popup(gpointer data) {
  auto* popup = static_cast<OptionPopup*>(data);
  tell_closed(popup);
  g_signal_handler_disconnect(popup->options, popup->close_handler);
  g_signal_handlers_disconnect_by_data(popup->menu, popup);
  gtk_widget_destroy(popup->menu);
  g_object_unref(popup->menu);
  g_object_unref(popup->options);
  std::erase(open_popups, popup);
  delete popup;
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "option list released (%zu open)", open_popups.size());
  return G_SOURCE_REMOVE;
}

// Every way down hides the menu: a choice, Escape or a click outside (through
// "deactivate"), and WebKit's own close request, whose gtk_menu_popdown emits
// no "deactivate".
void on_menu_gone(GtkWidget*, gpointer data) {
  auto* popup = static_cast<OptionPopup*>(data);
  if (popup->gone) return;
  popup->gone = true;
  g_idle_add(release_popup, popup);
}

void on_item_chosen(GtkMenuItem* item, gpointer data) {
  auto* popup = static_cast<OptionPopup*>(data);
  if (popup->answered) return;
  guint index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kItemIndex));
  webkit_option_menu_activate_item(popup->options, index);
  tell_closed(popup);
}

// WebKit asks for the list to close (the select lost focus, say;
// webkit_option_menu_close also lands here).
void on_close_asked(WebKitOptionMenu*, gpointer data) {
  auto* popup = static_cast<OptionPopup*>(data);
  popup->answered = true;
  if (!popup->gone) gtk_menu_popdown(GTK_MENU(popup->menu));
}

// WebKit leaves a list open when its page goes (a reload, another page, the
// page's process ending), though nothing chosen in it can reach a page then.
void close_lists_of(WebKitWebView* view) {
  for (OptionPopup* popup : std::vector<OptionPopup*>(open_popups)) {
    if (popup->view == view && !popup->gone) gtk_menu_popdown(GTK_MENU(popup->menu));
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) close_lists_of(view);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  close_lists_of(view);
}

gboolean on_menu_drawn(GtkWidget* menu, cairo_t*, gpointer data) {
  auto* popup = static_cast<OptionPopup*>(data);
  if (!debugging()) return FALSE;
  std::string places = menu_places(menu);
  if (places.empty() || places == popup->drawn) return FALSE;
  popup->drawn = places;
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "option list drawn %s", places.c_str());
  return FALSE;
}

// Fills the menu; returns the selected entry, if any.
GtkWidget* add_items(OptionPopup* popup) {
  GtkWidget* selected = nullptr;
  guint count = webkit_option_menu_get_n_items(popup->options);
  for (guint i = 0; i < count; ++i) {
    WebKitOptionMenuItem* option = webkit_option_menu_get_item(popup->options, i);
    const char* label = webkit_option_menu_item_get_label(option);
    std::string text = label ? label : "";
    if (webkit_option_menu_item_is_group_child(option)) text = "    " + text;
    GtkWidget* item = nullptr;
    if (webkit_option_menu_item_is_group_label(option)) {
      item = gtk_menu_item_new_with_label(text.c_str());
      gtk_widget_set_sensitive(item, FALSE);
    } else {
      item = gtk_check_menu_item_new_with_label(text.c_str());
      gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
      bool chosen = webkit_option_menu_item_is_selected(option);
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), chosen);
      if (chosen) selected = item;
      gtk_widget_set_sensitive(item, webkit_option_menu_item_is_enabled(option));
      g_object_set_data(G_OBJECT(item), kItemIndex, GUINT_TO_POINTER(i));
      g_signal_connect(item, "activate", G_CALLBACK(on_item_chosen), popup);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(popup->menu), item);
  }
  gtk_widget_show_all(popup->menu);
  return selected;
}

gboolean on_show_option_menu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent*, GdkRectangle* at, gpointer) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (window == nullptr) return FALSE;  // not on screen: WebKit's own pop-up
  GdkRectangle rect = *at;
  gtk_widget_translate_coordinates(widget, toplevel, at->x, at->y, &rect.x, &rect.y);

  auto* popup = new OptionPopup{view, WEBKIT_OPTION_MENU(g_object_ref(options)), gtk_menu_new()};
  g_object_ref_sink(popup->menu);
  open_popups.push_back(popup);
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "option list opened (%zu open)", open_popups.size());
  gtk_menu_attach_to_widget(GTK_MENU(popup->menu), widget, nullptr);
  gtk_widget_set_size_request(popup->menu, rect.width, -1);
  GtkWidget* selected = add_items(popup);
  popup->close_handler = g_signal_connect(options, "close", G_CALLBACK(on_close_asked), popup);
  g_signal_connect(popup->menu, "hide", G_CALLBACK(on_menu_gone), popup);
  g_signal_connect_after(popup->menu, "draw", G_CALLBACK(on_menu_drawn), popup);

  g_object_set(popup->menu, "anchor-hints", GDK_ANCHOR_FLIP_Y | GDK_ANCHOR_SLIDE | GDK_ANCHOR_RESIZE, nullptr);
  gtk_menu_popup_at_rect(GTK_MENU(popup->menu), window, &rect, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         webkit_option_menu_get_event(options));
  // GTK gives up without showing the menu when it cannot grab the pointer
  // and keyboard; WebKit is told the list closed, so the next click opens it.
  if (!gtk_widget_get_visible(popup->menu)) {
    on_menu_gone(popup->menu, popup);
    return TRUE;
  }
  if (selected != nullptr) gtk_menu_shell_select_item(GTK_MENU_SHELL(popup->menu), selected);
  return TRUE;
}

}  // namespace

void draw_option_menus(WebKitWebView* view) {
  g_signal_connect(view, "show-option-menu", G_CALLBACK(on_show_option_menu), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

}  // namespace sorvane
