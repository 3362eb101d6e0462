// Pictures the page hands the host to keep (receipt cards, gazettes): the
// page names the file and sends the PNG as Base64, and neither is trusted.
// The name is cleaned to one safe component, the bytes must be a PNG of
// reasonable size, and an existing file is never replaced: the new one gets
// " (1)", " (2)"… before ".png", created exclusively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/result.h"

namespace sorvane {

inline constexpr size_t kMaxPictureBytes = 32u * 1024 * 1024;  // decoded size stays below this
inline constexpr size_t kMaxPictureName = 100;                 // bytes, ".png" and suffix included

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
// numbered name; answers the name written.
Result<std::string> save_picture(Files& files, const std::string& dir, std::string_view name, std::string_view base64);

}  // namespace sorvane
