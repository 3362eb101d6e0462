#include "window/layout.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "platform/json_limits.h"
#include "window/window_services.h"

namespace sorvane {
namespace {

constexpr std::array<std::string_view, 7> kKeys = {"monitorId", "edge", "x", "y", "scale", "locked", "onTop"};
enum Field { kMonitorId, kEdge, kX, kY, kScale, kLocked, kOnTop, kUnknown };

Field field_of_key(std::string_view key) {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return static_cast<Field>(i);
  }
  return kUnknown;
}

// Range check shared by both readers; the value is the token's integer.
template <class Int>
bool set_int_field(WindowLayout& layout, Field field, Int v) {
  auto in = [&](int64_t lo, int64_t hi) {
    if constexpr (std::is_signed_v<Int>) {
      return v >= lo && v <= hi;
    } else {
      return v <= static_cast<uint64_t>(hi);
    }
  };
  switch (field) {
    case kX:
      if (!in(INT32_MIN, INT32_MAX)) return false;
      layout.x = static_cast<int32_t>(v);
      return true;
    case kY:
      if (!in(INT32_MIN, INT32_MAX)) return false;
      layout.y = static_cast<int32_t>(v);
      return true;
    case kScale:
      if (!in(0, 255)) return false;
      layout.scale = static_cast<uint8_t>(v);
      return true;
    default:
      return false;
  }
}

// Walks the SAX events of window.json and fills the record. Returning false
// from any event stops the parse, which then reports failure.
class LayoutSax {
 public:
  WindowLayout layout;

  bool null() { return scalar_allowed() && edge_null(); }
  bool boolean(bool v) {
    if (skipping()) return true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    if (f == kUnknown) return !failed_;
    if (f == kLocked) layout.locked = v;
    else if (f == kOnTop) layout.on_top = v;
    else return false;
    return true;
  }
  bool number_integer(int64_t v) { return integer(v); }
  bool number_unsigned(uint64_t v) { return integer(v); }
  bool number_float(double, const std::string&) {
    if (skipping()) return true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    return f == kUnknown && !failed_;
  }
  bool string(std::string& v) {
    if (skipping()) return true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    if (f == kUnknown) return !failed_;
    if (f == kMonitorId) {
      layout.monitor_id = v;
      return true;
    }
    if (f == kEdge) {
      auto e = edge_from_name(v);
      if (!e) return false;
      layout.edge = *e;
      return true;
    }
    return false;
  }
  bool binary(nlohmann::json::binary_t&) { return false; }

  bool start_object(std::size_t) {
    if (!enter()) return false;
    if (depth_ == 0) {
      form_ = Form::kObject;
      depth_ = 1;
      return true;
    }
    if (skipping()) return ++skip_, true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    if (failed_) return false;
    if (f == kUnknown) return ++skip_, true;
    if (f != kEdge) return false;
    edge_state_ = EdgeObj::kKey;  // {"top": null} counts as the edge "top"
    return true;
  }
  bool key(std::string& k) {
    if (skipping()) return true;
    if (edge_state_ == EdgeObj::kKey) {
      auto e = edge_from_name(k);
      if (!e) return false;
      edge_value_ = *e;
      edge_state_ = EdgeObj::kNull;
      return true;
    }
    if (edge_state_ != EdgeObj::kNone) return false;  // a second key in the edge object
    Field f = field_of_key(k);
    if (f != kUnknown) {
      if (seen_[f]) return false;
      seen_[f] = true;
    }
    pending_ = f;
    return true;
  }
  bool end_object() {
    --nesting_;
    if (skipping()) return --skip_, true;
    if (edge_state_ == EdgeObj::kEnd) {
      layout.edge = edge_value_;
      edge_state_ = EdgeObj::kNone;
      return true;
    }
    if (edge_state_ != EdgeObj::kNone) return false;
    depth_ = 2;  // the top value is complete: nothing may follow but whitespace
    return true;
  }
  bool start_array(std::size_t) {
    if (!enter()) return false;
    if (depth_ == 0) {
      form_ = Form::kArray;
      depth_ = 1;
      return true;
    }
    if (skipping()) return ++skip_, true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    if (failed_ || f != kUnknown) return false;
    return ++skip_, true;
  }
  bool end_array() {
    --nesting_;
    if (skipping()) return --skip_, true;
    depth_ = 2;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  enum class Form { kNone, kObject, kArray };
  enum class EdgeObj { kNone, kKey, kNull, kEnd };

  bool skipping() const { return skip_ > 0; }
  // Containers open at once; a file nested deeper than any JSON the host
  // accepts is refused like any other broken one.
  bool enter() { return ++nesting_ <= kMaxJsonDepth; }
  bool scalar_allowed() {
    if (depth_ == 0) {
      failed_ = true;  // the top value must be an object or an array
      return false;
    }
    return true;
  }
  bool edge_null() {
    if (skipping()) return true;
    if (edge_state_ == EdgeObj::kNull) {
      edge_state_ = EdgeObj::kEnd;
      return true;
    }
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    return f == kUnknown && !failed_;  // null fits no field of the record
  }
  // The field the next value at the top level belongs to.
  Field take_field() {
    if (depth_ != 1) {
      failed_ = true;
      return kUnknown;
    }
    if (form_ == Form::kObject) return pending_;
    if (index_ >= kKeys.size()) {
      failed_ = true;
      return kUnknown;
    }
    return static_cast<Field>(index_++);
  }
  template <class Int>
  bool integer(Int v) {
    if (skipping()) return true;
    if (edge_state_ != EdgeObj::kNone) return false;
    Field f = take_field();
    if (f == kUnknown) return !failed_;
    return set_int_field(layout, f, v);
  }

  Form form_ = Form::kNone;
  int depth_ = 0;
  size_t skip_ = 0;
  Field pending_ = kUnknown;
  size_t index_ = 0;
  std::bitset<7> seen_;
  EdgeObj edge_state_ = EdgeObj::kNone;
  DockEdge edge_value_ = DockEdge::kBottom;
  bool failed_ = false;
  int nesting_ = 0;
};

}  // namespace

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

namespace {

Status read_field(WindowLayout& layout, Field f, const Json& v) {
  auto wrong = [&](std::string_view expected) {
    return fail("invalid type: " + describe_json(v) + ", expected " + std::string(expected));
  };
  switch (f) {
    case kMonitorId:
      if (!v.is_string()) return wrong("a string");
      layout.monitor_id = v.get<std::string>();
      return {};
    case kEdge: {
      constexpr std::string_view kVariants = "one of `bottom`, `top`, `left`, `right`, `free`";
      if (v.is_string()) {
        auto e = edge_from_name(v.get_ref<const std::string&>());
        if (!e) return fail("unknown variant " + v.dump() + ", expected " + std::string(kVariants));
        layout.edge = *e;
        return {};
      }
      if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
        auto e = edge_from_name(v.begin().key());
        if (!e) return fail("unknown variant `" + v.begin().key() + "`, expected " + std::string(kVariants));
        layout.edge = *e;
        return {};
      }
      return wrong("enum DockEdge");
    }
    case kX:
    case kY:
    case kScale: {
      const char* expected = f == kScale ? "u8" : "i32";
      bool ok = false;
      if (v.is_number_unsigned()) ok = set_int_field(layout, f, v.get<uint64_t>());
      else if (v.is_number_integer()) ok = set_int_field(layout, f, v.get<int64_t>());
      else return wrong(expected);
      if (!ok) return fail("invalid value: " + describe_json(v) + ", expected " + expected);
      return {};
    }
    case kLocked:
    case kOnTop:
      if (!v.is_boolean()) return wrong("a boolean");
      (f == kLocked ? layout.locked : layout.on_top) = v.get<bool>();
      return {};
    default:
      return {};
  }
}

}  // namespace

std::string_view edge_name(DockEdge edge) {
  switch (edge) {
    case DockEdge::kBottom: return "bottom";
    case DockEdge::kTop: return "top";
    case DockEdge::kLeft: return "left";
    case DockEdge::kRight: return "right";
    case DockEdge::kFree: return "free";
  }
  return "bottom";
}

std::optional<DockEdge> edge_from_name(std::string_view name) {
  for (DockEdge e : {DockEdge::kBottom, DockEdge::kTop, DockEdge::kLeft, DockEdge::kRight, DockEdge::kFree}) {
    if (edge_name(e) == name) return e;
  }
  return std::nullopt;
}

std::optional<WindowLayout> read_window_layout(std::string_view bytes) {
  // The JSON library skips a byte-order mark on its own; the file format has none.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  LayoutSax sax;
  bool ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax, Json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/false);
  if (!ok) return std::nullopt;
  return sax.layout;
}

Result<WindowLayout> layout_from_json(const Json& value) {
  WindowLayout layout;
  if (value.is_object()) {
    for (const auto& [key, v] : value.items()) {
      Field f = field_of_key(key);
      if (f == kUnknown) continue;
      if (auto s = read_field(layout, f, v); !s) return fail(s.error());
    }
    return layout;
  }
  if (value.is_array()) {
    if (value.size() > kKeys.size()) {
      return fail("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    }
    for (size_t i = 0; i < value.size(); ++i) {
      if (auto s = read_field(layout, static_cast<Field>(i), value[i]); !s) return fail(s.error());
    }
    return layout;
  }
  return fail("invalid type: " + describe_json(value) + ", expected struct WindowLayout");
}

std::string json_quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

namespace {
std::string layout_text(const WindowLayout& l, bool pretty) {
  const std::string values[] = {json_quote(l.monitor_id),    json_quote(edge_name(l.edge)),
                                std::to_string(l.x),         std::to_string(l.y),
                                std::to_string(l.scale),     l.locked ? "true" : "false",
                                l.on_top ? "true" : "false"};
  std::string out = "{";
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (i > 0) out += ',';
    if (pretty) out += "\n  ";
    out += '"';
    out += kKeys[i];
    out += pretty ? "\": " : "\":";
    out += values[i];
  }
  if (pretty) out += '\n';
  out += '}';
  return out;
}
}  // namespace

std::string layout_pretty_text(const WindowLayout& layout) { return layout_text(layout, true); }
std::string layout_compact_text(const WindowLayout& layout) { return layout_text(layout, false); }

Json layout_to_json(const WindowLayout& layout) { return Json::parse(layout_compact_text(layout)); }

std::string layout_path(const std::string& data_dir) {
  if (!data_dir.empty() && data_dir.back() == '/') return data_dir + "window.json";
  return data_dir + "/window.json";
}

Status write_layout_file(Files& files, const std::string& data_dir, const WindowLayout& layout) {
  return write_file_atomic(files, layout_path(data_dir), layout_pretty_text(layout));
}

std::optional<WindowLayout> read_layout_file(Files& files, const std::string& data_dir) {
  auto bytes = files.read(layout_path(data_dir));
  if (!bytes) return std::nullopt;
  return read_window_layout(*bytes);
}

WindowLayout load_window_layout(App& app) {
  auto& st = app.state();
  MutexLock lock(st.layout_mu);
  return st.layout;
}

Status save_window_layout(App& app, const WindowLayout& layout) {
  auto& st = app.state();
  // One hold of the lock: a "Keep on top" pick between reading the stored
  // choice and writing the record would otherwise be lost.
  MutexLock lock(st.layout_mu);
  WindowLayout next = layout;
  next.on_top = st.layout.on_top;
  st.layout = next;
  return write_layout_file(app.files(), st.data_dir, next);
}

}  // namespace sorvane
