#include "platform/json_limits.h"

namespace sorvane {

std::string too_deep_text() {
  return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

Result<Json> parse_json_bounded(std::string_view text) {
  // The parser itself walks without recursion; a callback that answers false
  // for a too-deep container makes it drop that container instead of
  // building it, and the flag turns the whole parse into a refusal.
  bool too_deep = false;
  auto bound = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      too_deep = true;
      return false;
    }
    return !too_deep;
  };
  Json value = Json::parse(text, bound, /*allow_exceptions=*/false);
  if (too_deep) return fail(too_deep_text());
  if (value.is_discarded()) return fail("invalid JSON");
  return value;
}

}  // namespace sorvane
