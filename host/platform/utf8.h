// UTF-8 walking and the Unicode properties the host's text checks use.
#pragma once

#include <optional>
#include <string_view>

namespace sorvane {

// Decodes one UTF-8 sequence at `i`, advancing it; none for malformed input.
std::optional<char32_t> next_code_point(std::string_view s, size_t& i);
// The Unicode White_Space property.
bool is_white_space(char32_t c);
// General category Cc: U+0000-U+001F and U+007F-U+009F.
bool is_control(char32_t c);
// Without White_Space at both ends; malformed input ends the trailing trim.
std::string_view trim_white_space(std::string_view s);

}  // namespace sorvane
