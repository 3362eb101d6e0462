/*
 * Checks a host event's name and payload before the shell emits it; a failed check returns an
 * error and emits nothing.
 */
#include "base/events.h"

#include <cmath>
#include <string>

#include "platform/page_json.h"

namespace sorvane {

// Recurses through arrays and objects; integers, strings and null pass, so emit_unit's null
// payload does too.
bool json_is_finite(const Json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!json_is_finite(item)) return false;
    }
  }
  return true;
}

Status emit_event(App& app, std::string_view name, const Json& payload) {
  if (!valid_event_name(name)) return fail(std::string(kEventNameRule));
  if (!json_is_finite(payload)) return fail("event payload holds a number that is not finite");
  return app.shell().emit(name, payload);
}

Status emit_json(App& app, std::string_view name, std::string_view json_text) {
  return emit_event(app, name, ready_json(json_text));
}

}  // namespace sorvane
