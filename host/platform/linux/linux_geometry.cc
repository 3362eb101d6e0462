// Where the strip window is and how large, answered to any thread from the
// last reading while nothing changed; its place, size and scale set.
#include <algorithm>
#include <chrono>

#include "platform/linux/linux_shell_impl.h"
#include "platform/linux/x11_queries.h"
#include "platform/pixel_units.h"

namespace sorvane {

// Where the window is, read on the main thread in one go: each GDK read may
// be a round trip to the X server.
LinuxShell::Impl::Geometry LinuxShell::Impl::geometry_now() const {
  Geometry g;
  int s = scale();
  g.view.visible = gtk_widget_get_visible(window);
  g.view.scale_factor = s;
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  g.outer_position = PointI{int64_t{x} * s, int64_t{y} * s};
  int w = logical_width, h = logical_height;
  g.view.inner_size = SizeU{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  if (gtk_widget_get_mapped(window)) {
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    gdk_window_get_origin(gdk_window, &x, &y);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    w += std::max(0, frame.width - gdk_window_get_width(gdk_window));
    h += std::max(0, frame.height - gdk_window_get_height(gdk_window));
  }
  g.view.inner_position = PointI{int64_t{x} * s, int64_t{y} * s};
  g.outer_size = SizeU{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  return g;
}

LinuxShell::Impl::Geometry LinuxShell::Impl::geometry() {
  if (auto kept = kept_geometry.at(view_epoch.load())) return *kept;
  Geometry g;
  uint64_t epoch = 0;
  self->run_on_main([&] {
    epoch = view_epoch.load();  // read where it changes: the geometry below matches it
    g = geometry_now();
  });
  kept_geometry.keep(epoch, g);
  return g;
}

Result<bool> LinuxShell::window_visible() { return impl_->geometry().view.visible; }
Result<PointI> LinuxShell::outer_position() { return impl_->geometry().outer_position; }
Result<PointI> LinuxShell::inner_position() { return impl_->geometry().view.inner_position; }
Result<SizeU> LinuxShell::outer_size() { return impl_->geometry().outer_size; }
Result<SizeU> LinuxShell::inner_size() { return impl_->geometry().view.inner_size; }
Result<WindowView> LinuxShell::window_view() { return impl_->geometry().view; }

int LinuxShell::resting_threads() const { return impl_->view_signal.sleepers(); }

bool LinuxShell::sleep_until_changed(int64_t ms, std::optional<PointF> pointer_at) {
  const ChangeSignal& signal = impl_->view_signal;
  if (!pointer_at) {
    (void)signal.wait(ChangeSignal::Clock::now() + std::chrono::milliseconds(ms));
    return true;
  }
  x11::Pointer at{static_cast<int64_t>(pointer_at->x), static_cast<int64_t>(pointer_at->y), false};
  return x11::sleep_until_pointer_moves(ms, signal, at);
}

Status LinuxShell::set_position(PointI physical) {
  run_on_main([&] {
    impl_->view_changed();  // an unmapped window moves without a configure event
    int s = impl_->scale();
    gtk_window_move(GTK_WINDOW(impl_->window), static_cast<int>(logical_position(physical.x, s)),
                    static_cast<int>(logical_position(physical.y, s)));
  });
  return {};
}

Status LinuxShell::set_size(SizeU physical) {
  run_on_main([&] {
    Impl& m = *impl_;
    int s = m.scale();
    m.logical_width = static_cast<int>(logical_length(physical.w, s));
    m.logical_height = static_cast<int>(logical_length(physical.h, s));
    m.apply_size();
  });
  return {};
}

Result<double> LinuxShell::window_scale_factor() {
  int s = 1;
  run_on_main([&] { s = impl_->scale(); });
  return static_cast<double>(s);
}

}  // namespace sorvane
