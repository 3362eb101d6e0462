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

// The JSON library ends a text at a NUL byte and reads what came before it as
// the whole text, so "{} <NUL> anything" would pass for "{}". JSON has no
// place for one: a text holding one is refused (with this text) before parsing.
bool has_nul_byte(std::string_view text);
inline constexpr const char* kNulByteText = "invalid JSON: a NUL byte in the text";

// Parses one JSON text strictly; fails with "invalid JSON", kNulByteText, or
// too_deep_text() for a value nested deeper than kMaxJsonDepth.
Result<Json> parse_json_bounded(std::string_view text);

}  // namespace sorvane
