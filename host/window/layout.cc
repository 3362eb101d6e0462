#include "window/layout.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "platform/atomic_file.h"
#include "platform/json_describe.h"
#include "platform/json_limits.h"
#include "platform/page_json.h"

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

// Range check of an integer field; the value is the token's integer.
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

// One field's value rules. A container reaches here only as an empty
// stand-in (refused by type) or as the edge's one-key object form.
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
        if (!e) {
          return fail("unknown variant " + v.dump(-1, ' ', false, Json::error_handler_t::replace) + ", expected " +
                      std::string(kVariants));
        }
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
      if (v.is_number_unsigned())
        ok = set_int_field(layout, f, v.get<uint64_t>());
      else if (v.is_number_integer())
        ok = set_int_field(layout, f, v.get<int64_t>());
      else
        return wrong(expected);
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

std::string invalid_length(size_t elements) {
  return "invalid length " + std::to_string(elements) + ", expected fewer elements in array";
}

// Takes the SAX events of one layout record, from the text parser or from a
// parsed value, and fills the record. Returning false from any event stops
// the walk; `error` then names the broken rule.
class LayoutSax {
 public:
  WindowLayout layout;
  std::string error;

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool v) { return scalar(Json(v)); }
  bool number_integer(int64_t v) { return scalar(Json(v)); }
  bool number_unsigned(uint64_t v) { return scalar(Json(v)); }
  bool number_float(double v, const std::string&) { return scalar(Json(v)); }
  bool string(std::string& v) { return scalar(Json(v)); }
  bool binary(Json::binary_t&) { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) {
    if (!enter()) return false;
    if (skip_ > 0) return ++skip_, true;
    if (edge_ != EdgeObject::kNone) return refuse_edge();
    if (!opened_) {
      opened_ = true;
      form_ = Form::kObject;
      return true;
    }
    Field f = next_field();
    if (f == kUnknown) return skip_ = 1, true;
    if (f != kEdge) return apply(f, Json::object());
    edge_ = EdgeObject::kKey;  // {"top": null} is the edge "top"
    return true;
  }
  bool key(std::string& k) {
    if (skip_ > 0) return true;
    if (edge_ == EdgeObject::kKey) {
      edge_key_ = k;
      edge_ = EdgeObject::kNull;
      return true;
    }
    if (edge_ != EdgeObject::kNone) return refuse_edge();  // a second key in the edge object
    Field f = field_of_key(k);
    if (f != kUnknown) {
      if (seen_[f]) return refuse("duplicate field `" + k + "`");
      seen_[f] = true;
    }
    pending_ = f;
    return true;
  }
  bool end_object() {
    --nesting_;
    if (skip_ > 0) return --skip_, true;
    if (edge_ == EdgeObject::kNone) return true;  // the record itself
    if (edge_ != EdgeObject::kEnd) return refuse_edge();
    edge_ = EdgeObject::kNone;
    Json one = Json::object();
    one[edge_key_] = nullptr;
    return apply(kEdge, one);
  }
  bool start_array(std::size_t elements) {
    if (!enter()) return false;
    if (skip_ > 0) return ++skip_, true;
    if (edge_ != EdgeObject::kNone) return refuse_edge();
    if (!opened_) {
      opened_ = true;
      form_ = Form::kArray;
      // A parsed value tells its length up front; the text parser does not.
      if (elements != kUnknownSize && elements > kKeys.size()) return refuse(invalid_length(elements));
      return true;
    }
    Field f = next_field();
    if (f == kUnknown) return skip_ = 1, true;
    return apply(f, Json::array());
  }
  bool end_array() {
    --nesting_;
    if (skip_ > 0) return --skip_, true;
    if (extra_ > 0) return refuse(invalid_length(kKeys.size() + extra_));
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return refuse(e.what()); }

 private:
  enum class Form { kObject, kArray };
  // The edge's object form: waiting for its one key, its null, its end.
  enum class EdgeObject { kNone, kKey, kNull, kEnd };
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

  bool refuse(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }
  bool refuse_edge() { return apply(kEdge, Json::object()); }
  bool apply(Field f, const Json& v) {
    if (auto s = read_field(layout, f, v); !s) return refuse(s.error());
    return true;
  }
  // Containers open at once; a value nested deeper than any JSON the host
  // accepts is refused before it is walked any further.
  bool enter() { return ++nesting_ <= kMaxJsonDepth || refuse(too_deep_text()); }
  bool scalar(const Json& v) {
    if (skip_ > 0) return true;
    if (edge_ == EdgeObject::kNull && v.is_null()) {
      edge_ = EdgeObject::kEnd;
      return true;
    }
    if (edge_ != EdgeObject::kNone) return refuse_edge();
    if (!opened_) return refuse("invalid type: " + describe_json(v) + ", expected struct WindowLayout");
    Field f = next_field();
    return f == kUnknown || apply(f, v);
  }
  // The field the next value of the record belongs to; unknown keys and
  // elements past the record's fields are skipped (the latter are counted).
  Field next_field() {
    if (form_ == Form::kObject) return pending_;
    if (index_ < kKeys.size()) return static_cast<Field>(index_++);
    ++extra_;
    return kUnknown;
  }

  bool opened_ = false;
  Form form_ = Form::kObject;
  size_t skip_ = 0;  // containers open inside a skipped value
  Field pending_ = kUnknown;
  size_t index_ = 0;
  size_t extra_ = 0;
  std::bitset<7> seen_;
  EdgeObject edge_ = EdgeObject::kNone;
  std::string edge_key_;
  int nesting_ = 0;
};

// Hands a parsed value to the reader as the text parser would, keys in the
// value's own (sorted) order. The reader's depth bound stops the recursion.
bool walk(const Json& v, LayoutSax& sax) {
  switch (v.type()) {
    case Json::value_t::object:
      if (!sax.start_object(v.size())) return false;
      for (const auto& [k, item] : v.items()) {
        std::string name = k;
        if (!sax.key(name) || !walk(item, sax)) return false;
      }
      return sax.end_object();
    case Json::value_t::array:
      if (!sax.start_array(v.size())) return false;
      for (const auto& item : v) {
        if (!walk(item, sax)) return false;
      }
      return sax.end_array();
    case Json::value_t::string: {
      std::string text = v.get<std::string>();
      return sax.string(text);
    }
    case Json::value_t::boolean:
      return sax.boolean(v.get<bool>());
    case Json::value_t::number_integer:
      return sax.number_integer(v.get<int64_t>());
    case Json::value_t::number_unsigned:
      return sax.number_unsigned(v.get<uint64_t>());
    case Json::value_t::number_float:
      return sax.number_float(v.get<double>(), {});
    case Json::value_t::null:
      return sax.null();
    default: {
      Json::binary_t none;
      return sax.binary(none);
    }
  }
}

// The record in key order; both written forms are its dumps.
nlohmann::ordered_json layout_record(const WindowLayout& l) {
  const nlohmann::ordered_json values[] = {l.monitor_id, std::string(edge_name(l.edge)), l.x, l.y, l.scale, l.locked,
                                           l.on_top};
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  for (size_t i = 0; i < kKeys.size(); ++i) record[std::string(kKeys[i])] = values[i];
  return record;
}

std::string dump_record(const WindowLayout& layout, int indent) {
  // Invalid UTF-8 in a monitor's name is written as U+FFFD, never thrown on.
  return layout_record(layout).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string_view edge_name(DockEdge edge) {
  switch (edge) {
    case DockEdge::kBottom:
      return "bottom";
    case DockEdge::kTop:
      return "top";
    case DockEdge::kLeft:
      return "left";
    case DockEdge::kRight:
      return "right";
    case DockEdge::kFree:
      return "free";
  }
  return "bottom";
}

std::optional<DockEdge> edge_from_name(std::string_view name) {
  for (DockEdge e : {DockEdge::kBottom, DockEdge::kTop, DockEdge::kLeft, DockEdge::kRight, DockEdge::kFree}) {
    if (edge_name(e) == name) return e;
  }
  return std::nullopt;
}

Result<WindowLayout> parse_window_layout(std::string_view bytes) {
  // The JSON library skips a byte-order mark on its own; the file format has none.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return fail("invalid JSON: a byte-order mark before the value");
  if (has_nul_byte(bytes)) return fail(kNulByteText);
  LayoutSax sax;
  bool ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax, Json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/false);
  if (!ok) return fail(sax.error.empty() ? "invalid JSON" : sax.error);
  return sax.layout;
}

std::optional<WindowLayout> read_window_layout(std::string_view bytes) {
  auto layout = parse_window_layout(bytes);
  if (!layout) return std::nullopt;
  return *layout;
}

Result<WindowLayout> layout_from_value(const Json& value) {
  LayoutSax sax;
  if (!walk(value, sax)) return fail(sax.error);
  return sax.layout;
}

std::string layout_pretty_text(const WindowLayout& layout) { return dump_record(layout, 2); }
std::string layout_compact_text(const WindowLayout& layout) { return dump_record(layout, -1); }

Json layout_to_json(const WindowLayout& layout) { return ready_json(layout_compact_text(layout)); }

std::string layout_path(const std::string& data_dir) {
  if (!data_dir.empty() && data_dir.back() == '/') return data_dir + "window.json";
  return data_dir + "/window.json";
}

Status write_layout_file(Files& files, const std::string& data_dir, const WindowLayout& layout) {
  return write_file_atomic(files, layout_path(data_dir), layout_pretty_text(layout));
}

std::optional<WindowLayout> read_layout_file(Files& files, const std::string& data_dir) {
  std::string path = layout_path(data_dir);
  auto bytes = files.read(path);
  if (!bytes) return std::nullopt;  // none yet (the first start) or unreadable
  auto layout = parse_window_layout(*bytes);
  if (!layout) {
    // Left in place for the next write to replace; the default place is used.
    std::fprintf(stderr, "[sorvane] %s ignored: %s\n", path.c_str(), layout.error().c_str());
    return std::nullopt;
  }
  return *layout;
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
