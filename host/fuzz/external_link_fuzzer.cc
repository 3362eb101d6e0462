// External-link check: any text is refused or gives a link that passes the
// check again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto checked = sorvane::check_external_url(text);
  if (!checked) return 0;
  auto again = sorvane::check_external_url(*checked);
  if (!again || *again != *checked) std::abort();
  return 0;
}
