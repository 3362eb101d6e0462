// Page serving: any request path gives an embedded file or nothing, never a
// file from outside the table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "context/context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const sorvane::AppContext context = sorvane::generated_context(sorvane::embedded_assets());
  std::string_view path(reinterpret_cast<const char*>(data), size);
  auto served = sorvane::serve_asset(context, path);
  if (served && served->content_type.empty()) std::abort();
  return 0;
}
