/*
 * Each entry's allocation is carried up the GDK parent chain to the menu's toplevel window, then
 * scaled and written as text; nothing is kept between calls.
 */
#include "platform/linux/menu_places.h"

namespace sorvane {
namespace {

// A box in window's pixels moved into those of top, one of its ancestors,
// and scaled to physical pixels.
GdkRectangle box_in(GdkWindow* window, GdkWindow* top, GdkRectangle box, int scale) {
  // Offsets add up in application pixels and are scaled once at the end: a box at 0,24 in a window
  // at 0,-10 whose parent sits at 4,4 in top gives 4,18, or 8,36 at scale 2.
  for (; window != nullptr && window != top; window = gdk_window_get_parent(window)) {
    int x = 0, y = 0;
    gdk_window_get_position(window, &x, &y);
    box.x += x;
    box.y += y;
  }
  return GdkRectangle{box.x * scale, box.y * scale, box.width * scale, box.height * scale};
}

std::string box_text(const GdkRectangle& box) {
  return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
         std::to_string(box.height);
}

}  // namespace

std::string menu_places(GtkWidget* menu) {
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(menu));
  if (top == nullptr) return "";
  int s = gtk_widget_get_scale_factor(menu);
  GdkWindow* shown = nullptr;  // the window the entries scroll in
  std::string entries;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* at = items; at != nullptr; at = at->next) {
    GtkWidget* item = GTK_WIDGET(at->data);
    GdkWindow* under = gtk_widget_get_window(item);
    if (under == nullptr) continue;
    // GTK scrolls by sliding the entries' window inside this parent, which clips it.
    shown = gdk_window_get_parent(under);
    GtkAllocation box;
    gtk_widget_get_allocation(item, &box);
    entries += " " + box_text(box_in(under, top, box, s));
  }
  g_list_free(items);
  // No entry had a window, so there is no view to measure.
  if (shown == nullptr) return "";
  GdkRectangle area = box_in(shown, top, {0, 0, gdk_window_get_width(shown), gdk_window_get_height(shown)}, s);
  return "in " + std::to_string(gdk_window_get_width(top) * s) + "x" + std::to_string(gdk_window_get_height(top) * s) +
         ": view " + box_text(area) + "; entries" + entries;
}

}  // namespace sorvane
