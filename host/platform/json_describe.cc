/*
 * Names an unexpected JSON value in a short text: scalars add their dumped value, while arrays and
 * objects get only their kind, so their contents are never walked. Long strings are cut by
 * described_part, which named_text uses too.
 */
#include "platform/json_describe.h"

namespace sorvane {

std::string_view described_part(std::string_view text) {
  if (text.size() <= kDescribedTextBytes) return text;
  // text[cut] is the first byte left out. While it continues a character, the cut steps back to
  // that character's lead byte: with one at bytes 63 to 65, cut goes from 64 to 63.
  size_t cut = kDescribedTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  return text.substr(0, cut);
}

std::string named_text(std::string_view text) {
  std::string_view part = described_part(text);
  if (part.size() == text.size()) return std::string(text);
  return std::string(part) + "\u2026 (first " + std::to_string(part.size()) + " of " + std::to_string(text.size()) +
         " bytes)";
}

std::string describe_json(const Json& v) {
  // Strings may hold bytes that are not UTF-8: they are named, never thrown on.
  auto text = [&v] { return v.dump(-1, ' ', false, Json::error_handler_t::replace); };
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + text() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + text() + "`";
    case Json::value_t::number_float:
      return "floating point `" + text() + "`";
    case Json::value_t::string: {
      // A refusal names the text, never echoes a huge one whole.
      const auto& str = v.get_ref<const std::string&>();
      std::string_view part = described_part(str);
      if (part.size() == str.size()) return "string " + text();
      // The part is wrapped as JSON again so that it gets the same quotes and escapes as a short
      // string; the counts are of raw bytes, before escaping.
      return "string " + Json(std::string(part)).dump(-1, ' ', false, Json::error_handler_t::replace) + " (first " +
             std::to_string(part.size()) + " of " + std::to_string(str.size()) + " bytes)";
    }
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace sorvane
