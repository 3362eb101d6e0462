// window.json reader: any bytes give a layout or a refusal; a layout read
// back from either written form is the same layout; and the page's form of
// the reader (over the parsed value) agrees with it on every accepted text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/json_limits.h"
#include "window/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto parsed = sorvane::parse_window_layout(bytes);
  if (!parsed) {
    if (parsed.error().empty()) std::abort();  // every refusal says why
    return 0;
  }
  const sorvane::WindowLayout& layout = *parsed;
  if (sorvane::read_window_layout(sorvane::layout_pretty_text(layout)) != layout) std::abort();
  if (sorvane::read_window_layout(sorvane::layout_compact_text(layout)) != layout) std::abort();
  auto value = sorvane::parse_json_bounded(bytes);
  if (!value) std::abort();  // the strict reader took what the JSON parser refuses
  auto from_value = sorvane::layout_from_value(*value);
  if (!from_value || !(*from_value == layout)) std::abort();
  return 0;
}
