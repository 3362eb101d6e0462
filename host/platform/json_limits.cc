#include "platform/json_limits.h"

namespace sorvane {
namespace {

// Whether any array or object in the text opens deeper than kMaxJsonDepth,
// strings skipped. Exact for a valid text; for a broken one it counts every
// bracket the parser could have reached before the error, so a parse it lets
// through never goes deeper. One pass, no allocation.
bool nested_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return true;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

std::string too_deep_text() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

bool has_nul_byte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Result<Json> parse_json_bounded(std::string_view text) {
  if (has_nul_byte(text)) return fail(kNulByteText);
  // The depth is checked on the text before the parser builds anything. A
  // parse callback could refuse deep containers too, but the library then
  // rescans the parent for the dropped value after every closed container,
  // which is quadratic in the items of one array.
  if (nested_too_deep(text)) return fail(too_deep_text());
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail("invalid JSON");
  return value;
}

}  // namespace sorvane
