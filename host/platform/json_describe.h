// How the host's argument readers name a JSON value they did not expect, in
// their "invalid type: …" and "invalid value: …" refusals.
#pragma once

#include <string>

#include "platform/shell.h"

namespace sorvane {

// How much of a text a description quotes.
inline constexpr size_t kDescribedTextBytes = 64;

// "null", "boolean `true`", "integer `3`", "floating point `1.5`",
// "string \"x\"", "sequence" or "map".
std::string describe_json(const Json& value);

}  // namespace sorvane
