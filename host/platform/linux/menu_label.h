// How a tray menu entry's text is laid out: tray hosts draw the menu
// themselves, and some cut an entry at their own width ("Couldn't check for
// upda…" on a 1920 px screen). A longer text breaks into two lines, where it
// joins two phrases with " · " or else at a space, and the second line is cut
// short when it is still too long (a long version from the feed).
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

inline constexpr size_t kMenuLineChars = 26;

std::string menu_label(std::string_view text);

}  // namespace sorvane
