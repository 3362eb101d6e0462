/*
 * Measures and cuts labels in UTF-8 characters rather than bytes, so the limit holds for accented
 * text and a cut never splits a character.
 */
#include "platform/linux/menu_label.h"

namespace sorvane {
namespace {

constexpr std::string_view kJoin = " \u00b7 ";

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t characters(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += starts_character(c);
  return count;
}

// The byte offset where the text's first `limit` characters end.
size_t bytes_of(std::string_view text, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (starts_character(text[i]) && count++ == limit) return i;
  }
  return text.size();
}

// At most kMenuLineChars characters, the last of them "…" when cut.
std::string fit_line(std::string_view line) {
  if (characters(line) <= kMenuLineChars) return std::string(line);
  return std::string(line.substr(0, bytes_of(line, kMenuLineChars - 1))) + "\u2026";
}

}  // namespace

std::string menu_label(std::string_view text) {
  if (characters(text) <= kMenuLineChars) return std::string(text);
  size_t at = text.find(kJoin);
  size_t skip = kJoin.size();
  if (at == std::string_view::npos || characters(text.substr(0, at)) > kMenuLineChars) {
    // The search may land on the space right after the 26th character, so a first line of exactly
    // 26 characters still fits.
    at = text.rfind(' ', bytes_of(text, kMenuLineChars));
    skip = 1;
  }
  // With no break, or one at the very start, the first line would be empty, so the text stays a
  // single line.
  if (at == std::string_view::npos || at == 0) return fit_line(text);
  return std::string(text.substr(0, at)) + "\n" + fit_line(text.substr(at + skip));
}

}  // namespace sorvane
