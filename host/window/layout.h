// The strip window's stored place: the window.json readers and writers and
// the two layout commands' bodies (declared in window_services.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "window/window_types.h"

namespace sorvane {

std::string_view edge_name(DockEdge edge);
std::optional<DockEdge> edge_from_name(std::string_view name);

// The strict file reader: one JSON value and nothing but whitespace around
// it, no byte-order mark, no repeated record key, integers only where the
// record has integers. Any broken rule gives none.
std::optional<WindowLayout> read_window_layout(std::string_view bytes);

// The file's pretty form (one field a line, no final line break) and the
// compact form the layout command answers with, keys in record order.
std::string layout_pretty_text(const WindowLayout& layout);
std::string layout_compact_text(const WindowLayout& layout);

// A JSON string literal: quote and backslash escaped, control characters as
// \b \f \n \r \t or \u00xx, everything else (non-ASCII, '/') unchanged.
std::string json_quote(std::string_view text);

// How an argument reader names an unexpected value: "null", "integer `3`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json(const Json& value);

std::string layout_path(const std::string& data_dir);
Status write_layout_file(Files& files, const std::string& data_dir, const WindowLayout& layout);

}  // namespace sorvane
