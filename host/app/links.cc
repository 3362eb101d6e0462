#include "app/links.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "context/constants.h"
#include "platform/utf8.h"

namespace sorvane {
namespace {

constexpr size_t kMaxUrlBytes = 2048;

// "scheme:" as RFC 3986 writes it, lower-cased; none when the text has none.
std::optional<std::string> leading_scheme(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    char c = s[i];
    bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
              (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::nullopt;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// One part of the URL, or none when it is not set.
std::optional<std::string> get_part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  CURLUcode rc = curl_url_get(u, part, &raw, flags);
  // libcurl may hand over a string even when it reports an error (a host it
  // cannot convert to punycode): it is freed on every path.
  std::unique_ptr<char, decltype(&curl_free)> out(raw, &curl_free);
  if (rc != CURLUE_OK || out == nullptr) return std::nullopt;
  return std::string(out.get());
}

// The serialised link may still hold raw bytes the parser let through; the
// opener gets them percent-encoded, as a browser's address bar would.
std::string encode_unsafe_bytes(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : url) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || c == '"' || c == '<' || c == '>' || c == '`') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Result<std::string> check_external_url(std::string_view raw) {
  std::string_view url = trim_white_space(raw);
  if (url.empty() || url.size() > kMaxUrlBytes) return fail("empty or too long");

  for (size_t i = 0; i < url.size();) {
    auto cp = next_code_point(url, i);
    if (!cp) return fail("not a URL: invalid UTF-8");
    if (is_white_space(*cp) || is_control(*cp)) return fail("contains whitespace or control characters");
  }

  UrlHandle u(curl_url());
  if (!u) return fail("not a URL: out of memory");
  std::string text(url);
  if (CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK) {
    // The parser wants "scheme://"; texts such as "mailto:x" or "javascript:x"
    // are links all the same, just not https ones.
    auto scheme = leading_scheme(url);
    if (scheme && *scheme != "https") return fail("only https:// links");
    return fail(std::string("not a URL: ") + curl_url_strerror(rc));
  }

  auto scheme = get_part(u.get(), CURLUPART_SCHEME);
  if (!scheme || *scheme != "https") return fail("only https:// links");

  auto user = get_part(u.get(), CURLUPART_USER);
  auto password = get_part(u.get(), CURLUPART_PASSWORD);
  if ((user && !user->empty()) || (password && !password->empty())) return fail("credentials are not allowed");

  // The default port, written out or not, is no custom port.
  if (get_part(u.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) return fail("custom ports are not allowed");

  auto host = get_part(u.get(), CURLUPART_HOST, CURLU_PUNYCODE);
  if (!host) host = get_part(u.get(), CURLUPART_HOST);
  std::string lower = host.value_or("");
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kLinkHosts.begin(), kLinkHosts.end(), lower) == kLinkHosts.end()) {
    return fail("host not allowed: " + lower);
  }

  // Normalise: lower-case host, no empty user, no default port.
  if (curl_url_set(u.get(), CURLUPART_HOST, lower.c_str(), 0) != CURLUE_OK ||
      curl_url_set(u.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
      curl_url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK) {
    return fail("not a URL: cannot normalise " + text);
  }
  auto normal = get_part(u.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!normal) return fail("not a URL: cannot normalise " + text);
  // Percent-encoding can push a link that was short enough past the limit;
  // the link handed on must pass this check again unchanged.
  std::string encoded = encode_unsafe_bytes(*normal);
  if (encoded.size() > kMaxUrlBytes) return fail("empty or too long");
  return encoded;
}

Status open_external(Shell& shell, std::string_view url) {
  auto checked = check_external_url(url);
  if (!checked) return fail(checked.error());
  return shell.open_url(*checked);
}

}  // namespace sorvane
