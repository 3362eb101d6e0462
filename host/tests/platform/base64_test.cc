#include "platform/base64.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// Pictures and update signatures both arrive as base64: a lenient decoder
// would let a truncated or altered text through as other bytes.
TEST(Base64, DecodesOnlyStandardPaddedTextReadToTheEnd) {
  struct Row {
    const char* name;
    std::string_view text;
    const char* bytes;  // null: refused
  } rows[] = {
      {"empty", "", ""},
      {"two padding characters", "aGk=", "hi"},
      {"no padding needed", "aGV5", "hey"},
      {"binary bytes", "iVBORw==", "\x89PNG"},
      {"missing padding", "aGk", nullptr},
      {"URL-safe alphabet", "-_8=", nullptr},
      {"white space inside", "aG k=", nullptr},
      {"text after the padding", "aGk=aGk=", nullptr},
      {"a stray character", "aGk%", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto decoded = decode_base64(row.text);
    if (row.bytes) {
      ASSERT_TRUE(decoded.ok()) << decoded.error();
      EXPECT_EQ(*decoded, row.bytes);
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), "not base64");
    }
  }
}

}  // namespace
}  // namespace sorvane
