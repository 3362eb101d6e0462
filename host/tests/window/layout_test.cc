/*
 * Checks how the window layout record is read, written and served to the page. Records come in as
 * file bytes, as text or as a parsed JSON value, and each way must give the same record or refuse
 * it as a whole. The writers are then held to exact text and to output the readers take back. The
 * last tests go through the load and save commands, which work on the record in memory, with the
 * file on disk following on a save.
 */
#include "window/layout.h"

#include <gtest/gtest.h>

#include "platform/json_limits.h"
#include "platform/page_json.h"
#include "window_fixture.h"

namespace sorvane {
namespace {

using testing::kDataDir;
using testing::kLayoutPath;
using testing::MemoryFiles;
using testing::WindowScene;

// Starts from a default record, so a row names just the fields its input sets. The whole record is
// compared afterwards, which also proves that the fields left out kept their defaults.
WindowLayout with(const std::function<void(WindowLayout&)>& f) {
  WindowLayout l;
  f(l);
  return l;
}

TEST(LayoutReaderTest, FileTable) {
  const WindowLayout def;
  struct Row {
    const char* name;
    std::string bytes;
    // No value means the input is refused as a whole: one bad field must not leave a half-filled
    // record behind.
    std::optional<WindowLayout> want;
  };
  const std::vector<Row> rows = {
      {"edge only", R"({"edge":"top"})", with([](auto& l) { l.edge = DockEdge::kTop; })},
      {"array prefix", R"(["","left",10,20])", with([](auto& l) {
         // The array form fills the fields in record order, monitor id, edge, x, y, and may stop
         // early; scale and the two flags stay at their defaults here.
         l.edge = DockEdge::kLeft;
         l.x = 10;
         l.y = 20;
       })},
      {"unknown nested key skipped", R"({"zz":[1,{"a":2}],"x":5})", with([](auto& l) { l.x = 5; })},
      {"edge as object", R"({"edge":{"top":null}})", with([](auto& l) { l.edge = DockEdge::kTop; })},
      {"every field",
       "{\"monitorId\":\"DP-1\",\"edge\":\"free\",\"x\":-1920,\"y\":-2147483648,\"scale\":255,"
       "\"locked\":true,\"onTop\":true}",
       with([](auto& l) {
         l.monitor_id = "DP-1";
         l.edge = DockEdge::kFree;
         l.x = -1920;
         // Both ends of the ranges are taken: the lowest 32-bit number here and 255 for scale. The
         // rows further down go one step past them, such as 256, and are refused.
         l.y = INT32_MIN;
         l.scale = 255;
         l.locked = true;
         l.on_top = true;
       })},
      {"keys in any order", R"({"onTop":true,"x":2147483647})", with([](auto& l) {
         l.on_top = true;
         l.x = INT32_MAX;
       })},
      {"final line break and spaces", "\t{ }\r\n \n", def},
      {"empty array", "[]", def},
      {"escaped monitor id", R"({"monitorId":"a\\b\"c\u00e9"})",
       with([](auto& l) { l.monitor_id = "a\\b\"c\xC3\xA9"; })},
      {"unknown key may repeat", R"({"zz":1,"zz":2})", def},
      {"scale 256", R"({"scale":256})", std::nullopt},
      {"negative scale", R"({"scale":-1})", std::nullopt},
      {"fraction", R"({"x":1.5})", std::nullopt},
      {"exponent", R"({"x":1e2})", std::nullopt},
      {"whole float", R"({"x":1.0})", std::nullopt},
      {"edge case-sensitive", R"({"edge":"Top"})", std::nullopt},
      {"null boolean", R"({"locked":null})", std::nullopt},
      {"repeated edge", R"({"edge":"top","edge":"top"})", std::nullopt},
      {"eight elements", R"(["","left",1,2,3,true,false,9])", std::nullopt},
      {"trailing comma", R"({"x":1,})", std::nullopt},
      {"trailing comma in array", R"([1,])", std::nullopt},
      {"text after value", "{} x", std::nullopt},
      {"second value", "{}{}", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
      // The JSON library stops at a NUL byte; what follows must not pass for nothing.
      {"NUL byte after the value", std::string("{} \0{{{", 6), std::nullopt},
      {"x out of range", R"({"x":2147483648})", std::nullopt},
      {"y below range", R"({"y":-2147483649})", std::nullopt},
      {"top value a string", R"("bottom")", std::nullopt},
      {"top value null", "null", std::nullopt},
      {"comment", "{} // note", std::nullopt},
      {"edge object with two keys", R"({"edge":{"top":null,"left":null}})", std::nullopt},
      {"edge object repeated key", R"({"edge":{"top":null,"top":null}})", std::nullopt},
      {"edge object value not null", R"({"edge":{"top":1}})", std::nullopt},
      {"edge object empty", R"({"edge":{}})", std::nullopt},
      {"number for a string", R"({"monitorId":3})", std::nullopt},
      {"string for a number", R"(["", "top", "1"])", std::nullopt},
      {"array element null", R"([null])", std::nullopt},
      {"broken unknown value", R"({"zz":[1,}],"x":5})", std::nullopt},
      {"empty input", "", std::nullopt},
  };
  // An unknown value nested as deep as any JSON the host takes is skipped;
  // a hostile file nested deeper is refused like any broken one, no crash.
  auto nested = [](int levels) {
    // The outer object counts as the first level, so three levels give two brackets:
    // {"zz":[[]],"x":5}. The x behind the nested value shows that reading goes on at the right
    // place after the skip.
    return R"({"zz":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + R"(,"x":5})";
  };
  EXPECT_EQ(read_window_layout(nested(kMaxJsonDepth)), with([](auto& l) { l.x = 5; }));
  EXPECT_EQ(read_window_layout(nested(kMaxJsonDepth + 1)), std::nullopt);
  EXPECT_EQ(read_window_layout(nested(200000)), std::nullopt);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto got = read_window_layout(row.bytes);
    // Stops the test on a mismatch, since the next line reads both optionals once got holds a
    // value.
    ASSERT_EQ(got.has_value(), row.want.has_value());
    if (got) EXPECT_EQ(*got, *row.want);
  }
}

// The page's argument goes through the file's reader: the parsed value and
// its text give the same record, or the same refusal.
TEST(LayoutReaderTest, ArgumentFormIsTheFileReadersWalk) {
  struct Row {
    const char* name;
    const char* json;
    std::optional<WindowLayout> want;
    // Compared only when want is empty. The text is exact: for an array that is too long it gives
    // the full length, 10 for ten elements, not the place of the first one too many.
    std::string error;
  };
  // Shared tail of the two messages about an unknown edge name. The name itself is quoted in two
  // ways: in double quotes when it was a string, in backticks when it was the key of an object.
  const std::string variants = ", expected one of `bottom`, `top`, `left`, `right`, `free`";
  const std::vector<Row> rows = {
      {"object", R"({"edge":"right","x":-4,"zz":{"q":[1,{"r":null}]}})", with([](auto& l) {
         l.edge = DockEdge::kRight;
         l.x = -4;
       }),
       ""},
      {"array", R"(["m",{"free":null},1,2,3,true])", with([](auto& l) {
         l.monitor_id = "m";
         l.edge = DockEdge::kFree;
         l.x = 1;
         l.y = 2;
         l.scale = 3;
         // Six of the seven elements are given, so onTop keeps its default of false.
         l.locked = true;
       }),
       ""},
      {"eight elements", R"(["","top",0,0,2,false,false,0])", std::nullopt,
       "invalid length 8, expected fewer elements in array"},
      {"ten elements", R"(["","top",0,0,2,false,false,0,[1],{}])", std::nullopt,
       "invalid length 10, expected fewer elements in array"},
      {"not a record", R"("bottom")", std::nullopt, "invalid type: string \"bottom\", expected struct WindowLayout"},
      {"fraction", R"({"y":2.5})", std::nullopt, "invalid type: floating point `2.5`, expected i32"},
      {"scale range", R"({"scale":256})", std::nullopt, "invalid value: integer `256`, expected u8"},
      {"x below range", R"({"x":-2147483649})", std::nullopt, "invalid value: integer `-2147483649`, expected i32"},
      {"null", R"({"onTop":null})", std::nullopt, "invalid type: null, expected a boolean"},
      {"edge name", R"({"edge":"Top"})", std::nullopt, "unknown variant \"Top\"" + variants},
      {"edge object name", R"({"edge":{"Top":null}})", std::nullopt, "unknown variant `Top`" + variants},
      {"edge object value", R"({"edge":{"top":[null]}})", std::nullopt, "invalid type: map, expected enum DockEdge"},
      {"edge object two keys", R"({"edge":{"left":null,"top":null}})", std::nullopt,
       "invalid type: map, expected enum DockEdge"},
      {"edge a number", R"({"edge":3})", std::nullopt, "invalid type: integer `3`, expected enum DockEdge"},
      {"monitor id a list", R"({"monitorId":["a"]})", std::nullopt, "invalid type: sequence, expected a string"},
      {"array element null", R"([null])", std::nullopt, "invalid type: null, expected a string"},
      {"scale a map", R"({"scale":{}})", std::nullopt, "invalid type: map, expected u8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Both ways in are run on the same row, so a change to one reader that the other does not
    // follow fails here.
    auto from_value = layout_from_value(Json::parse(row.json));
    auto from_text = parse_window_layout(row.json);
    ASSERT_EQ(from_value.ok(), row.want.has_value()) << (from_value ? "" : from_value.error());
    ASSERT_EQ(from_text.ok(), row.want.has_value()) << (from_text ? "" : from_text.error());
    if (row.want) {
      EXPECT_EQ(*from_value, *row.want);
      EXPECT_EQ(*from_text, *row.want);
    } else {
      EXPECT_EQ(from_value.error(), row.error);
      EXPECT_EQ(from_text.error(), row.error);
    }
  }
  // A value nested past the bound is refused before it is walked further.
  Json deep = Json::array();
  // Each round moves the value into a new array of one element, so the nesting ends up past the
  // bound whatever the bound is. Building it in memory leaves no text parser to refuse it first:
  // layout_from_value has to check the depth itself.
  for (int i = 0; i < kMaxJsonDepth + 8; ++i) deep = Json::array({std::move(deep)});
  Json record = {{"zz", std::move(deep)}};
  auto refused = layout_from_value(record);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), too_deep_text());
}

TEST(LayoutWriterTest, DefaultFormsAreExact) {
  // The defaults are not all zero or empty: edge is bottom and scale is 2. The text ends at the
  // closing brace, without a final line break.
  EXPECT_EQ(layout_pretty_text({}),
            "{\n  \"monitorId\": \"\",\n  \"edge\": \"bottom\",\n  \"x\": 0,\n  \"y\": 0,\n  \"scale\": 2,\n"
            "  \"locked\": false,\n  \"onTop\": false\n}");
  std::string compact = layout_compact_text({});
  EXPECT_EQ(compact, R"({"monitorId":"","edge":"bottom","x":0,"y":0,"scale":2,"locked":false,"onTop":false})");
  EXPECT_EQ(compact.size(), 83u);
}

TEST(LayoutWriterTest, EscapesAndRoundTrips) {
  WindowLayout l;
  // The length counts bytes, and the accented letter takes two of the 14. The mix covers a quote,
  // a backslash, a slash that is written as it is, control characters with a short escape and two
  // without one.
  l.monitor_id = std::string("a\\b\"/\xC3\xA9\x01\x1f\n\t\b\f\r", 14);
  l.edge = DockEdge::kLeft;
  l.x = -1920;
  l.y = INT32_MIN;
  l.scale = 255;
  l.on_top = true;
  std::string text = layout_pretty_text(l);
  // The expected text is in three pieces because a raw string would keep the hex escapes of the
  // accented letter as plain characters instead of turning them into bytes.
  EXPECT_NE(text.find(R"("monitorId": "a\\b\"/)"
                      "\xC3\xA9"
                      R"(\u0001\u001f\n\t\b\f\r")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"x\": -1920"), std::string::npos);
  EXPECT_EQ(read_window_layout(text), l);
  EXPECT_EQ(read_window_layout(layout_compact_text(l)), l);
  // What the page is answered reads back as the same record, keys in record order.
  std::string answer = page_json_text(layout_to_json(l));
  // The page's answer and the compact text are made by different calls and must agree byte for
  // byte, key order included.
  EXPECT_EQ(answer, layout_compact_text(l));
  EXPECT_EQ(read_window_layout(answer), l);
  auto back = layout_from_value(Json::parse(answer));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, l);

  // A monitor name that is not UTF-8 is written as U+FFFD: the file stays
  // one the reader takes, where the raw bytes would be refused next start.
  WindowLayout odd;
  odd.monitor_id = "DP\xFF-1";
  // The byte FF cannot occur in UTF-8 and turns into the three bytes of U+FFFD. Should the reader
  // refuse the text, value_or gives an empty monitor id and the comparison fails instead of
  // reading an empty optional.
  EXPECT_EQ(read_window_layout(layout_pretty_text(odd)).value_or(WindowLayout{}).monitor_id, "DP\xEF\xBF\xBD-1");
}

TEST(LayoutFileTest, MissingUnreadableAndRejectedFilesGiveNone) {
  MemoryFiles files;
  EXPECT_EQ(read_layout_file(files, kDataDir), std::nullopt);
  // The repeated key makes the file invalid. The caller gets the same answer as for a missing
  // file, and reading neither repairs nor removes it.
  files.put(kLayoutPath, R"({"edge":"top","edge":"left"})");
  EXPECT_EQ(read_layout_file(files, kDataDir), std::nullopt);
  EXPECT_EQ(files.get(kLayoutPath), R"({"edge":"top","edge":"left"})");  // left for the next write
  files.put(kLayoutPath, R"({"locked":true})");
  ASSERT_TRUE(read_layout_file(files, kDataDir));
  EXPECT_TRUE(read_layout_file(files, kDataDir)->locked);
}

TEST(LayoutFileTest, WriteGoesThroughTheTemporaryFile) {
  MemoryFiles files;
  // The data directory is passed with a slash at its end, and the file must still land at
  // kLayoutPath.
  ASSERT_TRUE(write_layout_file(files, std::string(kDataDir) + "/", {}).ok());
  // Only the temporary path is recorded as written, yet the text is found at the layout path
  // afterwards. Writing that path directly would break this check.
  EXPECT_EQ(files.written, std::vector<std::string>{std::string(kLayoutPath) + ".tmp"});
  std::string text = files.get(kLayoutPath).value_or("");
  EXPECT_EQ(text, layout_pretty_text({}));
  // One break follows the opening brace and one each of the seven fields, which makes eight; a
  // break at the end would make nine.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

using LayoutCommandTest = WindowScene;

TEST_F(LayoutCommandTest, LoadAnswersTheRecordInMemoryAndWritesNothing) {
  EXPECT_EQ(layout_compact_text(load_window_layout(app)),
            R"({"monitorId":"","edge":"bottom","x":0,"y":0,"scale":2,"locked":false,"onTop":false})");
  EXPECT_EQ(page_json_text(layout_to_json(load_window_layout(app))), layout_compact_text({}));
  // Answering the defaults must not create a layout file.
  EXPECT_TRUE(files.list().empty());
}

TEST_F(LayoutCommandTest, SaveKeepsTheStoredOnTopAndAlwaysWrites) {
  WindowLayout arg;
  arg.monitor_id = "HDMI-1";
  arg.edge = DockEdge::kTop;
  arg.x = 5;
  arg.locked = true;
  // The page asks for on-top, but the stored record has it off. Saving takes every other field
  // from the argument and keeps the stored flag, so a page holding an old copy cannot switch it.
  arg.on_top = true;
  ASSERT_TRUE(save_window_layout(app, arg).ok());
  WindowLayout want = arg;
  want.on_top = false;
  EXPECT_EQ(layout(), want);
  // Memory and file must hold the same record, with the kept flag in both.
  EXPECT_EQ(read_layout_file(files, kDataDir), want);
  ASSERT_TRUE(save_window_layout(app, arg).ok());
  EXPECT_EQ(layout_writes(), 2u);  // also when nothing changed
}

TEST_F(LayoutCommandTest, SaveFailureRejectsButKeepsTheNewRecord) {
  fail_layout_writes("Permission denied (os error 13)");
  WindowLayout arg;
  arg.x = 77;
  auto s = save_window_layout(app, arg);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Permission denied (os error 13)");
  // The new record is in memory even though the write failed, so the error tells the page about
  // the file alone, and the next load already answers 77.
  EXPECT_EQ(load_window_layout(app).x, 77);
}

}  // namespace
}  // namespace sorvane
