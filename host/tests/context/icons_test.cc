/*
 * Checks the built-in pictures of app_icons() down to their PNG bytes, then the two ways the
 * program reaches them. The first test walks each picture's header and end chunk and pins the list
 * of sizes. The others check that a generated context refers to that same list, and that
 * closest_icon picks sensibly for sizes the list lacks.
 */
#include "context/icons.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "context/context.h"
#include "tests/context/test_support.h"

namespace sorvane {
namespace {

// Reads four bytes, highest first, as PNG stores its numbers. There is no bounds check, so the
// caller makes sure that at + 3 is inside the span.
uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
}

TEST(AppIcons, EveryPictureIsA32BitPngOfItsStatedSize) {
  constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<int> sizes;
  for (const IconImage& icon : app_icons()) {
    SCOPED_TRACE(icon.size);
    sizes.push_back(icon.size);
    std::span<const uint8_t> png = icon.png;
    // 8 signature bytes, 25 for the header chunk (length 4, type 4, data 13, checksum 4) and 12
    // for the end chunk. This is an ASSERT because the fixed offsets below would read out of
    // bounds on a shorter picture.
    ASSERT_GT(png.size(), 8u + 25u + 12u);
    EXPECT_TRUE(std::equal(kSignature.begin(), kSignature.end(), png.begin()));
    // The first chunk is the 13-byte header: width, height, depth 8, RGBA.
    EXPECT_EQ(be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), static_cast<uint32_t>(icon.size));
    EXPECT_EQ(be32(png, 20), static_cast<uint32_t>(icon.size));
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6);
    // Nothing cut off: the file ends with an empty end chunk.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
    EXPECT_EQ(be32(png, png.size() - 12), 0u);
  }
  // The six sizes the desktop asks for, plus 128 for the packaging list, smallest first.
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(AppIcons, TheContextCarriesThem) {
  AppContext c = generated_context(testing::kNoAssets);
  // Equal data pointers mean the context refers to the same list, not to a copy with equal
  // contents.
  EXPECT_EQ(c.icons.data(), app_icons().data());
  EXPECT_EQ(c.icons.size(), app_icons().size());
}

TEST(AppIcons, ClosestPicturePrefersTheNearerThenTheLargerSize) {
  static const std::array<uint8_t, 1> kByte = {0};
  const std::array<IconImage, 3> icons = {IconImage{16, kByte}, IconImage{32, kByte}, IconImage{64, kByte}};
  struct Case {
    int want;
    int got;
  };
  // 24 lies 8 from both 16 and 32, and 48 lies 16 from both 32 and 64, so the larger wins each
  // tie. 40 is nearer to 32, and sizes outside the range get the end of the list.
  for (Case c : {Case{1, 16}, Case{16, 16}, Case{24, 32}, Case{40, 32}, Case{48, 64}, Case{1000, 64}}) {
    SCOPED_TRACE(c.want);
    const IconImage* icon = closest_icon(icons, c.want);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size, c.got);
  }
  EXPECT_EQ(closest_icon({}, 64), nullptr);
  EXPECT_EQ(closest_icon(app_icons(), kTrayIconSize)->size, kTrayIconSize);
}

}  // namespace
}  // namespace sorvane
