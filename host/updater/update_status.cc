/*
 * Builds the updater's JSON texts by hand, appending fields in a fixed order and leaving only the
 * strings to the JSON library.
 */
#include "updater/update_status.h"

#include <nlohmann/json.hpp>

namespace sorvane {
namespace {

// Each value through the JSON writer, so texts are escaped the one way.
std::string json_string(std::string_view text) {
  // Invalid UTF-8 becomes the replacement character; the default handler would throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string write_update_status(const UpdateStatus& status) {
  std::string out = "{\"state\":" + json_string(status.state) + ",\"current\":" + json_string(status.current);
  if (status.version) out += ",\"version\":" + json_string(*status.version);
  // to_string widens the uint8_t to a number, so 45 prints as "45".
  if (status.progress) out += ",\"progress\":" + std::to_string(*status.progress);
  if (status.reason) out += ",\"reason\":" + json_string(*status.reason);
  return out + "}";
}

std::string write_update_ready(std::string_view version) { return "{\"version\":" + json_string(version) + "}"; }

}  // namespace sorvane
