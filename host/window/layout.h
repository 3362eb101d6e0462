// The strip window's stored place: the one reader of the layout record (from
// window.json or from the page's argument), its two written forms, the file,
// and the two layout commands' bodies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/app.h"
#include "base/window_types.h"

namespace sorvane {

std::string_view edge_name(DockEdge edge);
std::optional<DockEdge> edge_from_name(std::string_view name);

// The strict reader: one JSON value and nothing but whitespace around it, no
// byte-order mark, no repeated record key, integers only where the record
// has integers, unknown keys skipped. The error names the first broken rule
// the way the page's argument refusals do.
Result<WindowLayout> parse_window_layout(std::string_view bytes);
// window.json's reader: any broken rule gives none.
std::optional<WindowLayout> read_window_layout(std::string_view bytes);
// The same reader over the page's argument, already parsed: the object form
// (keys by name) or the array form (fields in record order).
Result<WindowLayout> layout_from_value(const Json& value);

// The file's pretty form (one field a line, no final line break) and the
// compact form the layout command answers with, keys in record order.
std::string layout_pretty_text(const WindowLayout& layout);
std::string layout_compact_text(const WindowLayout& layout);
// The compact form as a command's answer, written out to the page unchanged.
Json layout_to_json(const WindowLayout& layout);

std::string layout_path(const std::string& data_dir);
Status write_layout_file(Files& files, const std::string& data_dir, const WindowLayout& layout);
// window.json in the data directory; none on any failure.
std::optional<WindowLayout> read_layout_file(Files& files, const std::string& data_dir);

// The "load_window_layout" command: the record in memory; nothing is read.
WindowLayout load_window_layout(App& app);
// The "save_window_layout" command: the record with the stored "Keep on top"
// choice, written to window.json under the layout lock.
Status save_window_layout(App& app, const WindowLayout& layout);

}  // namespace sorvane
