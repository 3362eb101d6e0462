// Files the page hands the host to keep: pictures (receipt cards, gazettes)
// sent as Base64 PNG, and café codes as text. The page names the file and
// neither name nor content is trusted. The name is cleaned to one safe
// component, the content must be of its kind and of reasonable size, and an
// existing file is never replaced: the new one gets " (1)", " (2)"… before
// its extension, created exclusively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/result.h"

namespace sorvane {

inline constexpr size_t kMaxPictureBytes = size_t{32} * 1024 * 1024;  // decoded size stays below this
inline constexpr size_t kMaxPictureName = 100;                        // bytes, ".png" and suffix included
inline constexpr size_t kMaxTextFileBytes = 2'000'000;                // a café code file stays below this

// The last path component with every character other than ASCII letters,
// digits, space, ".", "-" and "_" turned into "-", leading dots dropped,
// ending ".png", at most kMaxPictureName bytes.
std::string clean_picture_name(std::string_view requested);

// The cleaned name with " (n)" before ".png" (n = 0: the name itself),
// shortened so it stays within kMaxPictureName bytes.
std::string numbered_picture_name(const std::string& cleaned, int n);

// The PNG bytes of strict Base64 text, or why they are refused.
Result<std::string> decode_picture(std::string_view base64);

// Writes the picture into dir (created when missing) under the first free
// numbered name; answers the path written.
Result<std::string> save_picture(Files& files, const std::string& dir, std::string_view name, std::string_view base64);

// The same rules for a text file ending ".txt" (at most kMaxTextFileBytes);
// answers the path written.
Result<std::string> save_text_file(Files& files, const std::string& dir, std::string_view name, std::string_view text);

}  // namespace sorvane
