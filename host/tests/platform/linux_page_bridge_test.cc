/*
 * Checks the two texts that go to the page. encode_answer turns a result into JSON with an ok flag
 * and either a value or an error, and event_script builds a script holding an event's name and
 * payload. Where key order is free the tests compare parsed JSON; where it matters they compare
 * the raw text.
 */
#include <gtest/gtest.h>

#include "platform/linux/page_bridge.h"
#include "platform/page_calls.h"
#include "platform/page_json.h"

namespace sorvane {
namespace {

TEST(PageBridge, AnswersCarryValuesAndErrorTexts) {
  EXPECT_EQ(Json::parse(encode_answer(Result<Json>(Json{{"b", 1}, {"a", false}}))),
            (Json{{"ok", true}, {"value", {{"a", false}, {"b", 1}}}}));
  EXPECT_EQ(Json::parse(encode_answer(Result<Json>(Json(nullptr)))), (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(Json::parse(encode_answer(Result<Json>(fail("Command x not found")))),
            (Json{{"ok", false}, {"error", "Command x not found"}}));
}

TEST(PageBridge, BadUtf8NeverFailsAnAnswerOrAnEvent) {
  // 0xC3 opens a two-byte UTF-8 sequence, so the string ends one byte short.
  std::string bad = "caf\xC3";  // cut in the middle of a character
  EXPECT_NO_THROW(encode_answer(Result<Json>(fail(bad))));
  EXPECT_NO_THROW(encode_answer(Result<Json>(Json(bad))));
  std::string script = event_script("focus://tick", Json{{"text", bad}});
  EXPECT_NE(script.find("\"focus://tick\""), std::string::npos);
}

TEST(PageBridge, ReadyMadeJsonKeepsItsKeyOrder) {
  const std::string status = R"({"state":"idle","current":"1.3.2"})";
  // Compared as raw text, since parsing would hide a change of order: sorted keys would put
  // "current" before "state".
  EXPECT_EQ(encode_answer(Result<Json>(ready_json(status))), R"({"ok":true,"value":)" + status + "}");
  std::string script = event_script("updater://status", ready_json(status));
  EXPECT_NE(script.find(R"("updater://status",)" + status + ");"), std::string::npos);
}

TEST(PageBridge, EventNamesAreQuotedAsJson) {
  std::string script = event_script("a\"b", Json(1));
  EXPECT_NE(script.find(R"("a\"b",1)"), std::string::npos);
}

}  // namespace
}  // namespace sorvane
