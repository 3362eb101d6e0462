// Emitting host events to every page.
#pragma once

#include <string_view>

#include "app/app.h"

namespace sorvane {

// Checks the name (letters, digits, '-', '/', ':', '_'), refuses payloads
// holding non-finite numbers (they have no JSON form), and delivers.
// Callers in the polling threads ignore the error.
Status emit_event(App& app, std::string_view name, const Json& payload);
inline Status emit_unit(App& app, std::string_view name) { return emit_event(app, name, nullptr); }

bool valid_event_name(std::string_view name);
// The refusal of a name valid_event_name turns down.
inline constexpr std::string_view kEventNameRule =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
bool json_is_finite(const Json& value);

}  // namespace sorvane
