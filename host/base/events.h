// Emitting host events to every page.
#pragma once

#include <string_view>

#include "base/app.h"
#include "platform/page_calls.h"

namespace sorvane {

// Checks the name (letters, digits, '-', '/', ':', '_'), refuses payloads
// holding non-finite numbers (they have no JSON form), and delivers.
// Callers in the polling threads ignore the error.
Status emit_event(App& app, std::string_view name, const Json& payload);
inline Status emit_unit(App& app, std::string_view name) { return emit_event(app, name, nullptr); }
// The same delivery for a payload that already is JSON text, written by a
// record's own writer so its key order survives.
Status emit_json(App& app, std::string_view name, std::string_view json_text);

bool json_is_finite(const Json& value);

}  // namespace sorvane
