#include "app/pictures.h"

#include <sodium.h>

namespace sorvane {
namespace {

constexpr std::string_view kPng = ".png";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr int kMaxNumber = 9999;

bool allowed(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-' ||
         c == '_';
}

bool ends_with_png(std::string_view s) {
  if (s.size() < kPng.size()) return false;
  auto tail = s.substr(s.size() - kPng.size());
  for (size_t i = 0; i < kPng.size(); ++i) {
    if (static_cast<char>(tail[i] | 0x20) != kPng[i]) return false;
  }
  return true;
}

// Cuts a stem to at most `max` bytes; the stem is ASCII by now.
std::string cut(std::string stem, size_t max) {
  if (stem.size() > max) stem.resize(max);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem;
}

}  // namespace

std::string clean_picture_name(std::string_view requested) {
  auto slash = requested.find_last_of("/\\");
  if (slash != std::string_view::npos) requested.remove_prefix(slash + 1);
  std::string out;
  for (unsigned char c : requested) {
    if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already replaced
    out.push_back(allowed(c) ? static_cast<char>(c) : '-');
  }
  size_t lead = out.find_first_not_of('.');
  out.erase(0, lead == std::string::npos ? out.size() : lead);
  if (ends_with_png(out)) out.resize(out.size() - kPng.size());
  out = cut(std::move(out), kMaxPictureName - kPng.size());
  if (out.empty()) out = "picture";
  return out + std::string(kPng);
}

std::string numbered_picture_name(const std::string& cleaned, int n) {
  std::string stem = cleaned.substr(0, cleaned.size() - kPng.size());
  std::string suffix = n > 0 ? " (" + std::to_string(n) + ")" : "";
  return cut(std::move(stem), kMaxPictureName - kPng.size() - suffix.size()) + suffix + std::string(kPng);
}

Result<std::string> decode_picture(std::string_view base64) {
  // Checked before decoding, so a huge text costs nothing.
  if (base64.size() > (kMaxPictureBytes + 2) / 3 * 4) return fail("picture is too large");
  if (base64.empty() || base64.size() % 4 != 0) return fail("picture data is not valid Base64");
  std::string bytes(base64.size() / 4 * 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), base64.data(), base64.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != base64.data() + base64.size()) {
    return fail("picture data is not valid Base64");
  }
  bytes.resize(length);
  if (bytes.size() >= kMaxPictureBytes) return fail("picture is too large");
  if (!bytes.starts_with(kPngSignature)) return fail("picture is not a PNG");
  return bytes;
}

Result<std::string> save_picture(Files& files, const std::string& dir, std::string_view name, std::string_view base64) {
  auto bytes = decode_picture(base64);
  if (!bytes) return fail(bytes.error());
  if (!files.exists(dir)) {
    if (auto made = files.create_dirs(dir); !made) return fail(made.error());
  }
  std::string cleaned = clean_picture_name(name);
  for (int n = 0; n <= kMaxNumber; ++n) {
    std::string candidate = numbered_picture_name(cleaned, n);
    auto created = files.write_new(dir + "/" + candidate, *bytes);
    if (!created) return fail(created.error());
    if (*created) return candidate;
  }
  return fail("no free name for " + cleaned + " in " + dir);
}

}  // namespace sorvane
