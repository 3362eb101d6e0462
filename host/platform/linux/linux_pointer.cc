// The pointer as the strip sees it: where it is, the left button, pointer
// events of the host's own for the page, and the window manager's move drag.
#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/x11_queries.h"

namespace sorvane {

// A pointer event of the host's own, sent straight to the web view where the
// pointer is: a left button release (carrying the state from before it, the
// button still down) or a move. False when there is no view or, for a move,
// when the pointer is not over it.
bool LinuxShell::Impl::send_pointer_event(GdkEventType type) {
  GtkWidget* widget = view ? GTK_WIDGET(view) : nullptr;
  GdkWindow* target = widget ? gtk_widget_get_window(widget) : nullptr;
  GdkSeat* seat = target ? gdk_display_get_default_seat(gdk_window_get_display(target)) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  double x = 0, y = 0;
  GdkModifierType mods{};
  gdk_window_get_device_position_double(target, pointer, &x, &y, &mods);
  bool over = x >= 0 && y >= 0 && x < gdk_window_get_width(target) && y < gdk_window_get_height(target);
  if (type == GDK_MOTION_NOTIFY && !over) return false;
  double root_x = 0, root_y = 0;
  gdk_device_get_position_double(pointer, nullptr, &root_x, &root_y);
  GdkEvent* event = gdk_event_new(type);
  // Button and motion events share these fields under the same names.
  auto fill = [&](auto& e, guint state) {
    e.window = GDK_WINDOW(g_object_ref(target));
    e.send_event = TRUE;
    e.time = GDK_CURRENT_TIME;
    e.x = x;
    e.y = y;
    e.x_root = root_x;
    e.y_root = root_y;
    e.state = state;
  };
  if (type == GDK_BUTTON_RELEASE) {
    fill(event->button, mods | GDK_BUTTON1_MASK);
    event->button.button = 1;
  } else {
    fill(event->motion, mods);
  }
  gdk_event_set_device(event, pointer);
  gtk_widget_event(widget, event);
  gdk_event_free(event);
  return true;
}

// The window manager moves the window by how far the pointer is from the
// point it is given: the press's point keeps the grabbed spot under the hand
// however far the pointer went before the page's request arrived.
Status LinuxShell::start_move_drag(std::optional<PointI> grabbed) {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  if (!pointer->left_down) return fail("the left mouse button is not down");
  PointI from = grabbed.value_or(PointI{pointer->x, pointer->y});
  run_on_main([&] {
    int s = impl_->scale();
    gtk_window_begin_move_drag(GTK_WINDOW(impl_->window), 1, static_cast<int>(from.x / s), static_cast<int>(from.y / s),
                               GDK_CURRENT_TIME);
  });
  return {};
}

Status LinuxShell::end_move_drag() {
  bool sent = false;
  run_on_main([&] { sent = impl_->send_pointer_event(GDK_BUTTON_RELEASE); });
  if (!sent) return fail("no web view to release the pointer in");
  return {};
}

Result<PointF> LinuxShell::cursor_position() {
  auto pointer = x11::query_pointer();
  if (!pointer) return fail(pointer.error());
  return PointF{static_cast<double>(pointer->x), static_cast<double>(pointer->y)};
}

bool LinuxShell::left_button_down() {
  auto pointer = x11::query_pointer();
  return pointer && pointer->left_down;
}

}  // namespace sorvane
