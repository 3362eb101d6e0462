// Window geometry crosses the Shell in physical pixels; a toolkit that
// scales by a whole factor (GTK) places and sizes windows in application
// pixels. Both shells convert the same way, so a request the toolkit cannot
// meet exactly answers alike in the fake and the real one.
#pragma once

#include <algorithm>
#include <cstdint>

namespace sorvane {

// The application pixel holding a physical coordinate (rounds down, also
// below zero).
inline int64_t logical_position(int64_t physical, int64_t scale) {
  int64_t q = physical / scale;
  return (physical % scale != 0 && physical < 0) ? q - 1 : q;
}

// Far past any screen, and small enough that the toolkit's int sizes times
// any scale stay in range.
inline constexpr int64_t kMaxLogicalLength = int64_t{1} << 24;

// The fewest application pixels covering a physical length, at least one:
// the page never gets less than it asked for.
inline int64_t logical_length(uint64_t physical, int64_t scale) {
  uint64_t cover = physical / static_cast<uint64_t>(scale) + (physical % static_cast<uint64_t>(scale) != 0);
  return std::clamp<int64_t>(static_cast<int64_t>(std::min<uint64_t>(cover, kMaxLogicalLength)), 1, kMaxLogicalLength);
}

}  // namespace sorvane
