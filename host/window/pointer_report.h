// Where the pointer is, told to the page. The web view hears the pointer
// only while the window takes it: over the parts that let it through to the
// desktop, and after it has left the window that way, the page's own idea of
// the pointer goes stale. The click-through poller reads the real pointer on
// every pass anyway, and hands the page what it read whenever that changed.
#pragma once

#include "base/app.h"
#include "platform/shell.h"

namespace sorvane {

inline constexpr const char* kPointerEvent = "window://pointer";

// The pointer as the page sees it: inside the client area or not, and where,
// in the page's own (CSS) pixels from the client area's top-left corner.
struct PagePointer {
  bool inside = false;
  double x = 0;
  double y = 0;
};

PagePointer page_pointer(PointF cursor, const WindowView& view);

class PointerReporter {
 public:
  // Sends "window://pointer" ({inside, x, y}) when the pointer entered, left
  // or moved inside the window since the last send; moves outside are not
  // news. A page that began to listen since the last send (at start, or
  // after a reload) may not have heard it, and hears it again. A failed send
  // is tried again on the next report.
  void report(App& app, const PagePointer& now);

 private:
  PagePointer sent_;      // outside until told otherwise: the page assumes the same
  uint64_t listens_ = 0;  // the page's listens when sent_ was sent
};

}  // namespace sorvane
