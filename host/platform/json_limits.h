// Every JSON text the host accepts from outside (page messages, save.json and
// its backups, window.json) is parsed through here. The JSON library's copy
// and dump recurse once per nesting level and overflow the stack near 75,000
// levels, so depth is bounded while parsing, before any value is built.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/shell.h"

namespace sorvane {

// Deeper than any record the host or the page keeps, far below the stack's limit.
inline constexpr int kMaxJsonDepth = 256;

// The refusal text of a value nested deeper than kMaxJsonDepth.
std::string too_deep_text();

// Parses one JSON text strictly; fails with "invalid JSON" or with
// too_deep_text() for a value nested deeper than kMaxJsonDepth.
Result<Json> parse_json_bounded(std::string_view text);

}  // namespace sorvane
