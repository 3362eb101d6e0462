#include "window/pointer_report.h"

#include "base/events.h"

namespace sorvane {

PagePointer page_pointer(PointF cursor, const WindowView& view) {
  double scale = view.scale_factor > 0 ? view.scale_factor : 1.0;
  double px = cursor.x - static_cast<double>(view.inner_position.x);
  double py = cursor.y - static_cast<double>(view.inner_position.y);
  bool inside = view.visible && px >= 0 && py >= 0 && px < static_cast<double>(view.inner_size.w) &&
                py < static_cast<double>(view.inner_size.h);
  return PagePointer{inside, px / scale, py / scale};
}

void PointerReporter::report(App& app, const PagePointer& now) {
  // Read before the send: a listen that comes while it is on its way makes
  // the next report send again.
  uint64_t listens = app.shell().page_listens();
  bool news =
      listens != listens_ || now.inside != sent_.inside || (now.inside && (now.x != sent_.x || now.y != sent_.y));
  if (!news) return;
  if (!emit_event(app, kPointerEvent, Json{{"inside", now.inside}, {"x", now.x}, {"y", now.y}})) return;
  sent_ = now;
  listens_ = listens;
}

}  // namespace sorvane
