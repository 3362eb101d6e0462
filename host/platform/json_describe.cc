#include "platform/json_describe.h"

namespace sorvane {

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
      if (str.size() <= kDescribedTextBytes) return "string " + text();
      size_t cut = kDescribedTextBytes;
      while (cut > 0 && (static_cast<unsigned char>(str[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
      return "string " + Json(str.substr(0, cut)).dump(-1, ' ', false, Json::error_handler_t::replace) + " (first " +
             std::to_string(cut) + " of " + std::to_string(str.size()) + " bytes)";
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
