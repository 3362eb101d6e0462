/*
 * Decodes through libsodium into a buffer sized from the text, then trims it to the decoded
 * length.
 */
#include "platform/base64.h"

#include <sodium.h>

namespace sorvane {

Result<std::string> decode_base64(std::string_view text) {
  // The added 3 covers the rounded-down division: 7 characters give 1 * 3 + 3 = 6 bytes.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("not base64");
  }
  out.resize(length);
  return out;
}

}  // namespace sorvane
