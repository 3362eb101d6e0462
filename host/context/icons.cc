/*
 * Scans the pictures once for the nearest size; the result points into the caller's span, so it
 * lives only as long as those pictures.
 */
#include "context/icons.h"

#include <cstdlib>

namespace sorvane {

const IconImage* closest_icon(std::span<const IconImage> icons, int size) {
  const IconImage* best = nullptr;
  for (const IconImage& icon : icons) {
    if (best == nullptr) {
      best = &icon;
      continue;
    }
    int distance = std::abs(icon.size - size);
    int best_distance = std::abs(best->size - size);
    // For a wanted 64, sizes 48 and 80 tie at distance 16, and 80 wins.
    if (distance < best_distance || (distance == best_distance && icon.size > best->size)) best = &icon;
  }
  return best;
}

}  // namespace sorvane
