// How the host's argument readers name a JSON value they did not expect, in
// their "invalid type: …" and "invalid value: …" refusals.
#pragma once

#include <string>

#include "platform/shell.h"

namespace sorvane {

// How much of a text a description quotes.
inline constexpr size_t kDescribedTextBytes = 64;

// The first kDescribedTextBytes of text at most, cut at a whole UTF-8 character.
std::string_view described_part(std::string_view text);
// A text named in a refusal: whole when short, else its first part and its
// length ("abc… (first 64 of 100000 bytes)").
std::string named_text(std::string_view text);

// "null", "boolean `true`", "integer `3`", "floating point `1.5`",
// "string \"x\"", "sequence" or "map".
std::string describe_json(const Json& value);

}  // namespace sorvane
