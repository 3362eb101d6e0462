/*
 * Wraps finished JSON text in a Json binary value under a subtype of its own, and unwraps it when
 * a page's text is written.
 */
#include "platform/page_json.h"

#include <cstdint>
#include <vector>

namespace sorvane {
namespace {

// The binary subtype that marks ready-made JSON text.
constexpr std::uint64_t kReadyJson = 0x4a;

}  // namespace

Json ready_json(std::string_view text) {
  return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kReadyJson);
}

bool is_ready_json(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kReadyJson;
}

// Only value itself is checked for the mark, so ready-made JSON inside a larger text must be
// spliced in, as encode_answer does.
std::string page_json_text(const Json& value) {
  if (is_ready_json(value)) {
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
  }
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace sorvane
