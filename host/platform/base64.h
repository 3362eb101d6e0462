// Base64 as the host reads it from pages and update feeds.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace sorvane {

// Standard base64 (RFC 4648 alphabet) with its padding, every character
// read; fails with "not base64" on anything else (URL-safe letters, white
// space, missing padding, text after the padding).
Result<std::string> decode_base64(std::string_view text);

}  // namespace sorvane
