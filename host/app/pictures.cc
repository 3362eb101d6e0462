/*
 * Both savers check the content first and only then clean the requested name and pass the two to
 * write_numbered, so refused data creates neither folder nor file. Pictures go through
 * decode_picture on the way, while text is written as it came. Numbering works on the cleaned
 * name, extension included: each try takes the extension off, adds the suffix and puts it back.
 * Nothing is remembered between calls; which names are free is learned from Files each time.
 */
#include "app/pictures.h"

#include "platform/base64.h"

namespace sorvane {
namespace {

constexpr std::string_view kPng = ".png";
constexpr std::string_view kTxt = ".txt";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr int kMaxNumber = 9999;

bool allowed(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
         c == '-' || c == '_';
}

// Whether s ends with the lower-case extension ext, in any case.
bool ends_with(std::string_view s, std::string_view ext) {
  if (s.size() < ext.size()) return false;
  auto tail = s.substr(s.size() - ext.size());
  for (size_t i = 0; i < ext.size(); ++i) {
    // Setting bit 0x20 lowers ASCII letters and leaves "." as it is, so the tail of "A.PNG"
    // matches ".png".
    if (static_cast<char>(tail[i] | 0x20) != ext[i]) return false;
  }
  return true;
}

// Cuts a stem to at most `max` bytes; the stem is ASCII by now.
std::string cut(std::string stem, size_t max) {
  if (stem.size() > max) stem.resize(max);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem;
}

// For ".png", "a/..Café.PNG" is first reduced to "..Café.PNG", then becomes "..Caf-.PNG",
// "Caf-.PNG", "Caf-" and at last "Caf-.png". A name of dots alone leaves nothing and takes the
// fallback.
std::string clean_name(std::string_view requested, std::string_view ext, std::string_view fallback) {
  auto slash = requested.find_last_of("/\\");
  if (slash != std::string_view::npos) requested.remove_prefix(slash + 1);
  std::string out;
  for (unsigned char c : requested) {
    if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already replaced
    out.push_back(allowed(c) ? static_cast<char>(c) : '-');
  }
  size_t lead = out.find_first_not_of('.');
  out.erase(0, lead == std::string::npos ? out.size() : lead);
  if (ends_with(out, ext)) out.resize(out.size() - ext.size());
  out = cut(std::move(out), kMaxPictureName - ext.size());
  if (out.empty()) out = fallback;
  return out + std::string(ext);
}

// The name passed in must already end with ext, since that many bytes are cut off unchecked. Only
// the stem is shortened, so the number survives: " (12)" and ".png" take 9 bytes and leave the
// stem 91.
std::string numbered_name(const std::string& cleaned, std::string_view ext, int n) {
  std::string stem = cleaned.substr(0, cleaned.size() - ext.size());
  std::string suffix = n > 0 ? " (" + std::to_string(n) + ")" : "";
  return cut(std::move(stem), kMaxPictureName - ext.size() - suffix.size()) + suffix + std::string(ext);
}

// Creates dir/cleaned, or the first free numbered name, exclusively; answers the path.
Result<std::string> write_numbered(Files& files, const std::string& dir, const std::string& cleaned,
                                   std::string_view ext, const std::string& bytes) {
  if (!files.exists(dir)) {
    if (auto made = files.create_dirs(dir); !made) return fail(made.error());
  }
  for (int n = 0; n <= kMaxNumber; ++n) {
    std::string path = dir + "/" + numbered_name(cleaned, ext, n);
    // Testing and creating are one call, so no other writer can slip in between. A false result
    // means the name is taken and the next number is tried; an error ends the search.
    auto created = files.write_new(path, bytes);
    if (!created) return fail(created.error());
    if (*created) return path;
  }
  return fail("no free name for " + cleaned + " in " + dir);
}

}  // namespace

std::string clean_picture_name(std::string_view requested) { return clean_name(requested, kPng, "picture"); }

std::string numbered_picture_name(const std::string& cleaned, int n) { return numbered_name(cleaned, kPng, n); }

Result<std::string> decode_picture(std::string_view base64) {
  // Checked before decoding, so a huge text costs nothing.
  if (base64.size() > (kMaxPictureBytes + 2) / 3 * 4) return fail("picture is too large");
  if (base64.empty() || base64.size() % 4 != 0) return fail("picture data is not valid Base64");
  auto decoded = decode_base64(base64);
  if (!decoded) return fail("picture data is not valid Base64");
  std::string bytes = std::move(*decoded);
  // The length check above admits whole Base64 groups, up to 33,554,433 decoded bytes, so the
  // exact size is tested again here.
  if (bytes.size() >= kMaxPictureBytes) return fail("picture is too large");
  if (!bytes.starts_with(kPngSignature)) return fail("picture is not a PNG");
  return bytes;
}

Result<std::string> save_picture(Files& files, const std::string& dir, std::string_view name, std::string_view base64) {
  auto bytes = decode_picture(base64);
  if (!bytes) return fail(bytes.error());
  return write_numbered(files, dir, clean_picture_name(name), kPng, *bytes);
}

Result<std::string> save_text_file(Files& files, const std::string& dir, std::string_view name, std::string_view text) {
  if (text.size() > kMaxTextFileBytes) return fail("file is too large");
  return write_numbered(files, dir, clean_name(name, kTxt, "file"), kTxt, std::string(text));
}

}  // namespace sorvane
