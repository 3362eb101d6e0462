// window.json reader: any bytes give a layout or none, and a layout read
// back from either written form is the same layout.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "window/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto layout = sorvane::read_window_layout(bytes);
  if (!layout) return 0;
  if (sorvane::read_window_layout(sorvane::layout_pretty_text(*layout)) != layout) std::abort();
  if (sorvane::read_window_layout(sorvane::layout_compact_text(*layout)) != layout) std::abort();
  return 0;
}
