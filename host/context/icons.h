// The application icon, compiled into the executable: the same picture at
// several sizes, each a square 32-bit PNG (drawn by tools/art/icon.ts,
// committed under assets/icons/).
#pragma once

#include <cstdint>
#include <span>

namespace sorvane {

struct IconImage {
  int size = 0;                       // width and height in pixels
  std::span<const std::uint8_t> png;  // the whole PNG file
};

// Smallest first. The window takes all of them as its icon list; the tray
// takes the one closest to kTrayIconSize.
std::span<const IconImage> app_icons();

inline constexpr int kTrayIconSize = 64;

// The picture closest in size to `size` (larger preferred on a tie); null
// when there are none.
const IconImage* closest_icon(std::span<const IconImage> icons, int size);

}  // namespace sorvane
