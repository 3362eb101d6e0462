// JSON on its way to a page. Json sorts object keys, so a record whose key
// order is part of its form (the updater's status) is written as text by its
// own writer and travels as ready-made JSON: every path to a page (events,
// command answers) writes that text out unchanged.
#pragma once

#include <string>

#include "platform/shell.h"

namespace sorvane {

// Carries text that already is one JSON value.
Json ready_json(std::string_view text);
bool is_ready_json(const Json& value);

// The text a page receives: ready-made JSON as it is, anything else compact,
// with invalid UTF-8 replaced rather than failing.
std::string page_json_text(const Json& value);

}  // namespace sorvane
